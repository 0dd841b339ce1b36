// The playlist window, the playlist files as the main window opens and saves them, and the tag
// panel saving into the playing file.

#include "FakePlayer.h"
#include "HandOverClient.h"
#include "PlayerTest.h"

#include "player/InstanceChannel.h"
#include "player/Playlist.h"
#include "player/PlaylistFile.h"
#include "playback/PlaybackFixtures.h"
#include "support/ExternalTools.h"
#include "support/FakeDialogs.h"
#include "support/NoFileCases.h"
#include "support/WaitFor.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {

// Gives the whole file, or an empty array when it cannot be opened.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the files a folder gets by rename under one name, as an atomic replace gives them.
class ReplaceCounter {
public:
    // Watches only IN_MOVED_TO. Plain writes into the folder are not counted, only files renamed
    // into it under the watched name.
    ReplaceCounter(const QString& folder, const QString& name) : m_name(name.toUtf8())
    {
        // Non-blocking, so Count returns once the queued events are drained instead of waiting for
        // new ones.
        m_fd = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~ReplaceCounter() { close(m_fd); }
    ReplaceCounter(const ReplaceCounter&) = delete;
    ReplaceCounter& operator=(const ReplaceCounter&) = delete;

    // Each call drains the queue. A later call therefore counts only renames made since the
    // previous one.
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        // A read may return several whole events at once. When the queue is empty, read gives -1
        // and the loop ends.
        for (ssize_t size; (size = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event with len 0 carries no name. event->name is NUL-padded, and comparing
                // against a char pointer stops at the first NUL.
                if (event->len > 0 && m_name == event->name)
                    ++count;
                // Each record is the fixed header plus len name bytes, so stepping by that amount
                // lands on the next record.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd = -1;
    QByteArray m_name;
};

// Splits on CR LF, the line end the writer uses. The piece after the final CR LF is empty and is
// dropped, so "a\r\nb\r\n" gives {a, b}. An empty file gives {} as well.
QStringList Lines(const QString& path)
{
    const QByteArray bytes = Bytes(path);
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line's end
    return lines;
}

// Adds scripted file dialogs. The destructor deletes a playlist window left open, so it does not
// carry into the next test.
class PollwickPlaylistTest : public PlayerTest {
protected:
    ScopedFakeDialogs dialogs;

    ~PollwickPlaylistTest() override
    {
        // FormPlaylist is a guarded pointer that is null once its window is gone, so only a window
        // that is still open is deleted.
        if (FormPlaylist)
            delete FormPlaylist.data();
    }

    // The list the main window rewrites whenever its entries change, kept in the user folder that
    // PlayerTest set up.
    QString StandingPlaylist() const { return UserFolder() + "Playlist.pvl"; }

    // A window over a scripted back end that opens every entry of names, made in a folder.
    std::unique_ptr<TFormPollwick> WindowWithEntries(int count, FakePlayer** fake = nullptr)
    {
        // The real back end is replaced by the fake before AddFiles, so no file is opened for
        // real. The entry files need not exist; the fake gives each of them a length of 1000.
        auto window = ShowWindow();
        auto player = std::make_unique<FakePlayer>();
        QStringList entries;
        for (int i = 0; i < count; ++i) {
            entries.append(temp.File(QStringLiteral("songs/%1.wav").arg(i)));
            player->lengths.insert(entries.last(), 1000);
        }
        // The caller gets a raw pointer while the window owns the fake. It stays valid only as
        // long as the window does.
        if (fake)
            *fake = player.get();
        window->Playback.DestroyPlayer();
        window->Playback.SetPlayer(std::move(player));
        window->AddFiles(entries);
        return window;
    }

    TFormPlaylist* OpenPlaylistWindow(TFormPollwick& window)
    {
        // Opened the way a user does, by a click. The new window is then reached through the
        // global FormPlaylist.
        QTest::mouseClick(window.ButtonPlaylist, Qt::LeftButton);
        EXPECT_TRUE(FormPlaylist);
        return FormPlaylist;
    }

    // Texts shown in the list. Depending on the view mode these are titles or file names.
    QStringList ViewLines() const
    {
        QStringList lines;
        for (int i = 0; i < FormPlaylist->PlaylistView->count(); ++i)
            lines.append(FormPlaylist->PlaylistView->item(i)->text());
        return lines;
    }
};

TEST_F(PollwickPlaylistTest, ThePlaylistButtonOpensOneWindowListingTheEntries)
{
    auto window = WindowWithEntries(3);
    TFormPlaylist* playlist = OpenPlaylistWindow(*window);
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->isVisible());
    EXPECT_TRUE(playlist->PlaylistView->isVisible());
    EXPECT_EQ(playlist->BarraTitolo->Caption(), "Pollwick - Playlist");
    // The entries are fake .wav paths with no tags, so each row shows its file name.
    EXPECT_EQ(ViewLines(), QStringList({"0.wav", "1.wav", "2.wav"}));
    EXPECT_EQ(playlist->LblNumeroTracce->Caption(), "3 tracks");
    // Clicking again while the window is open reuses it rather than making a second one.
    QTest::mouseClick(window->ButtonPlaylist, Qt::LeftButton);
    EXPECT_EQ(FormPlaylist.data(), playlist) << "a second click while it is open does nothing";
    QTest::mouseClick(playlist->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(FormPlaylist);
}

TEST_F(PollwickPlaylistTest, TheTrackCountOfALongListFitsBesideTheButtons)
{
    auto window = WindowWithEntries(5000);
    TFormPlaylist* playlist = OpenPlaylistWindow(*window);
    ASSERT_TRUE(playlist);
    // Narrower than the row can be, as a drag of the grip may ask.
    playlist->resize(120, 320);
    const TLabel* count = playlist->LblNumeroTracce;
    EXPECT_EQ(count->Caption(), "5000 tracks");
    const int textWidth = count->fontMetrics().horizontalAdvance(count->Caption());
    // Layout settles after the resize is processed, so the width is waited for rather than read at
    // once.
    EXPECT_TRUE(WaitFor([&] { return count->isVisible() && count->contentsRect().width() >= textWidth; }))
        << count->contentsRect().width() << " for " << textWidth;
    // The label must end left of the add button, so the two never overlap.
    EXPECT_LT(count->geometry().right(), playlist->BtnAggiungiTraccia->geometry().left());
    EXPECT_TRUE(playlist->BtnViewMode->isVisible());
    EXPECT_LE(playlist->BtnViewMode->geometry().right(), playlist->PnlInner->contentsRect().right());
}

TEST_F(PollwickPlaylistTest, DeletingTickedEntriesKeepsTheCurrentOneAndRewritesTheStandingPlaylist)
{
    auto window = WindowWithEntries(5);
    // Current index 4 with rows 1 and 3 ticked: two deleted rows lie before it, so it becomes 2
    // and still names 4.wav.
    window->Playback.CurrentIndex = 4;
    OpenPlaylistWindow(*window);
    FormPlaylist->PlaylistView->SetChecked(1, true);
    FormPlaylist->PlaylistView->SetChecked(3, true);
    QTest::mouseClick(FormPlaylist->BtnEliminaTraccia, Qt::LeftButton);
    EXPECT_EQ(ViewLines(), QStringList({"0.wav", "2.wav", "4.wav"}));
    EXPECT_EQ(FormPlaylist->LblNumeroTracce->Caption(), "3 tracks");
    EXPECT_EQ(window->Playback.CurrentIndex, 2);
    EXPECT_EQ(window->Playback.Playlist[2], temp.File("songs/4.wav"));
    // The standing playlist is rewritten right away to match what is left.
    EXPECT_EQ(Lines(StandingPlaylist()), window->Playback.Playlist.ToStringList());
    // Ticks are cleared after the delete, so rows that moved up do not inherit a tick.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(FormPlaylist->PlaylistView->Checked(i));

    FormPlaylist->PlaylistView->SetChecked(0, true);
    // The Delete key takes the same path as the button, removing the ticked row 0.
    QTest::keyClick(FormPlaylist->PlaylistView, Qt::Key_Delete);
    EXPECT_EQ(ViewLines(), QStringList({"2.wav", "4.wav"})) << "the Delete key deletes too";
}

TEST_F(PollwickPlaylistTest, ADoubleClickPlaysOnlyWellInsideTheList)
{
    FakePlayer* fake = nullptr;
    auto window = WindowWithEntries(3, &fake);
    OpenPlaylistWindow(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormPlaylist.data(), GenerousWaitMs));
    QWidget* viewport = FormPlaylist->PlaylistView->viewport();
    const QRect second = FormPlaylist->PlaylistView->visualItemRect(FormPlaylist->PlaylistView->item(1));
    // The row's centre must lie below y 12 so that the double click at y 5 falls in the band that
    // plays nothing.
    ASSERT_GT(second.center().y(), 12);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(second.center().x(), 5));
    EXPECT_TRUE(fake->calls.filter("Play").isEmpty()) << "the topmost 12 pixels play nothing";
    // The single click first puts the selection on row 1, as happens before a real double click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window->Playback.CurrentIndex, 1);
    // The fake records the opened file and the mode, so this check needs no real audio.
    EXPECT_EQ(fake->opened, temp.File("songs/1.wav"));
    EXPECT_EQ(fake->mode, PlayerMode::Playing);
}

TEST_F(PollwickPlaylistTest, DroppedFilesAreAppendedInTheDropOrder)
{
    auto window = WindowWithEntries(1);
    QMimeData data;
    // Three local files in unsorted order plus one https address. Drops keep their order, and the
    // non-local URL is skipped.
    data.setUrls({QUrl::fromLocalFile(temp.File("c.mp3")), QUrl::fromLocalFile(temp.File("a.mp3")),
                  QUrl(QStringLiteral("https://example.invalid/x.mp3")), QUrl::fromLocalFile(temp.File("b.ogg"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    // Made before the drop, so it counts only the renames the drop causes.
    ReplaceCounter writes(UserFolder(), "Playlist.pvl");
    // Straight to the window: the application hands a drop only to the drag manager's target.
    static_cast<QObject*>(window.get())->event(&drop);
    // One rename for a drop of four URLs shows the list is stored once per drop, not once per
    // file.
    EXPECT_EQ(writes.Count(), 1) << "the standing playlist is written once";
    const QStringList expected{temp.File("songs/0.wav"), temp.File("c.mp3"), temp.File("a.mp3"), temp.File("b.ogg")};
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), expected) << "local files only";
    EXPECT_EQ(Lines(StandingPlaylist()), expected);

    OpenPlaylistWindow(*window);
    data.setUrls({QUrl::fromLocalFile(temp.File("d.wav"))});
    QDropEvent second(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    // The same direct event call reaches the playlist window, which appends to the shared list.
    static_cast<QObject*>(FormPlaylist.data())->event(&second);
    EXPECT_EQ(ViewLines().last(), "d.wav") << "the playlist window takes drops as well";
}

TEST_F(PollwickPlaylistTest, FilesAreAddedByTheDialogAndANameWithALineBreakIsRefused)
{
    auto window = WindowWithEntries(0);
    // The fake dialog answers with three names. The middle one contains a line break; it is
    // refused and the other two keep their order.
    dialogs->fileLists.push_back(QStringList{temp.File("x.mp3"), temp.File("bad\nname.mp3"), temp.File("y.mp3")});
    QTest::mouseClick(window->ButtonAddToPlaylist, Qt::LeftButton);
    EXPECT_EQ(dialogs->asked, QStringList{"Load Tracks"});
    EXPECT_TRUE(dialogs->filters.first().startsWith("Media files ("));
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList({temp.File("x.mp3"), temp.File("y.mp3")}));
    // A single box names the refused file. There is no separate box for each accepted one.
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.contains("bad\nname.mp3"));
    // Two lines show the refused name neither entered the list nor split into two lines of the
    // file.
    EXPECT_EQ(Lines(StandingPlaylist()).size(), 2);
}

TEST_F(PollwickPlaylistTest, SavingAndOpeningPlaylistFilesThroughTheWindow)
{
    FakePlayer* fake = nullptr;
    auto window = WindowWithEntries(10, &fake);
    // Index 7 is set before the later load, to show that loading a list leaves it unchanged.
    window->Playback.CurrentIndex = 7;
    OpenPlaylistWindow(*window);
    // The name has no extension, so filter index 1 adds .PVL. The & checks how the recent menu
    // shows the name, since menu text treats a single & as a shortcut mark.
    const QString chosen = temp.File("lists/R&B");
    QDir().mkpath(temp.File("lists"));
    dialogs->answers.push_back(chosen);
    dialogs->filterIndexes.push_back(1);
    QTest::mouseClick(FormPlaylist->BtnSalvaPlaylist, Qt::LeftButton);
    EXPECT_EQ(dialogs->asked.last(), "Save Playlist");
    EXPECT_EQ(dialogs->filters.last(), "Pollwick playlist (*.PVL);;M3U playlist (*.M3U)") << "as the dialog shows it";
    const QString saved = chosen + ".PVL";
    // The saved copy has the same bytes as the standing playlist.
    EXPECT_EQ(Bytes(saved), Bytes(StandingPlaylist()));
    ASSERT_EQ(window->PopupPlaylist->Count(), 1);
    EXPECT_EQ(window->PopupPlaylist->Items(0)->text(), QString(saved).replace("&", "&&")) << "an & is shown as itself";

    // This list mixes LF and CR LF ends and has a relative line, a stream address and a
    // percent-encoded file: address. The stream is skipped and the address is decoded.
    const QString other = temp.Write("lists/other.m3u", "#EXTM3U\nx/one.mp3\r\n/abs/two.mp3\n"
                                                        "http://radio.example.com:8000/live\nfile:///abs/thr%20ee.mp3\n");
    const QStringList before = window->Playback.Playlist.ToStringList();
    dialogs->answers.push_back(other);
    QTest::mouseClick(FormPlaylist->BtnCaricaPlaylist, Qt::LeftButton);
    const QStringList opened{temp.File("lists/x/one.mp3"), "/abs/two.mp3", "/abs/thr ee.mp3"};
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), opened);
    EXPECT_EQ(ViewLines(), QStringList({"one.mp3", "two.mp3", "thr ee.mp3"}));
    EXPECT_EQ(window->Playback.CurrentIndex, 7) << "left as it was";
    EXPECT_TRUE(fake->calls.filter("Play").isEmpty()) << "nothing plays";
    // Playlist.tmp now holds the list that the load replaced.
    EXPECT_EQ(Lines(UserFolder() + "Playlist.tmp"), before);
    EXPECT_EQ(Lines(StandingPlaylist()), opened);
    // Two recent names: the saved list, and the opened one in front of it.
    ASSERT_EQ(window->MRUManager.Strings().size(), 2);
    EXPECT_EQ(window->MRUManager.Strings().first(), other);

