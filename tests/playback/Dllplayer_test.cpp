/*
 * Checks TDllPlayer, which loads a player plug-in as a shared library and forwards each player
 * call to an export of the same name. The tests use a counting plug-in: CountingPlugin opens the
 * same library with dlopen, so both handles reach one loaded copy and it can reset and read
 * per-export call counts, make exports fail, set the description and fire a notification from the
 * plug-in's own thread. The PluginPlayer fixture builds players with a callback that records each
 * notification, while fake message boxes capture what the player shows. PlayerPluginPath's name
 * checks are tested on their own.
 */
#include "playback/Dllplayer.h"

#include "Support/core/Supportfolders.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Expected both as the exception text and as the text of the box shown.
const QString CantLoadPlayer = QStringLiteral("Impossibile caricare il modulo del player");

// The counting plug-in, held loaded by the test so its counters outlive every player.
class CountingPlugin {
public:
    // RTLD_NOW resolves every symbol at load, so a broken library fails here with dlerror's text;
    // counting_reset then zeroes the counters so each test starts from none.
    explicit CountingPlugin(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(dlerror());
        Call<void (*)()>("counting_reset")();
    }
    ~CountingPlugin() { dlclose(m_handle); }
    CountingPlugin(const CountingPlugin&) = delete;
    CountingPlugin& operator=(const CountingPlugin&) = delete;

    int Calls(const char* name) { return Call<int (*)(const char*)>("counting_calls")(name); }
    void Fail(const char* name) { Call<void (*)(const char*)>("counting_fail")(name); }
    void SetDescription(const QByteArray& bytes)
    {
        Call<void (*)(const char*, int)>("counting_set_description")(bytes.constData(), static_cast<int>(bytes.size()));
    }
    void NotifyFromThread() { Call<void (*)()>("counting_notify_from_thread")(); }

private:
    // Looks the export up by name and casts it; Function must match the export's real signature,
    // as nothing checks it.
    template <class Function>
    Function Call(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(m_handle, name));
    }
    void* m_handle;
};

class PluginPlayer : public ::testing::Test {
protected:
    // Declared first, so its counters are reset before any player exists.
    CountingPlugin plugin{COUNTING_PLUGIN};
    ScopedFakeMessageBoxes boxes;
    int notifications = 0;
    bool notifiedOnGuiThread = false;
    TObject* sender = nullptr;

    // The callback counts notifications and keeps their sender and whether they ran on the
    // application's thread.
    std::unique_ptr<TDllPlayer> Make(const QString& path = QStringLiteral(COUNTING_PLUGIN))
    {
        return std::make_unique<TDllPlayer>(path, nullptr, 77, [this](TObject* from) {
            ++notifications;
            sender = from;
            notifiedOnGuiThread = QThread::currentThread() == qApp->thread();
        });
    }
};

TEST_F(PluginPlayer, ForwardsEveryOperationToItsExport)
{
    auto player = Make();
    // _InitPlayer runs once, inside the constructor.
    EXPECT_EQ(plugin.Calls("_InitPlayer"), 1);
    EXPECT_EQ(boxes->boxes.size(), 0); // the plug-in saw null application and screen, the display twice
    const auto info = player->Open(QStringLiteral("/music/Ünïcode.mpg"));
    EXPECT_EQ(info->FileName, QStringLiteral("/music/Ünïcode.mpg"));
    EXPECT_TRUE(info->Opened);
    EXPECT_FALSE(info->AudioOnly);
    EXPECT_EQ(info->VideoWidth, 320);
    EXPECT_EQ(info->VideoHeight, 240);
    EXPECT_EQ(info->ErrorMessage, QStringLiteral("no error at all"));
    EXPECT_EQ(player->GetFileName(), QStringLiteral("/music/Ünïcode.mpg"));
    player->Play();
    EXPECT_EQ(player->GetMode(), PlayerMode::Playing);
    player->Pause();
    player->Resume();
    player->SetPosition(500);
    player->Stop();
    EXPECT_EQ(player->GetLength(), 4321);
    EXPECT_EQ(player->GetPosition(), 1234);
    EXPECT_TRUE(player->HasVideo());
    EXPECT_EQ(player->GetVideoWidth(), 320);
    EXPECT_EQ(player->GetVideoHeight(), 240);
    player->SetFullScreen(true);
    player->OutputText(1, 2, QStringLiteral("text"));
    player->Refresh();
    player->Close();
    EXPECT_EQ(player->Description(), QStringLiteral("Counting Player"));
    // Each wrapper calls its export exactly once, so a doubled or skipped call shows here.
    for (const char* name : {"_Open", "_Play", "_Pause", "_Resume", "_SetPosition", "_Stop", "_GetLength", "_GetPosition",
                             "_HasVideo", "_GetVideoWidth", "_GetVideoHeight", "_SetFullScreen", "_OutputText",
                             "_Refresh", "_Close", "_Description", "_GetFileName"})
        EXPECT_EQ(plugin.Calls(name), 1) << name;
}

TEST_F(PluginPlayer, DeinitialisesOnceWhetherAskedOrNot)
{
    auto player = Make();
    // An explicit DeinitPlayer followed by destruction still counts one; a player destroyed
    // without the call deinitialises on its own, making two.
    player->DeinitPlayer();
    player.reset();
    EXPECT_EQ(plugin.Calls("_DeinitPlayer"), 1);
    Make().reset();
    EXPECT_EQ(plugin.Calls("_DeinitPlayer"), 2);
}

