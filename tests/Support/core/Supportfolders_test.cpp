/*
 * Tests of the folder helpers, run inside a TempFolder sandbox. The Folders fixture installs
 * ScopedFolderOverrides that point the program folder, the all-users data root and the runtime
 * folder into the temp folder, and that name the program. ScopedEnvironment pins XDG variables for
 * the per-user cases. Each test checks the path that comes back and whether asking for it created
 * the folder. The FolderDefaults tests clear or swap the overrides to see the values without them,
 * and check that a scope puts back what it replaced.
 */
#include "Support/core/Supportfolders.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets (or with no value, removes) an environment variable for one scope.
class ScopedEnvironment {
public:
    // The old value is saved only when the variable is set, so the destructor can tell an unset
    // variable from an empty one. An optional holding an empty QString sets the variable to empty
    // rather than removing it.
    ScopedEnvironment(const char* name, std::optional<QString> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qEnvironmentVariable(name);
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was unset before, whatever happened
    // to it in between.
    ~ScopedEnvironment()
    {
        if (m_previous)
            qputenv(m_name, QFile::encodeName(*m_previous));
        else
            qunsetenv(m_name);
    }
    // Copying is deleted because two copies would each restore the variable at their own end.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Not owned: the name must outlive the object, which the string literals used here do.
    const char* m_name;
    std::optional<QString> m_previous;
};

// temp is declared before overrides so it exists when the overrides are built from its paths.
// Members are destroyed in reverse order, so the overrides are put back before the temp folder
// goes.
class Folders : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"),
                                     .programName = QStringLiteral("Kestrun"),
                                     .commonAppDataRoot = temp.File("varlib"),
                                     .runtimeDir = temp.File("run")}};
};

TEST_F(Folders, ProgramFolderEndsWithSeparatorAndIsNotCreated)
{
    EXPECT_EQ(GetAppDir(), temp.File("Kestrun/"));
    // Asking for the program folder must not create it.
    EXPECT_FALSE(QFileInfo::exists(temp.File("Kestrun")));
}

TEST_F(Folders, SubFoldersAreCreatedWithTheirParentsAndStable)
{
    const QString langs = GetAppSubDir(QStringLiteral("Langs"));
    EXPECT_EQ(langs, temp.File("Kestrun/Langs/"));
    EXPECT_TRUE(QFileInfo(langs).isDir());
    EXPECT_EQ(GetAppSubDir(QStringLiteral("Langs")), langs);

    // data does not exist yet, so this also checks that the parent is made along with Config.
    EXPECT_EQ(ForceSubDirectory(temp.File("data"), QStringLiteral("Config")), temp.File("data/Config/"));
    EXPECT_TRUE(QFileInfo(temp.File("data/Config")).isDir());
}

TEST_F(Folders, PerUserDataFollowsXdgDataHomeAndTheProgramName)
{
    const ScopedEnvironment data("XDG_DATA_HOME", temp.File("xdg"));
    EXPECT_EQ(GetUserAppDataRoot(), temp.File("xdg/"));
    EXPECT_FALSE(QFileInfo::exists(temp.File("xdg")));
    EXPECT_EQ(GetUserAppDataDir(), temp.File("xdg/Kestrun/"));
    EXPECT_EQ(GetUserAppDataSubDir(QStringLiteral("Temp")), temp.File("xdg/Kestrun/Temp/"));
    EXPECT_TRUE(QFileInfo(temp.File("xdg/Kestrun/Temp")).isDir());
}

TEST_F(Folders, PerUserDataFallsBackToTheHomeFolder)
{
    const ScopedEnvironment home("HOME", temp.File("home"));
    // An unset, an empty and a relative XDG_DATA_HOME are each passed over for HOME/.local/share,
    // as the XDG base-directory rules ask.
    for (const std::optional<QString>& data : {std::optional<QString>(), std::optional<QString>(QString()),
                                               std::optional<QString>(QStringLiteral("relative/data"))}) {
        const ScopedEnvironment xdg("XDG_DATA_HOME", data);
        EXPECT_EQ(GetUserAppDataRoot(), temp.File("home/.local/share/"));
    }
}

TEST_F(Folders, AllUsersDataUsesTheOverriddenRoot)
{
    EXPECT_EQ(GetCommonAppDataRoot(), temp.File("varlib/"));
    EXPECT_EQ(GetCommonAppDataDir(), temp.File("varlib/Kestrun/"));
    EXPECT_TRUE(QFileInfo(temp.File("varlib/Kestrun")).isDir());
}

TEST_F(Folders, SpecialFolderRecords)
{
    // The value ends with a slash, yet the record's Path checked below has none.
    const ScopedEnvironment data("XDG_DATA_HOME", temp.File("xdg/"));
    const StructSysPathInfo user = GetSysPathInfo(CSIDL_APPDATA);
    EXPECT_EQ(user.Path, temp.File("xdg"));
    EXPECT_TRUE(user.Name.isEmpty());
    EXPECT_EQ(user.IconIndex, 0);
    EXPECT_EQ(user.OpenIconIndex, 0);
    EXPECT_EQ(GetSysPathInfo(CSIDL_COMMON_APPDATA).Path, temp.File("varlib"));
    // The id 5 is expected to give an empty Path.
    EXPECT_TRUE(GetSysPathInfo(5).Path.isEmpty());
}

TEST_F(Folders, RuntimeFolderIsOverridden)
{
    EXPECT_EQ(GetRuntimeDir(), temp.File("run/"));
}

TEST(FolderDefaults, WithoutOverridesTheExecutableAndTheSystemDecide)
{
    // With all-empty overrides, as the expectations below show, the running executable and the
    // system choose each folder.
    const ScopedFolderOverrides none({});
    // /proc/self/exe is the Linux link to the running executable.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    EXPECT_EQ(GetAppDir(), QFileInfo(executable).absolutePath() + u'/');
    EXPECT_EQ(GetProgramName(), QFileInfo(executable).fileName());
    EXPECT_EQ(GetCommonAppDataRoot(), QStringLiteral("/var/lib/"));
    // Re-sets the variable to its own value, or to empty if it was unset, so the check reads a
    // defined value; the old state is put back when the test ends.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_EQ(GetRuntimeDir(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath() + u'/');
}

TEST(FolderDefaults, ScopedOverridesPutThePreviousOnesBack)
{
    // A copy taken before the scope, compared against once the scope has ended.
    const FolderOverrides before = GetFolderOverrides();
    {
        const ScopedFolderOverrides scoped({.appDir = QStringLiteral("/elsewhere"), .programName = QStringLiteral("Pollwick")});
        EXPECT_EQ(GetAppDir(), QStringLiteral("/elsewhere/"));
        EXPECT_EQ(GetProgramName(), QStringLiteral("Pollwick"));
    }
    EXPECT_EQ(GetFolderOverrides().appDir, before.appDir);
    EXPECT_EQ(GetFolderOverrides().programName, before.programName);
}

TEST(FolderDefaults, TheTestSandboxKeepsTestsOutOfTheProgramFolder)
{
    const FolderOverrides sandbox = GetFolderOverrides();
    EXPECT_FALSE(sandbox.appDir.isEmpty());
    EXPECT_FALSE(sandbox.commonAppDataRoot.isEmpty());
    EXPECT_FALSE(sandbox.runtimeDir.isEmpty());
    // The sandbox the tests run in already holds overrides, with the program folder under the
    // system temp path, so no test writes into the real program folder.
    EXPECT_TRUE(sandbox.appDir.startsWith(QDir::tempPath()));
}

} // namespace