    // The recent menu opens the saved one again.
    window->PopupPlaylist->Items(1)->trigger();
    // Items(1) is the list saved earlier, second now that the load put other first. Triggering it
    // brings back the ten entries from before.
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), before);
}

// A save killed before its rename leaves ".Playlist.pvl.XXXXXXXX.replacing"; the next start
// removes it, but not a save still running in another process nor the user's own files.
TEST_F(PollwickPlaylistTest, AStartRemovesTheTemporariesOfKilledPlaylistSaves)
{
    // An hour old. The age is set through the modification time after each file is written.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const auto writeAged = [&](const QString& name, const QDateTime& when) {
        QFile file(temp.Write("Pollwick/User/" + name, QByteArray(4096, 'x')));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Hidden names of the form .Playlist.pvl.<8 characters>.replacing and .Playlist.tmp.<8
    // characters>.replacing: these old ones are the only files expected to go.
    for (const char* name : {".Playlist.pvl.a1B2c3d4.replacing", ".Playlist.tmp.Zz9Yy8Xx.replacing"})
        writeAged(QString::fromLatin1(name), old);
    // These are just as old but differ in form (no leading dot, no .replacing suffix, or another
    // base name), so they must stay.
    for (const char* name : {"Playlist.pvl.backup", "Playlist.pvl.ABC123", ".Mine.pvl.a1B2c3d4.replacing"})
        writeAged(QString::fromLatin1(name), old);
    // This one has the right form but was just written, so it stands for a save still running and
    // must stay.
    writeAged(".Playlist.pvl.Live0123.replacing", QDateTime::currentDateTime());

    const auto window = ShowWindow();

    // QDir::Hidden is needed for the dot-named files to be listed.
    QStringList left = QDir(UserFolder()).entryList({"*.pvl.*", "*.tmp.*"}, QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{".Mine.pvl.a1B2c3d4.replacing", ".Playlist.pvl.Live0123.replacing",
                                 "Playlist.pvl.ABC123", "Playlist.pvl.backup"}));
}

