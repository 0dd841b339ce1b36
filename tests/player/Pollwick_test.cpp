/*
 * Tests of the main player window, each built on the PlayerTest fixture's shown window, user
 * configuration, fake message boxes, fake launcher and temporary folder. A test acts the way a
 * user would, through clicks, menu actions or the window's own handlers, and then checks captions,
 * visibility, sizes, the player object and the written settings. The fixture's two helpers go
 * together for context menus: ClickThroughWindow delivers a right press so that Qt raises a
 * context menu, and PopupAfter returns whichever popup that press opened, including a menu that
 * runs its own event loop.
 */
#include "FakePlayer.h"
#include "PlayerTest.h"

#include "player/Playlist.h"
#include "player/PollwickAbout.h"

#include "Support/core/Configurazione.h"
#include "support/ExternalTools.h"
#include "support/ModalProbe.h"
#include "playback/Mmcplayer.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

class PollwickTest : public PlayerTest {
protected:
    // A click at the middle of widget through its window, as the window system delivers it:
    // so Qt makes the context menu event of a right press.
    static void ClickThroughWindow(QWidget* widget, Qt::MouseButton button)
    {
        // The click goes to the QWindow, not the widget, with the centre mapped into window
        // coordinates. Qt then routes it as a real press, including the context menu event that a
        // direct widget click would not produce.
        QTest::mouseClick(widget->window()->windowHandle(), button, {},
                          widget->mapTo(widget->window(), widget->rect().center()));
    }

    // The popup shown after the user's action; one running a loop of its own (the scroll bar's
    // stock menu) is closed and still reported.
    static QWidget* PopupAfter(const std::function<void()>& action)
    {
        // A QPointer reads null if the popup is deleted once closed, so the check after the action
        // cannot touch a freed widget.
        QPointer<QWidget> modalPopup;
        QTimer closer;
        // The timer fires while action() is still blocked inside a popup's own loop. Closing that
        // popup is what lets action() return at all.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Only the first popup seen is recorded and closed; later ticks leave any other popup
            // alone.
            if (QWidget* popup = QApplication::activePopupWidget(); popup && !modalPopup) {
                modalPopup = popup;
                popup->close();
            }
        });
        closer.start(300);
        action();
        closer.stop();
        // A popup caught by the timer is already closed and is returned as it is.
        if (modalPopup)
            return modalPopup;
        // Otherwise the popup did not block, so it is still open once action() returns. The
        // WaitFor result is ignored, and null comes back if no popup appeared.
        WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
        return QApplication::activePopupWidget();
    }
};

// The "P" button opens the player's own box, in the program's language.
TEST_F(PollwickTest, TheAboutBoxShowsThePlayersNameAndVersionInItsLanguage)
{
    // One row per language, giving the modal's title, the report label, the second and fourth
    // credit lines expected in that language.
    const struct {
        const char* language;
        const char* caption;
        const char* report;
        const char* version;
        const char* credits;
    } cases[] = {
        {"English", "About", "To report a problem, write to:", "Version 0.8.1", "Author: the Grelvant team"},
        {"Italiano", "Autore", "Per eventuali segnalazioni scrivere a:", "Versione 0.8.1", "Autore: il gruppo Grelvant"},
    };
    auto window = ShowWindow();
    for (const auto& c : cases) {
        // The language is written before LoadSettings so that the window has switched language
        // before the "P" click opens the box.
        GetUserConfig()->WriteString("General", "Language", c.language);
        window->LoadSettings();
        ModalLook look;
        // The callback runs while the box is modal. It must press OK itself, or the click below
        // would never return; an ASSERT inside it only leaves the lambda.
        LookAtNextModal(look, [&](QWidget& shown) {
            auto* box = dynamic_cast<TFormAboutBox*>(&shown);
            ASSERT_NE(box, nullptr);
            const QStringList credits = box->Crediti->Lines().ToStringList();
            ASSERT_GE(credits.size(), 4) << c.language;
            EXPECT_EQ(credits[0], "Pollwick Audio Player");
            EXPECT_EQ(credits[1], c.version);
            EXPECT_EQ(credits[3], c.credits);
            // The mail line may be in either language's wording, so both forms are accepted.
            EXPECT_TRUE(credits.contains("Mail: pollwick@grelvant.example.org")
                        || credits.contains("Posta: pollwick@grelvant.example.org"));
            EXPECT_TRUE(box->Crediti->isVisible() && box->Crediti->Active());
            EXPECT_EQ(box->FindComponent("LblSegnalazioni"), box->Label1);
            EXPECT_EQ(box->Label1->Caption(), c.report);
            EXPECT_EQ(box->FindComponent("IndirizzoWeb"), box->MailLabel);
            EXPECT_EQ(box->MailLabel->Caption(), PollwickMailAddress);
            EXPECT_EQ(box->FindComponent("lblDonazioni"), box->Label2);
            EXPECT_EQ(box->UrlLabel->Caption(), PollwickWebAddress);
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
        });
        // LookAtNextModal fills look with whether a modal appeared and its title, and this is
        // checked after the click returns.
        QTest::mouseClick(window->ButtonSplash, Qt::LeftButton);
        EXPECT_TRUE(look.shown) << c.language;
        EXPECT_EQ(look.title, c.caption);
    }
}