TEST_F(PluginPlayer, DescriptionEndsAtTheFirstZeroAndWithinTheBuffer)
{
    auto player = Make();
    // 17 bytes with a zero after Short: the text stops at the zero; 128 x with no zero comes back
    // as 127, so the read stays inside its buffer.
    plugin.SetDescription(QByteArray("Short\0hidden tail", 17));
    EXPECT_EQ(player->Description(), QStringLiteral("Short"));
    plugin.SetDescription(QByteArray(128, 'x'));
    EXPECT_EQ(player->Description(), QString(127, QLatin1Char('x')));
}

TEST_F(PluginPlayer, ACallThatFailsIsShownAndGivesTheEmptyResult)
{
    auto player = Make();
    // Each guarded failure shows one box naming the export and returns the empty value: 0, false,
    // an empty string. A failing Open throws instead of showing a box, so three boxes remain, not
    // four.
    plugin.Fail("_GetLength");
    EXPECT_EQ(player->GetLength(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("_GetLength failed"));
    plugin.Fail("_HasVideo");
    EXPECT_FALSE(player->HasVideo());
    plugin.Fail("_Description");
    EXPECT_TRUE(player->Description().isEmpty());
    plugin.Fail("_Open");
    EXPECT_THROW(player->Open(QStringLiteral("/x.wav")), std::exception); // the one call left unguarded
    EXPECT_EQ(boxes->boxes.size(), 3);
}

TEST_F(PluginPlayer, NotificationFromThePluginsThreadArrivesOnTheGuiThread)
{
    auto player = Make();
    // The plug-in calls back from its own thread; the player queues the call, so nothing has run
    // yet and it arrives later on the application's thread with the player as sender.
    plugin.NotifyFromThread();
    EXPECT_EQ(notifications, 0); // queued, not run on the plug-in's thread
    ASSERT_TRUE(WaitFor([&] { return notifications == 1; }));
    EXPECT_TRUE(notifiedOnGuiThread);
    EXPECT_EQ(sender, player.get());
}

TEST_F(PluginPlayer, NotificationAfterThePlayerIsGoneIsDropped)
{
    auto player = Make();
    // One notification is already queued when the player goes and one comes after; 100 ms of event
    // processing delivers neither.
    plugin.NotifyFromThread(); // queued for a player about to go
    player.reset();
    plugin.NotifyFromThread();
    QTest::qWait(100);
    EXPECT_EQ(notifications, 0);
}

TEST_F(PluginPlayer, MissingExportStopsTheBindingAtItsName)
{
    // Held open by the test so its counter can be read after the failed construction.
    CountingPlugin incomplete(COUNTING_PLUGIN_WITHOUT_REFRESH);
    try {
        Make(QStringLiteral(COUNTING_PLUGIN_WITHOUT_REFRESH));
        FAIL() << "constructed";
    } catch (const std::exception& error) {
        // _OutputText and _Description are missing too: the first missing one is named.
        EXPECT_STREQ(error.what(), "Impossibile caricare il modulo del player '_Refresh'");
    }
    // The exports are bound before _InitPlayer, so a failed binding never initialises the plug-in.
    EXPECT_EQ(incomplete.Calls("_InitPlayer"), 0);
    EXPECT_EQ(boxes->boxes.size(), 0); // the caller shows it
}

TEST_F(PluginPlayer, LibraryThatCannotBeLoadedIsShownAndRaised)
{
    QTemporaryDir folder;
    const QString notALibrary = folder.filePath(QStringLiteral("broken.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    // A file that is not a library, an absent file and an empty path each raise the same text and
    // show it in one box; the boxes are cleared for each path.
    for (const QString& path : {notALibrary, folder.filePath(QStringLiteral("absent.so")), QString()}) {
        boxes->boxes.clear();
        try {
            Make(path);
            FAIL() << "constructed from " << path.toStdString();
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), CantLoadPlayer);
        }
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, CantLoadPlayer);
    }
    // The daily log is the ripper's: the player writes none.
    const QDir debug(QDir(GetUserAppDataDir()).filePath(QStringLiteral("Debug")));
    EXPECT_TRUE(debug.entryList({QStringLiteral("Log_*.log")}, QDir::Files).isEmpty());
}

struct NameCase {
    const char* name;
    bool accepted;
};

class PluginName : public ::testing::TestWithParam<NameCase> {};

// Names with spaces or a single inner dot are accepted; empty names, any slash or backslash, a
// leading dot, and .. alone or inside give an empty path.
TEST_P(PluginName, OnlyAPlainFileNameMakesAPath)
{
    const QString path = PlayerPluginPath(QString::fromUtf8(GetParam().name));
    if (GetParam().accepted)
        EXPECT_EQ(path, GetAppSubDir(QStringLiteral("Players")) + QString::fromUtf8(GetParam().name) + QStringLiteral(".so"));
    else
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, PluginName,
                         ::testing::Values(NameCase{"WavPlayer", true}, NameCase{"my player 2", true},
                                           NameCase{"Lettore.v2", true}, NameCase{"", false},
                                           NameCase{"../WavPlayer", false}, NameCase{"sub/WavPlayer", false},
                                           NameCase{"/usr/lib/evil", false}, NameCase{"sub\\WavPlayer", false},
                                           NameCase{"..", false}, NameCase{".hidden", false},
                                           NameCase{"a..b", false}));

// GetAppDir is joined to Players with no separator, so this check relies on it ending in one.
TEST(PluginPath, EndsInThePlayersFolderOfTheProgram)
{
    EXPECT_TRUE(PlayerPluginPath(QStringLiteral("X")).startsWith(GetAppDir()));
    EXPECT_TRUE(QDir(GetAppDir() + QStringLiteral("Players")).exists());
}

} // namespace