TEST_F(PollwickPlaylistTest, ABackupThatCannotBeWrittenIsToldOnceTheListIsReplaced)
{
    auto window = WindowWithEntries(3);
    const QString list = temp.Write("lists/new.pvl", "/m/one.mp3\r\n/m/two.mp3\r\n");
    // A folder where Playlist.tmp should be makes the backup write fail while the new list still
    // replaces the standing one.
    QDir().mkpath(UserFolder() + "Playlist.tmp");
    QStringList listWhileTold;
    // Records the list at the moment the box appears, to check that the box comes only after the
    // replace.
    boxes->onShow = [&](const RecordedBox&) { listWhileTold = window->Playback.Playlist.ToStringList(); };
    EXPECT_TRUE(window->OpenPlaylist(list));
    const QStringList opened{"/m/one.mp3", "/m/two.mp3"};
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), opened);
    EXPECT_EQ(Lines(StandingPlaylist()), opened);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("Cannot write the playlist " + UserFolder() + "Playlist.tmp: "))
        << boxes->boxes[0].text.toStdString();
    EXPECT_EQ(listWhileTold, opened) << "the box comes once the list is whole";
}

// A playlist given at start, or loaded, that is missing or cannot be read changes neither the
// list nor the files the player keeps it in; given at start, the saved list is there and
// nothing plays.
TEST_F(PollwickPlaylistTest, ARefusedPlaylistKeepsTheSavedList)
{
    // Two real three-second songs, so the saved list they form can be loaded. Each case rewrites
    // both user files before it runs.
    const QStringList songs = MakeSongs(2, 3);
    const QByteArray saved = (songs.join("\r\n") + "\r\n").toUtf8();
    const QByteArray backup = "/older/backup.mp3\r\n";
    const struct {
        const char* name;
        void (*make)(const QString& path);
        const char* told;
    } cases[] = {
        {"fifo", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "not a regular file"},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         "not a regular file"},
        {"missing", [](const QString&) {}, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool atStart : {true, false}) {
            const std::string where = std::string(c.name) + (atStart ? " at start" : " by Load");
            // A new temp folder for every round, so each FIFO or link is made at a fresh path.
            const TempFolder folder;
            const QString list = folder.File("list.pvl");
            c.make(list);
            // Both user files are rewritten each round, so changes from an earlier round cannot
            // carry over.
            temp.Write("Pollwick/User/Playlist.pvl", saved);
            temp.Write("Pollwick/User/Playlist.tmp", backup);
            boxes->boxes.clear();
            std::unique_ptr<TFormPollwick> window;
            if (atStart) {
                window = ShowWindow({list});
            } else {
                window = ShowWindow();
                OpenPlaylistWindow(*window);
                // A tick on row 1 before the refused load checks that the unchanged list keeps its
                // ticks.
                FormPlaylist->PlaylistView->SetChecked(1, true);
                dialogs->answers.push_back(list);
                QTest::mouseClick(FormPlaylist->BtnCaricaPlaylist, Qt::LeftButton);
                EXPECT_TRUE(FormPlaylist->PlaylistView->Checked(1)) << where << ": the same entries keep their ticks";
            }
            EXPECT_EQ(window->Playback.Playlist.ToStringList(), songs) << where;
            EXPECT_EQ(Bytes(StandingPlaylist()), saved) << where;
            EXPECT_EQ(Bytes(UserFolder() + "Playlist.tmp"), backup) << where;
            if (c.told) {
                ASSERT_EQ(boxes->boxes.size(), 1) << where;
                EXPECT_EQ(boxes->boxes[0].text, "Cannot read the playlist " + list + ": " + c.told) << where;
            } else {
                EXPECT_TRUE(boxes->boxes.isEmpty()) << where << ": a missing file is passed over";
            }
            // No recent entry is added for a list that was not opened.
            EXPECT_TRUE(window->MRUManager.Strings().isEmpty()) << where;
            // A 300 ms pause gives playback time to start, so that the mode check below is
            // meaningful.
            QTest::qWait(300);
            EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing) << where << ": nothing plays";
            // The next change keeps the saved entries.
            window->AddFile(temp.File("more.mp3"));
            EXPECT_EQ(Lines(StandingPlaylist()), songs + QStringList{temp.File("more.mp3")}) << where;
        }
    }
}

// A file named with a line break given at start would split into two entries of the saved list:
// it is refused as an added file is, the saved list loads as at a start with no file, nothing
// plays, and the next change keeps the saved entries.
TEST_F(PollwickPlaylistTest, AStartArgumentWithALineBreakIsRefusedAndTheSavedListStays)
{
    const QStringList songs = MakeSongs(2, 3);
    const QByteArray saved = (songs.join("\r\n") + "\r\n").toUtf8();
    // One name with a line feed, one with a carriage return, and one named like a playlist that
    // must be refused in the same way.
    for (const char* name : {"music/nl\nname.mp3", "music/cr\rname.mp3", "music/nl\nlist.pvl"}) {
        // The song's bytes are copied, so the file itself would play and only its name causes the
        // refusal.
        const QString argument = temp.Write(name, Bytes(songs[0]));
        temp.Write("Pollwick/User/Playlist.pvl", saved);
        boxes->boxes.clear();
        auto window = ShowWindow({argument});
        EXPECT_EQ(window->Playback.Playlist.ToStringList(), songs) << name;
        EXPECT_EQ(window->Playback.CurrentIndex, 0) << name;
        ASSERT_EQ(boxes->boxes.size(), 1) << name;
        EXPECT_TRUE(boxes->boxes[0].text.contains(argument)) << boxes->boxes[0].text.toStdString();
        // PlayOnActivate stays false, so activating the window later starts nothing.
        EXPECT_FALSE(window->PlayOnActivate) << name;
        QTest::qWait(300);
        EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing) << name << ": nothing plays";
        EXPECT_EQ(Bytes(StandingPlaylist()), saved) << name;
        const QString other = temp.File("other.mp3");
        // An enqueue message adds to the saved entries. The file then holds the saved songs plus
        // the new one.
        window->AppEventsMessage({kEnqueueTrackMessage, other});
        EXPECT_EQ(Lines(StandingPlaylist()), songs + QStringList{other}) << name;
    }
}

// A second start handing over a list that is missing or refused leaves the playing entry
// playing, and no later activation starts the list over.
TEST_F(PollwickPlaylistTest, ARefusedHandOverLeavesPlaybackAsItWas)
{
    // Twenty-second songs, so playback is still running while the checks below run.
    const QStringList songs = MakeSongs(2, 20);
    auto window = ShowWindow({songs[0]});
    ASSERT_TRUE(PlaysOn(*window, songs[0]));
    window->AddFile(songs[1]);
    // Next moves to entry 1, the index that the refused hand-overs must leave alone.
    QTest::mouseClick(window->ButtonNext, Qt::LeftButton);
    ASSERT_TRUE(PlaysOn(*window, songs[1]));
    const QString fifo = temp.File("fifo.m3u");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& list : {temp.File("missing.pvl"), fifo}) {
        window->AppEventsMessage({kOpenPlaylistMessage, list});
        EXPECT_EQ(window->Playback.CurrentIndex, 1) << list.toStdString();
        EXPECT_FALSE(window->PlayOnActivate) << list.toStdString();
        // Calling the activate handler directly checks that no start was left queued for
        // activation.
        window->FormActivate(window.get());
        EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[1]) << list.toStdString();
        EXPECT_EQ(window->GetPlayer()->GetMode(), PlayerMode::Playing) << list.toStdString();
        EXPECT_EQ(window->Playback.Playlist.ToStringList(), songs) << list.toStdString();
    }
}