TEST_F(PollwickTest, StartsWithItsControlsAndTheTagPanelFolded)
{
    auto window = ShowWindow();
    EXPECT_EQ(window->Caption(), "Pollwick");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->BarraTitolo->isVisible());
    EXPECT_EQ(window->PannelloTitolo->Caption(), "No Playback");
    EXPECT_FALSE(window->PannelloScorrevole->isVisible());
    EXPECT_EQ(window->Tempo->Caption(), "-.--.--");
    EXPECT_EQ(window->Durata->Caption(), "-.--.--");
    for (QWidget* control : {static_cast<QWidget*>(window->ButtonPlay), static_cast<QWidget*>(window->ButtonStop),
                             static_cast<QWidget*>(window->Posizione), static_cast<QWidget*>(window->Volume)})
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    EXPECT_FALSE(window->PannelloTags->isVisible());
    ASSERT_NE(window->GetPlayer(), nullptr);
    // A fresh window's volume bar reads the default back end's volume, expected at 65535.
    EXPECT_EQ(window->Volume->value(), 65535) << "the default back end's own volume, at its full level";
}

TEST_F(PollwickTest, TheRollButtonGrowsTheWindowByTheTagPanelAndThree)
{
    auto window = ShowWindow();
    // Pending layout events are processed first so that the folded height is measured after the
    // window has settled.
    QApplication::processEvents();
    const int folded = window->height();
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(window->PannelloTags->isVisible());
    // Opening adds the panel's 184 plus 3 to the height; a folded height of 100 becomes 287, and a
    // second click must bring back exactly 100.
    EXPECT_EQ(window->height(), folded + 184 + 3);
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->height(), folded);
}

// The roll button stands pressed while the tag panel is folded: at the start, after a click
// that opens the panel and one that folds it, after a minimise (which opens it) and a restore.
TEST_F(PollwickTest, TheRollButtonIsPressedWhileTheTagPanelIsFolded)
{
    auto window = ShowWindow();
    QApplication::processEvents();
    const auto expectFolded = [&](bool folded, const char* when) {
        EXPECT_EQ(window->PannelloTags->isVisible(), !folded) << when;
        EXPECT_EQ(window->RollTags->isChecked(), folded) << when;
    };
    expectFolded(true, "start");
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    expectFolded(false, "opened by a click");
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    expectFolded(true, "folded by a click");
    // The minimise handler is called directly, with the window as sender.
    window->ButtonMinimizeClick(window.get());
    // Either a minimised or a hidden window is accepted, since the window system may show
    // minimising as either.
    ASSERT_TRUE(WaitFor([&] { return window->isMinimized() || !window->isVisible(); }));
    EXPECT_FALSE(window->RollTags->isChecked()) << "the minimise opened the panel";
    window->showNormal();
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
    expectFolded(true, "restored");
}

