/*
 * Tests how InitConfigurations picks the user folder and builds the user store, and how
 * FreeConfigurations releases them. The folder comes from the "UserDir" setting of section "Avvio"
 * in the program folder's ini, which may name a path or a placeholder. It also comes from the
 * template's default, and falls back to the per-user data folder. The program folder's ini must be
 * written before InitConfigurations runs. The last test checks that Random stays in range and can
 * be replaced through InstallRandomNumbers.
 */
#include "ConfigTestFixture.h"

#include "Support/core/ProgramRandom.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ProgramStores : public ConfigTest {
protected:
    // Frees the stores after each test so the next one starts without any.
    void TearDown() override { FreeConfigurations(); }

    void SetUserDir(const QString& value) const
    {
        // Writes the application ini in the program folder "Kestrun" with only the UserDir
        // setting.
        temp.Write("Kestrun/Config/Grelvant/Sorvell.ini", "[Avvio]\nUserDir=" + value.toUtf8() + "\n");
    }
};

TEST_F(ProgramStores, DefaultUserFolderIsNamedAfterTheProgramInThePerUserDataFolder)
{
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    // Without a setting, the user folder is the program name, with a trailing separator, in
    // XDG_DATA_HOME.
    const QString userFolder = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Kestrun/"));
    EXPECT_EQ(GetUserDir(), userFolder);
    TConfigurazione* store = GetUserConfig();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetIniFileName(), userFolder + "Config/Grelvant/Sorvell.ini");
    EXPECT_EQ(store->GetConfigFolder(), userFolder + "Config/");
    ASSERT_TRUE(store->WriteString(QStringLiteral("Test"), QStringLiteral("Key"), QStringLiteral("value")));
    EXPECT_TRUE(QFileInfo::exists(userFolder + "Config/Grelvant/Sorvell.ini"));
    // Initialising also makes the Config/Grelvant folder and Support.dat in the program folder.
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "Config/Grelvant").isDir());
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "Support.dat"));
}

struct UserDirCase {
    const char* setting;
    const char* userFolder; // below the test's temporary folder
};

class UserDirSetting : public ProgramStores, public ::testing::WithParamInterface<UserDirCase> {};

TEST_P(UserDirSetting, ChoosesTheUserFolder)
{
    QString setting = QString::fromUtf8(GetParam().setting);
    setting.replace(QStringLiteral("{temp}"), temp.Path());
    SetUserDir(setting);
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    const QString expected = temp.File(GetParam().userFolder);
    EXPECT_EQ(GetUserDir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(GetUserConfig()->GetIniFileName(), PathJoin(expected, QStringLiteral("Config/Grelvant/Sorvell.ini")));
    EXPECT_EQ(GetUserSubDir(QStringLiteral("Presets")), PathJoin(expected, QStringLiteral("Presets/")));
}

// Placeholders match in any case. "<SharedAppData>" resolves to the sandbox's varlib folder plus
// the program name.
INSTANTIATE_TEST_SUITE_P(Cases, UserDirSetting,
                         ::testing::Values(UserDirCase{"<appdir>", "Kestrun/User/"},
                                           UserDirCase{"<APPDIR>", "Kestrun/User/"},
                                           UserDirCase{"<SharedAppData>", "varlib/Kestrun/"},
                                           UserDirCase{"{temp}/data/", "data/"},
                                           // A folder without its separator still gets one before a sub-folder.
                                           UserDirCase{"{temp}/plain", "plain"}));

TEST_F(ProgramStores, UserAppDataPlaceholderInAnyCase)
{
    SetUserDir(QStringLiteral("<userappdata>"));
    InitConfigurations(QStringLiteral("Grelvant\\Pollwick"));
    EXPECT_TRUE(GetUserConfig()->GetIniFileName().endsWith(QStringLiteral("/Kestrun/Config/Grelvant/Pollwick.ini")));
}

TEST_F(ProgramStores, TemplateDefaultOfTheUserDirApplies)
{
    // With no UserDir setting in the ini, the template's DefaultValue of "<APPDIR>" gives the
    // program folder's User/ folder.
    WriteTemplate("[Avvio]\nUserDir=FieldType=DIRECTORY,DefaultValue=<APPDIR>\n");
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    EXPECT_EQ(GetUserDir(), ProgramFolder() + "User/");
}

TEST_F(ProgramStores, FreeingReleasesTheStores)
{
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    FreeConfigurations();
    EXPECT_EQ(GetUserConfig(), nullptr);
}

TEST_F(ProgramStores, UserFolderIsCreatedAgainWhenRemoved)
{
    SetUserDir(temp.File("data/"));
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    QDir(temp.File("data")).removeRecursively();
    // GetUserDir makes the folder again when it is gone.
    EXPECT_EQ(GetUserDir(), temp.File("data/"));
    EXPECT_TRUE(QFileInfo(temp.File("data")).isDir());
}

class CountingNumbers : public IRandomNumbers {
public:
    // Gives 0, 1, 2, ... each taken modulo n, and 0 for any n up to zero.
    int Next(int n) override { return n > 0 ? m_next++ % n : 0; }

private:
    int m_next = 0;
};

TEST(ProgramRandom, NumbersStayInRangeAndFakesReplaceThem)
{
    for (int i = 0; i < 200; ++i) {
        const int value = Random(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
    // Zero and negative ranges give 0.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-3), 0);
    // InstallRandomNumbers returns the source it replaces, which is put back at the end so later
    // tests use the real one again.
    auto previous = InstallRandomNumbers(std::make_unique<CountingNumbers>());
    EXPECT_EQ(Random(10), 0);
    EXPECT_EQ(Random(10), 1);
    InstallRandomNumbers(std::move(previous));
}

} // namespace