// A tick marks an entry: a list with other entries, as many as before, comes with no ticks, so
// "−" deletes nothing the user did not tick.
TEST_F(PollwickPlaylistTest, TicksDoNotOutliveTheirEntries)
{
    enum class Route { HandOver, Load, Recent };
    for (const Route route : {Route::HandOver, Route::Load, Route::Recent}) {
        // Three routes replace the list: a hand-over message, the Load button with a scripted
        // dialog answer, and the first item of the recent menu.
        const std::string where = route == Route::HandOver ? "hand-over" : route == Route::Load ? "Load" : "recent menu";
        auto window = WindowWithEntries(2);
        const QString list = temp.Write("lists/list.m3u", "a.mp3\r\nb.mp3\r\n");
        const QStringList replacing{temp.File("lists/a.mp3"), temp.File("lists/b.mp3")};
        OpenPlaylistWindow(*window);
        FormPlaylist->PlaylistView->SetChecked(1, true);
        // The same entries shown by other names keep their ticks.
        QTest::mouseClick(FormPlaylist->BtnViewMode, Qt::LeftButton);
        // Switching between titles and file names changes only the text, so the tick on row 1
        // stays.
        EXPECT_TRUE(FormPlaylist->PlaylistView->Checked(1)) << where;
        QTest::mouseClick(FormPlaylist->BtnViewMode, Qt::LeftButton);

        switch (route) {
        case Route::HandOver: window->AppEventsMessage({kOpenPlaylistMessage, list}); break;
        case Route::Load:
            dialogs->answers.push_back(list);
            QTest::mouseClick(FormPlaylist->BtnCaricaPlaylist, Qt::LeftButton);
            break;
        case Route::Recent:
            window->MRUManager.Add(list);
            // The menu is rebuilt after MRUManager.Add, so Items(0) is the list just added.
            window->ShowRecentPlaylists();
            window->PopupPlaylist->Items(0)->trigger();
            break;
        }
        // The new list has two entries, as many as the old, so ticks kept by row would land on
        // entries the user never ticked.
        ASSERT_EQ(window->Playback.Playlist.ToStringList(), replacing) << where;
        EXPECT_EQ(ViewLines(), QStringList({"a.mp3", "b.mp3"})) << where;
        for (int row = 0; row < 2; ++row)
            EXPECT_FALSE(FormPlaylist->PlaylistView->Checked(row)) << where << ", line " << row;
        // With nothing ticked, the delete button removes nothing.
        QTest::mouseClick(FormPlaylist->BtnEliminaTraccia, Qt::LeftButton);
        EXPECT_EQ(window->Playback.Playlist.ToStringList(), replacing) << where << ": nothing was ticked";
        EXPECT_EQ(Lines(StandingPlaylist()), replacing) << where;
        // Deleted each round, so the next route opens a fresh playlist window.
        delete FormPlaylist.data();
    }
}

// Files named as playlists that are none: each would block the window or fill the memory.
std::vector<NoFileCase> NoLists()
{
    // Starts from the shared cases of paths that are not regular files and adds a size case of its
    // own.
    std::vector<NoFileCase> cases(std::begin(kNoRegularFiles), std::end(kNoRegularFiles));
    // 64 << 20 is 67108864 bytes, 64 MiB, the size this text is written past.
    cases.push_back({"text of over 64 MiB",
                     [](const QString& path) { WriteLinesPast(path, qint64(64) << 20, "/music/a.mp3\r\n"); },
                     "larger than 64 MiB"});
    return cases;
}

TEST_F(PollwickPlaylistTest, APlaylistThatIsNoListSizedRegularFileIsRefusedAndThePlayerGoesOn)
{
    const QString song = MakeSongs(1, 20).value(0);
    for (const NoFileCase& c : NoLists()) {
        const TempFolder folder;
        const QString list = folder.File("list.m3u");
        c.make(list);
        for (const bool atStart : {true, false}) {
            const std::string where = std::string(c.name) + (atStart ? " at start" : " by a second start");
            // The probe tells whether the window ever opened the FIFO for reading. Opening a FIFO
            // that has no writer would block.
            std::optional<FifoReaderProbe> probe;
            if (c.fifo)
                probe.emplace(list);
            boxes->boxes.clear();
            std::unique_ptr<TFormPollwick> window;
            // At start, the saved list.
            QStringList before = ReadPlaylistFile(StandingPlaylist()).value_or(QStringList());
            if (atStart) {
                window = ShowWindow({list});
            } else {
                window = ShowWindow();
                // After a second start, the list to keep is whatever the window loaded, read from
                // the window itself.
                before = window->Playback.Playlist.ToStringList();
                window->AppEventsMessage({kOpenPlaylistMessage, list});
            }
            // Exactly one box, whose text is the list path and the case's reason.
            ASSERT_EQ(boxes->boxes.size(), 1) << where;
            EXPECT_EQ(boxes->boxes[0].text, "Cannot read the playlist " + list + ": " + c.reason) << where;
            EXPECT_EQ(window->Playback.Playlist.ToStringList(), before) << where << ": the list stays";
            if (probe) {
                EXPECT_FALSE(probe->ReaderSeen()) << where << ": never opened";
            }
            // The window answers: the next file handed over plays.
            window->AppEventsMessage({kAddTrackMessage, song});
            // PlaysOn also checks the position moves, so a window stuck on the refused list would
            // fail here.
            EXPECT_TRUE(PlaysOn(*window, song)) << where;
        }
    }
}

// A list whose entries, made whole, are more than a standing playlist may hold (as a short .m3u
// in a folder of a long name gives) is not stored: said once, until a store succeeds again, and
// the list saved before stays for the next start.
TEST_F(PollwickPlaylistTest, AStandingPlaylistOverTheLimitIsNotStoredAndToldOnceUntilAStoreSucceeds)
{
    const QStringList songs = MakeSongs(2, 20);
    const QByteArray saved = (songs.join("\r\n") + "\r\n").toUtf8();
    temp.Write("Pollwick/User/Playlist.pvl", saved);
    // A folder named with 120 f characters lengthens every resolved entry, so a short .m3u goes
    // over the bound once its lines are made whole.
    const QString folder = temp.File(QString(120, u'f'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString song = folder + "/x.mp3";
    ASSERT_TRUE(QFile::copy(songs[0], song));
    // Just enough lines that, once resolved, the total is over kMaxPlaylistBytes. For a bound of
    // 1000 and a 98-byte path, 1000 / (98 + 2) = 10, plus 1 gives 11 lines and 1100 bytes.
    const int count = int(kMaxPlaylistBytes / (song.toUtf8().size() + 2)) + 1;
    // Every x.mp3 line resolves against the long folder to the copied song.
    const QString list = temp.Write(QString(120, u'f') + "/list.m3u", QByteArray("x.mp3\r\n").repeated(count));
    const QString small = temp.Write("lists/small.pvl", (songs[1] + "\r\n").toUtf8());
    const QString notStored =
        "The playlist is larger than 64 MiB and is not saved: the next start opens the last playlist saved.";
    {
        auto window = ShowWindow({list});
        // The window still holds every entry, even though none of them are stored.
        EXPECT_EQ(window->Playback.Playlist.Count(), count);
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, notStored);
        EXPECT_EQ(Bytes(StandingPlaylist()), saved);
        EXPECT_TRUE(PlaysOn(*window, song)) << "the list plays all the same";

        // Adding a file keeps the list over the bound, and no second box appears.
        window->AddFile(songs[1]);
        EXPECT_EQ(boxes->boxes.size(), 1) << "told once";
        EXPECT_EQ(Bytes(StandingPlaylist()), saved);

        // The long list cannot be the backup either; the short one is stored.
        ASSERT_TRUE(window->OpenPlaylist(small));
        ASSERT_EQ(boxes->boxes.size(), 2);
        // The backup would be the long list, and it is refused with its own box naming
        // Playlist.tmp.
        EXPECT_EQ(boxes->boxes[1].text,
                  "Cannot write the playlist " + UserFolder() + "Playlist.tmp: larger than 64 MiB");
        EXPECT_EQ(Lines(StandingPlaylist()), QStringList{songs[1]});

        // Reopening the long list after a successful store counts as a new failure and is told
        // again.
        ASSERT_TRUE(window->OpenPlaylist(list));
        ASSERT_EQ(boxes->boxes.size(), 3);
        EXPECT_EQ(boxes->boxes[2].text, notStored) << "told again after a store succeeded";
        EXPECT_EQ(Lines(StandingPlaylist()), QStringList{songs[1]});
        // Closed inside the block; leaving the block then destroys the window before the next
        // start.
        window->close();
    }
    boxes->boxes.clear();
    // The next start loads the short list stored last, with no box.
    auto window = ShowWindow();
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList{songs[1]});
}