TEST_F(PollwickTest, AMissingPlugInGivesTheDefaultPlayerSilentlyABrokenOneTheBoxFirst)
{
    auto window = ShowWindow();
    // The fallback is checked by its class: a plug-in name with no file, and a name with parent
    // folder steps, each give a TMMCPlayer and show no message box.
    window->DestroyPlayer();
    window->CreatePlayer("Nowhere");
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    window->DestroyPlayer();
    window->CreatePlayer("../../etc/evil");
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // A file that exists under Players but is not a library must also fall back, and this time
    // after a box whose text mentions "standard".
    QFile broken(temp.File("Pollwick/Players/Broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    window->DestroyPlayer();
    window->CreatePlayer("Broken");
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    ASSERT_FALSE(boxes->boxes.isEmpty());
    EXPECT_TRUE(boxes->boxes.last().text.contains("standard")) << boxes->boxes.last().text.toStdString();
}

TEST_F(PollwickTest, TheRipperStartsThroughItsLauncherWithTheLanguage)
{
    auto window = ShowWindow();
    window->PopupAcquisisci->trigger();
    ASSERT_EQ(launcher->started.size(), 1);
    // The fake launcher records each start as the launcher's path and the program's language,
    // joined by "|".
    EXPECT_EQ(launcher->started[0], temp.File("Pollwick/Vantrel/VantrelLaucher") + "|English");
}

TEST_F(PollwickTest, ClosingWritesRepeatAndShuffleAndFreesThePlayerEvenWhenStopFails)
{
    auto window = ShowWindow();
    window->DestroyPlayer();
    auto failing = std::make_unique<FakePlayer>();
    // A fake player whose stop fails, to show that closing still frees the player and still writes
    // the settings.
    failing->failStop = true;
    window->Playback.SetPlayer(std::move(failing));
    window->Playback.Repeat = false;
    window->Playback.Shuffle = true;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->GetPlayer(), nullptr);
    // Each read passes the opposite of the expected value as its default, so a pass proves the
    // value was written on close.
    EXPECT_FALSE(GetUserConfig()->ReadBool("General", "Repeat", true));
    EXPECT_TRUE(GetUserConfig()->ReadBool("General", "Shuffle", false));
}

TEST_F(PollwickTest, ThreeFilesPlayThroughAndStopAfterTheLast)
{
    // Three songs of 1.5 s each. With Repeat off, the playlist must end on the last entry without
    // wrapping back to the first.
    const QStringList songs = MakeSongs(3, 1.5);
    auto window = ShowWindow({songs[0]});
    window->Playback.Repeat = false;
    window->AddFile(songs[1]);
    window->AddFile(songs[2]);
    // Each entry as a user watching the window sees it: how far it got, and for how long of
    // the clock it was seen playing (the null output keeps time, so a skipped entry shows).
    struct Seen {
        // The furthest position reached, and the first and last clock times in ms at which the
        // entry was seen playing; -1 means not seen yet.
        int furthest = 0;
        qint64 first = -1;
        qint64 last = -1;
    };
    QMap<int, Seen> seen;
    QElapsedTimer clock;
    clock.start();
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        TBasePlayer* player = window->GetPlayer();
        // Samples taken while stopped, paused or without a player are skipped, so gaps between
        // entries count for no entry.
        if (!player || player->GetMode() != PlayerMode::Playing)
            return;
        // Samples are keyed by the playlist index current at sample time.
        Seen& entry = seen[window->Playback.CurrentIndex];
        entry.furthest = qMax(entry.furthest, player->GetPosition());
        entry.last = clock.elapsed();
        if (entry.first < 0)
            entry.first = entry.last;
    });
    sampler.start();
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetFileName() == songs[0]; }));
    EXPECT_EQ(window->PannelloTitolo->Caption(), "0.mp3");
    ASSERT_TRUE(WaitFor([&] { return window->Playback.CurrentIndex == 2; }));
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() != PlayerMode::Playing; }));
    // An extra 300 ms lets a wrong wrap to entry 0 show before the index is checked.
    QTest::qWait(300);
    EXPECT_EQ(window->Playback.CurrentIndex, 2) << "Repeat off: no wrap";
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[2]);
    // Most of each 1.5 s entry: libmpv calls the end while its buffers still play.
    for (int i = 0; i < 3; ++i) {
        // The 700 bound is under half of an entry's 1.5 s, tolerating an early end. An entry
        // skipped almost at once would show a short span and fail.
        EXPECT_GE(seen.value(i).furthest, 700) << "entry " << i;
        EXPECT_GE(seen.value(i).last - seen.value(i).first, 700) << "entry " << i;
    }
}

TEST_F(PollwickTest, TrackMenuMarksTheCurrentEntryPausesItOrPlaysAnother)
{
    const QStringList songs = MakeSongs(3, 5);
    auto window = ShowWindow({songs[0]});
    window->AddFile(songs[1]);
    window->AddFile(songs[2]);
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    // Each menu is rebuilt by PlayMenuPopup, so it is called again before each use.
    window->PlayMenuPopup();
    ASSERT_EQ(window->PopupTracce->Count(), 3);
    // The current entry sits first with Tag 3, and the other entries follow with Tag 0, so the
    // second item is "1.mp3".
    EXPECT_EQ(window->PopupTracce->Items(0)->Tag, 3);
    EXPECT_EQ(window->PopupTracce->Items(1)->Tag, 0);
    EXPECT_EQ(window->PopupTracce->Items(1)->Caption(), "1.mp3");
    // Triggering the current entry pauses it. Triggering another entry plays that file and clears
    // the pause.
    window->PopupTracce->Items(0)->trigger();
    EXPECT_TRUE(window->Playback.Paused);
    EXPECT_EQ(window->GetPlayer()->GetMode(), PlayerMode::Paused);
    window->PlayMenuPopup();
    window->PopupTracce->Items(2)->trigger();
    EXPECT_EQ(window->Playback.CurrentIndex, 2);
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[2]);
    EXPECT_FALSE(window->Playback.Paused);
}