// A standing playlist that is there but refused at start (as one an earlier build stored over the
// limit) is told with its reason; the list is empty and the player goes on.
TEST_F(PollwickPlaylistTest, AStandingPlaylistOverTheLimitOrNoListAtStartIsToldWithItsReason)
{
    const QString song = MakeSongs(1, 20).value(0);
    for (const NoFileCase& c : NoLists()) {
        SCOPED_TRACE(c.name);
        const QString standing = StandingPlaylist();
        QDir().mkpath(UserFolder());
        // Removed first, because making a FIFO or a link fails on a path that already exists.
        QFile::remove(standing);
        // Each bad case replaces the standing playlist itself.
        ASSERT_NO_FATAL_FAILURE(c.make(standing));
        std::optional<FifoReaderProbe> probe;
        if (c.fifo)
            probe.emplace(standing);
        boxes->boxes.clear();
        auto window = ShowWindow();
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, "Cannot read the playlist " + standing + ": " + c.reason);
        // The refused standing list leaves the window with no entries.
        EXPECT_TRUE(window->Playback.Playlist.ToStringList().isEmpty());
        OpenPlaylistWindow(*window);
        EXPECT_EQ(FormPlaylist->LblNumeroTracce->Caption(), "0 tracks");
        // Deleted so the next case opens its own playlist window.
        delete FormPlaylist.data();
        if (probe) {
            EXPECT_FALSE(probe->ReaderSeen()) << "never opened";
        }
        // An added track is the proof that the window still responds after the refusal.
        window->AppEventsMessage({kAddTrackMessage, song});
        EXPECT_TRUE(PlaysOn(*window, song));
        window->close();
    }
}

// Each refused list handed over opens a box. Boxes here run a loop of their own, as real ones
// do, and count how deep they stand in one another.
class HandOverBoxesTest : public PollwickPlaylistTest {
protected:
    // The first box stays open while handOver runs on a thread; later ones close at once.
    void HoldFirstBoxWhile(std::function<void()> handOver)
    {
        // The first box's loop starts a thread that sends the hand-overs and then quits that loop.
        // Every later box quits after 1 ms. depth counts the boxes nested at the moment, and
        // deepest keeps the largest count seen.
        boxes->onShow = [this, handOver](const RecordedBox&) {
            deepest = std::max(deepest, ++depth);
            QEventLoop box;
            // Declared after box, so the thread is joined on leaving the handler before box is
            // destroyed. The quit it posts therefore always has a live target.
            std::jthread sender;
            if (boxes->boxes.size() == 1) {
                sender = std::jthread([&] {
                    handOver();
                    // Queued, so the quit runs in the box's own loop on the main thread after the
                    // last hand-over has been sent.
                    QMetaObject::invokeMethod(&box, &QEventLoop::quit, Qt::QueuedConnection);
                });
            } else {
                QTimer::singleShot(1, &box, &QEventLoop::quit);
            }
            box.exec();
            --depth;
        };
    }

    // Lists that are links to /dev/zero, each of its own name.
    QStringList RefusedLists(int count) const
    {
        // Each list has its own name, so distinct hand-overs are not merged as repeats.
        QDir().mkpath(temp.File("zero"));
        QStringList lists;
        for (int i = 0; i < count; ++i) {
            lists.append(temp.File(QStringLiteral("zero/%1.m3u").arg(i)));
            // Each link to /dev/zero is a path that is not a regular file, so the window refuses
            // it and shows a box.
            EXPECT_TRUE(QFile::link("/dev/zero", lists.last()));
        }
        return lists;
    }

    // The line a second start sends to hand over one list.
    static QByteArray OpenLine(const QString& list) { return InstanceLine({list}); }

    int depth = 0;
    int deepest = 0;
};

TEST_F(HandOverBoxesTest, HandOversWhileABoxIsOpenWaitTheirTurn)
{
    const QString song = MakeSongs(1, 20).value(0);
    auto window = ShowWindow();
    // Registering makes this window the running instance that hand-overs reach.
    ASSERT_TRUE(window->RegisterMessages("Pollwick"));
    const QStringList lists = RefusedLists(3);
    // The remaining three hand-overs go in while the first box is still open. The song comes last,
    // so it should play once every box is answered.
    HoldFirstBoxWhile([&] {
        EXPECT_TRUE(HandOverAndWaitTillRead(OpenLine(lists[1])));
        EXPECT_TRUE(HandOverAndWaitTillRead(OpenLine(lists[2])));
        EXPECT_TRUE(HandOverAndWaitTillRead(InstanceLine({song})));
    });
    // The first refused list opens the box that the handler holds open.
    ASSERT_TRUE(SendToRunningInstance("Pollwick", {lists[0]}, 0));
    EXPECT_TRUE(PlaysOn(*window, song)) << "the song handed over last plays once the boxes are answered";
    ASSERT_EQ(boxes->boxes.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(boxes->boxes[i].text.startsWith("Cannot read the playlist " + lists[i] + ":"))
            << boxes->boxes[i].text.toStdString();
    // Each box ran alone, never inside another.
    EXPECT_EQ(deepest, 1) << "one box at a time";
}

// Thousands of hand-overs while a box is open: no box inside another, and what waits is
// bounded: a repeat joins the one waiting, past the bound newer ones are dropped.
TEST_F(HandOverBoxesTest, HandOversWhileABoxIsOpenFloodingCostBoundedMemory)
{
    constexpr int kFlood = 3000;
    // One list beyond the flood count, because index 0 opens the box that is held and the flood
    // uses indexes 1 to kFlood.
    const QStringList lists = RefusedLists(kFlood + 1);
    const QString song = MakeSongs(1, 20).value(0);
    for (const bool sameList : {false, true}) {
        const std::string what = sameList ? "the same list" : "lists of their own";
        boxes->boxes.clear();
        deepest = 0;
        auto window = ShowWindow();
        ASSERT_TRUE(window->RegisterMessages("Pollwick"));
        const QStringList before = window->Playback.Playlist.ToStringList();
        HoldFirstBoxWhile([&] {
            for (int i = 1; i <= kFlood; ++i)
                ASSERT_TRUE(HandOverAndWaitTillRead(OpenLine(lists[sameList ? 1 : i]))) << what;
        });
        ASSERT_TRUE(SendToRunningInstance("Pollwick", {lists[0]}, 0));
        // With one list repeated, all repeats join the single one waiting, giving two boxes in
        // all. With distinct lists only kMaxWaiting are kept: a bound of 16, for instance, would
        // give 17 boxes.
        const int expected = 1 + (sameList ? 1 : TInstanceServer::kMaxWaiting);
        EXPECT_TRUE(WaitFor([&] { return boxes->boxes.size() >= expected; })) << what;
        // A further pause shows that no late boxes appear beyond the expected count.
        QTest::qWait(200);
        EXPECT_EQ(boxes->boxes.size(), expected) << what;
        EXPECT_EQ(deepest, 1) << what;
        EXPECT_EQ(window->Playback.Playlist.ToStringList(), before) << what;
        // The window still answers.
        ASSERT_TRUE(SendToRunningInstance("Pollwick", {song}, 0));
        EXPECT_TRUE(PlaysOn(*window, song)) << what;
    }
}

TEST_F(PollwickPlaylistTest, TheViewButtonSwitchesBetweenTitlesAndFileNamesAndModeButtonsFollowTheFlags)
{
    MakeRightToneWav(temp.File("tone.wav"), 0.3, 44100);
    const QString titled = temp.File("titled.mp3");
    // lame's --tt gives the file a title, so the title view and the file-name view differ.
    RunTool("lame", {"--quiet", "-b", "64", "--tt", "My Song", temp.File("tone.wav"), titled});
    auto window = ShowWindow();
    window->AddFile(titled);
    // The flags are set before the playlist window opens, so its buttons must read them when it
    // opens.
    window->Playback.Repeat = false;
    window->Playback.Shuffle = true;
    OpenPlaylistWindow(*window);
    EXPECT_FALSE(FormPlaylist->BtnRepeat->isChecked());
    EXPECT_TRUE(FormPlaylist->BtnShuffle->isChecked());
    EXPECT_EQ(ViewLines(), QStringList{"My Song"});
    // The view button swaps titles for file names and stores the choice in ShowFileNames.
    QTest::mouseClick(FormPlaylist->BtnViewMode, Qt::LeftButton);
    EXPECT_EQ(ViewLines(), QStringList{"titled.mp3"});
    EXPECT_TRUE(window->ShowFileNames);
    QTest::mouseClick(FormPlaylist->BtnRepeat, Qt::LeftButton);
    QTest::mouseClick(FormPlaylist->BtnShuffle, Qt::LeftButton);
    EXPECT_TRUE(window->Playback.Repeat);
    EXPECT_FALSE(window->Playback.Shuffle);
}

// What mutagen reads of a file's ID3v1 tag: title|artist|album|year|track|comment|genre byte.
QString Id3v1ByMutagen(const QString& path)
{
    // Reads only the last 128 bytes, where an ID3v1 tag sits, so a tag at the front of the file
    // plays no part. The genre is printed as its raw byte.
    return RunPython(R"(
import sys
from mutagen.id3 import ParseID3v1
data = open(sys.argv[1], 'rb').read()[-128:]
f = ParseID3v1(data)
print('|'.join([str(f['TIT2']), str(f['TPE1']), str(f['TALB']), str(f['TDRC']), str(f['TRCK']),
                str(f['COMM']), str(data[127])]))
)",
                     {path})
        .output.trimmed();
}

class TagSavingTest : public PollwickPlaylistTest {
protected:
    // The window playing one file made by lame (or oggenc for .ogg), its tags first given by
    // retag when there is one.
    std::unique_ptr<TFormPollwick> Playing(const QString& name, const std::function<void(const QString&)>& retag = {})
    {
        // Three seconds of tone. lame gives the file the title Old, while oggenc gives an .ogg the
        // title Ogg.
        const QString wav = temp.File("tone.wav");
        MakeRightToneWav(wav, 3, 44100);
        path = temp.File(name);
        if (name.endsWith(".ogg"))
            RunTool("oggenc", {"--quiet", "-t", "Ogg", "-o", path, wav});
        else
            RunTool("lame", {"--quiet", "--tt", "Old", wav, path});
        if (retag)
            retag(path);
        auto window = ShowWindow({path});
        // RollTags opens the tag panel whose edits the tests type into.
        QTest::mouseClick(window->RollTags, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
        return window;
    }

    void Type(TEdit* edit, const QString& text)
    {
        // Cleared first, because keyClicks adds to any text already there.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    QString path;
};

TEST_F(TagSavingTest, SavingWritesEveryFieldAsId3v1IntoThePlayingFile)
{
    auto window = Playing("song.mp3");
    EXPECT_TRUE(window->TagTitolo->isVisible());
    EXPECT_EQ(window->TagTitolo->text(), "Old");
    EXPECT_EQ(window->LabelFrequency->Caption(), "44.1 kHz");
    EXPECT_EQ(window->LabelExtension->Caption(), "(mpeg layer III)");
    Type(window->TagTitolo, "New Title");
    Type(window->TagArtista, "New Artist");
    Type(window->TagAlbum, "New Album");
    Type(window->TagAnno, "2024");
    Type(window->TagTraccia, "7");
    Type(window->TagCommento, "A comment");
    Type(window->TagGenere, "rock");
    QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    // Every field comes back as text. The last one is the raw genre byte the window stored for the
    // name rock.
    EXPECT_EQ(Id3v1ByMutagen(path), "New Title|New Artist|New Album|2024|7|A comment|17");
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    EXPECT_EQ(window->GetPlayer()->GetFileName(), path);
    // After a save, playback of the same file goes on and the panel reads the new tag again.
    EXPECT_EQ(window->TagTitolo->text(), "New Title") << "read again as it starts";
}

// The open playlist window names the entry by the title just saved, the one it had and the one
// that follows alike; the entry plays again.
TEST_F(TagSavingTest, ThePlaylistShowsTheSavedTitle)
{
    auto window = Playing("song.mp3");
    const QString next = temp.File("next.mp3");
    // A copy with the same title, Old, so both rows show Old before the save.
    ASSERT_TRUE(QFile::copy(path, next));
    window->AddFile(next);
    OpenPlaylistWindow(*window);
    ASSERT_EQ(ViewLines(), QStringList({"Old", "Old"}));
    for (const char* title : {"New Title", "Newer"}) {
        Type(window->TagTitolo, title);
        QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
        EXPECT_TRUE(boxes->boxes.isEmpty());
        EXPECT_TRUE(FormPlaylist->PlaylistView->isVisible());
        // Only the playing row takes the new title. The copy is a different file and keeps Old.
        EXPECT_EQ(ViewLines(), QStringList({title, "Old"}));
        EXPECT_TRUE(PlaysOn(*window, path)) << title;
    }
}

// A tagger's ID3v2.3 tag in UTF-8, written by hand: mutagen would save it as UTF-16.
TEST_F(TagSavingTest, AVersion3TagInUtf8ShowsItsTextsInThePanel)
{
    const QString wav = temp.File("tone.wav");
    MakeRightToneWav(wav, 3, 44100);
    path = temp.File("utf8.mp3");
    ASSERT_EQ(RunTool("lame", {"--quiet", wav, path}).exitCode, 0);
    // A frame is its four-letter id, a big-endian 32-bit size, two zero flag bytes and the data,
    // where the data starts with its encoding byte.
    const auto frame = [](const char* id, const QByteArray& data) {
        QByteArray size(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), size.data());
        return QByteArray(id) + size + QByteArray(2, '\0') + data;
    };
    const QByteArray frames = frame("TIT2", "\x03" + u"Song \u266B"_qs.toUtf8())
                              + frame("TPE1", "\x03" + u"Caf\u00E9"_qs.toUtf8() + '\0')
                              + frame("COMM", QByteArray("\x03" "eng\0", 5) + u"Cr\u00E8me"_qs.toUtf8());
    // The header is ID3, version bytes, no flags, and then the frames' size as four 7-bit bytes
    // with the highest first. For example, 300 bytes gives 0, 0, 2, 44, since 300 = 2 * 128 + 44.
    QByteArray tag = QByteArray("ID3\x03\0\0", 6);
    for (const int shift : {21, 14, 7, 0})
        tag += char((frames.size() >> shift) & 0x7F);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray audio = file.readAll();
    file.close();
    // The file is rewritten whole, with the hand-made tag placed in front of lame's audio.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(tag + frames + audio);
    file.close();

    auto window = ShowWindow({path});
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    EXPECT_TRUE(window->TagTitolo->isVisible());
    EXPECT_EQ(window->TagTitolo->text(), u"Song \u266B"_qs);
    EXPECT_EQ(window->TagArtista->text(), u"Caf\u00E9"_qs);
    EXPECT_EQ(window->TagCommento->text(), u"Cr\u00E8me"_qs);
}

TEST_F(TagSavingTest, ATrackThatIsNotAByteGivesTheBoxAndKeepsTheEditsAndPlayback)
{
    auto window = Playing("song.mp3");
    TBasePlayer* player = window->GetPlayer();
    // 999, 300 and -1 are numbers outside 0 to 255. "7a" and the empty text are not numbers at
    // all.
    const std::pair<const char*, const char*> cases[] = {
        {"999", "The track must be a number from 0 to 255"},
        {"7a", "The track must be a number"},
        {"", "The track must be a number"},
        {"300", "The track must be a number from 0 to 255"},
        {"-1", "The track must be a number from 0 to 255"},
    };
    for (const auto& [track, why] : cases) {
        boxes->boxes.clear();
        // Compared after the refused save to show the file was not touched.
        const QByteArray before = Bytes(path);
        Type(window->TagTitolo, "Changed");
        Type(window->TagArtista, "Someone");
        Type(window->TagCommento, "Kept");
        Type(window->TagAnno, "1999");
        Type(window->TagTraccia, track);
        QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
        ASSERT_EQ(boxes->boxes.size(), 1) << track;
        EXPECT_EQ(boxes->boxes[0].text, why) << track;
        EXPECT_EQ(boxes->boxes[0].caption, "Format error");
        EXPECT_EQ(Bytes(path), before) << track;
        EXPECT_EQ(window->TagTitolo->text(), "Changed") << track;
        EXPECT_EQ(window->TagArtista->text(), "Someone") << track;
        EXPECT_EQ(window->TagCommento->text(), "Kept") << track;
        EXPECT_EQ(window->TagAnno->text(), "1999") << track;
        EXPECT_EQ(window->TagTraccia->text(), track);
        // The same back end object, so the refusal neither stopped nor rebuilt the player.
        EXPECT_EQ(window->GetPlayer(), player);
        EXPECT_EQ(player->GetMode(), PlayerMode::Playing) << "never stopped: " << track;
    }
    // The number mended, the same edits are saved.
    Type(window->TagTraccia, "12");
    Type(window->TagAlbum, "Album");
    boxes->boxes.clear();
    QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    // Fields 0 to 5 skip the genre byte, which this test never set.
    EXPECT_EQ(Id3v1ByMutagen(path).section(u'|', 0, 5), "Changed|Someone|Album|1999|12|Kept");
}

TEST_F(TagSavingTest, FieldsAnId3v1TagCannotHoldAreNamedFirstAndNoLeavesTheFileAsItWas)
{
    // Only an ID3v2.3 tag, its artist in Cyrillic letters.
    auto window = Playing("song.mp3", [](const QString& file) {
        // v1=0 writes no ID3v1 tag, so the panel's values come only from this version 2.3 tag.
        RunPython(R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1
tags = ID3()
tags.add(TIT2(encoding=1, text='Old'))
tags.add(TPE1(encoding=1, text='\u0418\u0432\u0430\u0440 \u0421\u0434\u043e\u0440\u0438\u043d'))
tags.save(sys.argv[1], v1=0, v2_version=3)
)",
                  {file});
    });
    const QString artist = QString::fromUtf8("\u0418\u0432\u0430\u0440 \u0421\u0434\u043e\u0440\u0438\u043d");
    ASSERT_EQ(window->TagArtista->text(), artist);
    TBasePlayer* player = window->GetPlayer();
    Type(window->TagTitolo, "New Title");
    // keyClicks types ASCII only.
    window->TagAlbum->setText(QString::fromUtf8("\u00dcber Caf\u00e9")); // Latin-1 holds these
    Type(window->TagAnno, "2024");
    Type(window->TagTraccia, "3");
    // The euro sign is not in Latin-1, so Comment joins Artist in the list of fields the question
    // names.
    window->TagCommento->setText(QString::fromUtf8("Price \u20ac5"));
    const QByteArray before = Bytes(path);
    // Answering No to the question leaves the file as it was.
    boxes->answers = {mrNo};
    QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, "These fields cannot be kept in the tag: Artist, Comment. Save anyway?");
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(window->TagArtista->text(), artist) << "the edits stay";
    EXPECT_EQ(window->TagTitolo->text(), "New Title");
    EXPECT_EQ(player->GetMode(), PlayerMode::Playing) << "never stopped";

    // Saved anyway, the tag holds what it can.
    boxes->answers = {mrYes};
    QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
    EXPECT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(Id3v1ByMutagen(path).section(u'|', 0, 5),
              QString::fromUtf8("New Title|???? ??????|\u00dcber Caf\u00e9|2024|3|Price ?5"));
}