TEST_F(PollwickTest, AnAmpersandInAFileNameIsShownAsItself)
{
    auto window = ShowWindow();
    window->AddFile("/m/Rock & Roll.mp3");
    window->PlayMenuPopup();
    ASSERT_EQ(window->PopupTracce->Count(), 1);
    // In a Qt action caption & marks a mnemonic, so the caption doubles it. The icon text keeps
    // the plain name.
    EXPECT_EQ(window->PopupTracce->Items(0)->Caption(), "Rock && Roll.mp3");
    EXPECT_EQ(window->PopupTracce->Items(0)->iconText(), "Rock & Roll.mp3");
}

TEST_F(PollwickTest, ARightClickOnThePositionOrVolumeBarShowsTheWindowsMenu)
{
    auto window = ShowWindow();
    for (QWidget* bar : {static_cast<QWidget*>(window->Posizione), static_cast<QWidget*>(window->Volume)}) {
        QWidget* popup = PopupAfter([&] { ClickThroughWindow(bar, Qt::RightButton); });
        EXPECT_EQ(popup, window->ConfigMenu->Menu()) << bar->objectName().toStdString();
        // Each popup is closed before the next bar is tried; a null popup means the expectation
        // above already failed.
        if (popup)
            popup->close();
    }
}

TEST_F(PollwickTest, TheTitleMenusDisplayModeReachesTheOpenPlaylistWindow)
{
    const QString wav = temp.File("tone.wav");
    MakeRightToneWav(wav, 0.3, 44100);
    const QString song = temp.File("named.mp3");
    // lame's --tt writes "Song Title" as the file's title tag, so the title display mode and the
    // file name display mode differ.
    RunTool("lame", {"--quiet", "--tt", "Song Title", wav, song});
    auto window = ShowWindow({song});
    QTest::mouseClick(window->ButtonPlaylist, Qt::LeftButton);
    // Clicking the playlist button sets the global FormPlaylist; the test deletes it at the end so
    // it does not outlive the fixture.
    ASSERT_TRUE(FormPlaylist);
    const auto shownName = [] { return FormPlaylist->PlaylistView->item(0)->text(); };
    EXPECT_EQ(shownName(), "Song Title");
    const QMenu* menu = window->TitleMenu->Menu();
    // File name mode comes first and title mode second, so each step changes what both the
    // playlist row and the title strip show.
    for (const auto& [entry, name] : {std::pair{window->FindComponent("PopVisualizzaNomeFile"), "named.mp3"},
                                      std::pair{window->FindComponent("PopVisualizzaFile"), "Song Title"}}) {
        QWidget* popup = PopupAfter([&] { ClickThroughWindow(window->PannelloTitolo, Qt::RightButton); });
        ASSERT_EQ(popup, menu);
        auto* action = dynamic_cast<QAction*>(entry);
        ASSERT_NE(action, nullptr);
        // The entry is clicked at its own rectangle inside the popup, as a user would pick it.
        QTest::mouseClick(popup, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        EXPECT_EQ(shownName(), name);
        EXPECT_EQ(window->PannelloTitolo->Caption(), name);
    }
    delete FormPlaylist.data();
}

TEST_F(PollwickTest, TheScrollingNameHidesTheTitleUnderIt)
{
    auto window = ShowWindow();
    window->PannelloTitolo->SetCaption("A title long enough to show");
    // A left press through the window opens the scrolling strip over the title.
    ClickThroughWindow(window->PannelloTitolo, Qt::LeftButton);
    ASSERT_TRUE(window->PannelloScorrevole->isVisible());
    // With nothing to scroll, the strip must show nothing at all of the title below.
    window->PannelloScorrevole->Lines().Clear();
    // Only the strip's area is grabbed, with its geometry mapped from its parent into window
    // coordinates.
    const QImage strip = window->grab(window->PannelloScorrevole->geometry().translated(
                                          window->PannelloScorrevole->parentWidget()->mapTo(window.get(), QPoint())))
                             .toImage();
    // A 4 pixel inset leaves out the strip's border. The inner top-left pixel is taken as
    // background, and every other inner pixel must equal it.
    const QRect inside = QRect(QPoint(), strip.size()).adjusted(4, 4, -4, -4);
    const QRgb background = strip.pixel(inside.topLeft());
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            differing += strip.pixel(x, y) != background;
    EXPECT_EQ(differing, 0);
}

TEST_F(PollwickTest, TitleStripClicksShowAndHideTheScrollingName)
{
    auto window = ShowWindow();
    // Here the clicks go straight to the widgets: one on the title shows and activates the strip,
    // and one on the strip hides and deactivates it.
    QTest::mouseClick(window->PannelloTitolo, Qt::LeftButton);
    EXPECT_TRUE(window->PannelloScorrevole->isVisible());
    EXPECT_TRUE(window->PannelloScorrevole->Active());
    QTest::mouseClick(window->PannelloScorrevole, Qt::LeftButton);
    EXPECT_FALSE(window->PannelloScorrevole->isVisible());
    EXPECT_FALSE(window->PannelloScorrevole->Active());
}

} // namespace