TEST_F(TagSavingTest, SavingOnAnOggFileSaysSoAndChangesNothing)
{
    auto window = Playing("song.ogg");
    // The .ogg file is recognised, yet saving is still refused because only MP3 files take a tag.
    EXPECT_EQ(window->LabelExtension->Caption(), "( .ogg file )");
    const QByteArray before = Bytes(path);
    Type(window->TagTitolo, "Changed");
    QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, "Tags can be saved into MP3 files only");
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(window->TagTitolo->text(), "Changed") << "the edits stay";
    EXPECT_EQ(window->GetPlayer()->GetMode(), PlayerMode::Playing) << "playback goes on";
}

// The tag-loss question is open while the player goes on: a save goes only into the file the
// edits were made for, with the values asked about, and when another entry took the panel
// meanwhile nothing is saved and a box says so.
TEST_F(TagSavingTest, TheTrackChangesDuringTheTagQuestion)
{
    const QString wav = temp.File("tone.wav");
    // Twenty seconds, so c2 is still playing while the question is open.
    MakeRightToneWav(wav, 20, 44100);
    const QString c2 = temp.File("c2.mp3");
    const QString s1 = temp.File("s1.mp3");
    const QString other = temp.File("other.mp3");
    RunTool("lame", {"--quiet", "--tt", "Old", wav, c2});
    RunTool("lame", {"--quiet", "--tt", "Song 1", "--ta", "Artist 1", wav, s1});
    // other has the same content as s1 but another path, so enqueueing it changes neither c2 nor
    // s1.
    QFile::copy(s1, other);
    const QString artist = QString::fromUtf8("\u0418\u0432\u0430\u0440 \u0421\u0434\u043e\u0440\u0438\u043d");
    // c2 gets only a version 2.3 tag with a Cyrillic artist, so every save of it asks the question
    // first.
    RunPython(R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TRCK
tags = ID3()
tags.add(TIT2(encoding=1, text='Brano A'))
tags.add(TPE1(encoding=1, text=sys.argv[2]))
tags.add(TRCK(encoding=1, text='4'))
tags.save(sys.argv[1], v1=0, v2_version=3)
)",
              {c2, artist});
    const QByteArray c2Before = Bytes(c2);
    const QByteArray s1Before = Bytes(s1);

    const struct {
        const char* name;
        std::function<void(TFormPollwick&)> meanwhile;
        bool changesTrack;
    } cases[] = {
        {"c2 ends and s1 starts",
         [](TFormPollwick& window) {
             // Jumping to 300 before the end lets c2 finish while the question is open, and the
             // player moves on to s1.
             window.GetPlayer()->SetPosition(window.GetPlayer()->GetLength() - 300);
         },
         true},
        {"Next", [](TFormPollwick& window) { QTest::mouseClick(window.ButtonNext, Qt::LeftButton); }, true},
        {"a second start with s1", [&](TFormPollwick& window) { window.AppEventsMessage({kAddTrackMessage, s1}); },
         true},
        {"a second start enqueueing", [&](TFormPollwick& window) { window.AppEventsMessage({kEnqueueTrackMessage, other}); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c2 is restored before each case, because the enqueue case writes into it.
        temp.Write("c2.mp3", c2Before);
        auto window = ShowWindow({c2});
        window->AddFile(s1);
        QTest::mouseClick(window->RollTags, Qt::LeftButton);
        ASSERT_TRUE(PlaysOn(*window, c2));
        ASSERT_EQ(window->TagArtista->text(), artist);
        ASSERT_EQ(window->TagTraccia->text(), "4");
        Type(window->TagAnno, "2001");
        Type(window->TagAlbum, "Disco");
        Type(window->TagCommento, "Note");
        boxes->boxes.clear();
        boxes->answers = {mrYes};
        bool asked = false;
        // The change runs only for the first box, the question. std::exchange lets every later box
        // pass straight through.
        boxes->onShow = [&](const RecordedBox&) {
            if (std::exchange(asked, true))
                return;
            c.meanwhile(*window);
            if (c.changesTrack) {
                // Waits until the panel shows s1's title, so the save decision is made after the
                // track really changed.
                ASSERT_TRUE(WaitFor([&] { return window->TagTitolo->text() == "Song 1"; }));
            }
        };
        QTest::mouseClick(window->BtnSaveTag, Qt::LeftButton);
        ASSERT_GE(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, "These fields cannot be kept in the tag: Artist. Save anyway?");
        // s1 is never written, whichever entry took the panel.
        EXPECT_EQ(Bytes(s1), s1Before);
        if (c.changesTrack) {
            ASSERT_EQ(boxes->boxes.size(), 2);
            EXPECT_EQ(boxes->boxes[1].text, "The track changed while the question was open: the tags were not saved");
            EXPECT_EQ(Bytes(c2), c2Before);
            EXPECT_EQ(window->TagTitolo->text(), "Song 1") << "the panel keeps the entry that plays";
            EXPECT_TRUE(PlaysOn(*window, s1)) << "playback goes on";
        } else {
            EXPECT_EQ(boxes->boxes.size(), 1);
            // Enqueueing left c2 in the panel, so the values asked about are saved into it, with
            // the artist as question marks.
            EXPECT_EQ(Id3v1ByMutagen(c2).section(u'|', 0, 5), "Brano A|???? ??????|Disco|2001|4|Note");
            EXPECT_TRUE(PlaysOn(*window, c2)) << "started again";
        }
    }
}

TEST_F(PollwickPlaylistTest, EnqueueingRefusesFoldersAndPipes)
{
    auto window = WindowWithEntries(1);
    const QString folder = temp.File(QStringLiteral("folder.mp3"));
    const QString fifo = temp.File(QStringLiteral("fifo.mp3"));
    QDir().mkpath(folder);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder and a FIFO, both with an .mp3 name, are refused when enqueued, each with a box that
    // names it.
    for (const QString& path : {folder, fifo}) {
        boxes->boxes.clear();
        window->AppEventsMessage({kEnqueueTrackMessage, path});
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_TRUE(boxes->boxes[0].text.contains(path)) << boxes->boxes[0].text.toStdString();
    }
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList(temp.File("songs/0.wav")));
    const QString song = temp.File(QStringLiteral("song.mp3"));
    // A path that does not exist yet is still accepted as an entry.
    window->AppEventsMessage({kEnqueueTrackMessage, song});
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList({temp.File("songs/0.wav"), song}))
        << "a file, even one not there yet, is enqueued";
}

// Entries that cannot be played, each made by its own step, and a part of the reason shown.
struct BadEntry {
    const char* name;
    void (*make)(const QString& path);
    const char* reason;
};

const BadEntry kBadEntries[] = {
    {"missing", [](const QString&) {}, "does not exist"},
    {"empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }, "unrecognized"},
    {"text",
     [](const QString& path) {
         QFile file(path);
         file.open(QIODevice::WriteOnly);
         file.write("Not a song at all.\n");
     },
     "unrecognized"},
    {"fifo", [](const QString& path) { mkfifo(QFile::encodeName(path).constData(), 0600); }, "Not a regular file"},
    {"folder", [](const QString& path) { QDir().mkpath(path); }, "Not a regular file"},
};

enum class Route { DoubleClick, SecondStart };

class BadEntryTest : public PollwickPlaylistTest,
                     public ::testing::WithParamInterface<std::tuple<BadEntry, Route>> {};

// The window shows why, keeps nothing of the file before, is left free to play: Next plays the
// next good entry.
TEST_P(BadEntryTest, ShowsTheReasonClearsTheDetailsAndNextPlaysOn)
{
    // Each run pairs one bad entry with one of the two ways of reaching it.
    const auto& [bad, route] = GetParam();
    const QStringList songs = MakeSongs(2, 20);
    const QString path = temp.File(QStringLiteral("x.mp3"));
    bad.make(path);
    auto window = ShowWindow({songs[0]});
    ASSERT_TRUE(PlaysOn(*window, songs[0]));
    // The details were shown before, so the zero values checked later prove they were cleared.
    ASSERT_NE(window->LabelBitRate->Caption(), "0 kBit/s");
    // Text from the earlier song, which the failed entry must clear.
    window->TagTitolo->setText(QStringLiteral("From the song before"));
    if (route == Route::DoubleClick) {
        // The bad file sits at row 1 with a good song after it, so Next has somewhere to go.
        window->AddFiles({path, songs[1]});
        OpenPlaylistWindow(*window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormPlaylist.data(), GenerousWaitMs));
        QWidget* viewport = FormPlaylist->PlaylistView->viewport();
        const QPoint entry = FormPlaylist->PlaylistView->visualItemRect(FormPlaylist->PlaylistView->item(1)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, entry);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, entry);
    } else {
        window->AppEventsMessage({kAddTrackMessage, path});
        window->AddFile(songs[1]);
    }
    // The failed entry stays current rather than being stepped over: row 1 after the double click,
    // index 0 after the hand-over.
    EXPECT_EQ(window->Playback.CurrentIndex, route == Route::DoubleClick ? 1 : 0) << "not stepped over";
    EXPECT_TRUE(window->PannelloTitolo->Caption().contains(QLatin1String(bad.reason)))
        << window->PannelloTitolo->Caption().toStdString();
    EXPECT_TRUE(window->PannelloTitolo->isVisible());
    EXPECT_EQ(window->LabelBitRate->Caption(), "0 kBit/s");
    EXPECT_EQ(window->LabelFrequency->Caption(), "0 kHz");
    EXPECT_EQ(window->LabelExtension->Caption(), "( no file )");
    EXPECT_EQ(window->Durata->Caption(), TPlaybackController::NoTime());
    EXPECT_EQ(window->TagTitolo->text(), "");
    EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing);
    // The reason appears in the title panel only, not in a box.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << "no box per entry";
    QTest::mouseClick(window->ButtonNext, Qt::LeftButton);
    EXPECT_TRUE(PlaysOn(*window, songs[1]));
    EXPECT_EQ(window->LabelExtension->Caption(), "(mpeg layer III)");
}

INSTANTIATE_TEST_SUITE_P(Entries, BadEntryTest,
                         ::testing::Combine(::testing::ValuesIn(kBadEntries),
                                            ::testing::Values(Route::DoubleClick, Route::SecondStart)),
                         [](const auto& info) {
                             // Names such as missingByDoubleClick or fifoBySecondStart, built from
                             // the entry name and the route.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Route::DoubleClick ? "ByDoubleClick" : "BySecondStart");
                         });

// Files that end as soon as they load, the back end's own.
struct ShortEntry {
    const char* name;
    // A pointer to the PlaybackFixtures member that holds this case's file path.
    QString PlaybackFixtures::*file;
};

class EndsWhileItLoadsInTheWindow : public PollwickPlaylistTest, public ::testing::WithParamInterface<ShortEntry> {};

// The sequencing moves from a file that ends at once to the next entry, which plays.
TEST_P(EndsWhileItLoadsInTheWindow, TheNextEntryPlays)
{
    const QStringList songs = MakeSongs(1, 20);
    // Applies the member pointer to the shared fixtures to get this case's path.
    const QString shortFile = Fixtures().*GetParam().file;
    // Writes the saved list directly, so the window loads the short file first and the song second
    // at start.
    temp.Write("Pollwick/User/Playlist.pvl", (shortFile + "\r\n" + songs[0] + "\r\n").toUtf8());
    auto window = ShowWindow();
    ASSERT_EQ(window->Playback.Playlist.ToStringList(), QStringList({shortFile, songs[0]}));
    QTest::mouseClick(window->ButtonPlay, Qt::LeftButton);
    // The short file ends as soon as it loads, and the player moves on to the song at index 1.
    EXPECT_TRUE(PlaysOn(*window, songs[0]));
    EXPECT_EQ(window->Playback.CurrentIndex, 1);
    // The panel shows the song's name, 0.mp3, and no failure text from the short file.
    EXPECT_EQ(window->PannelloTitolo->Caption(), "0.mp3") << "no failure shown";
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, EndsWhileItLoadsInTheWindow,
                         ::testing::Values(ShortEntry{"TwentyMillisecondWav", &PlaybackFixtures::tinyWav},
                                           ShortEntry{"WavWithoutSamples", &PlaybackFixtures::emptyWav},
                                           ShortEntry{"Mp3StartThenNoise", &PlaybackFixtures::brokenMp3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
