#include "FakePlayer.h"
#include "PlayerTest.h"

#include "Support/core/Configurazione.h"
#include "playback/Mmcplayer.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFile>
#include <QTest>

namespace {

class PollwickTest : public PlayerTest {};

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
    EXPECT_EQ(window->Volume->value(), 65535) << "the default back end's own volume, at its full level";
}

TEST_F(PollwickTest, TheRollButtonGrowsTheWindowByTheTagPanelAndThree)
{
    auto window = ShowWindow();
    QApplication::processEvents();
    const int folded = window->height();
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(window->PannelloTags->isVisible());
    EXPECT_EQ(window->height(), folded + 184 + 3);
    QTest::mouseClick(window->RollTags, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->height(), folded);
}

TEST_F(PollwickTest, AMissingPlugInGivesTheDefaultPlayerSilentlyABrokenOneTheBoxFirst)
{
    auto window = ShowWindow();
    window->DestroyPlayer();
    window->CreatePlayer("Nowhere");
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    window->DestroyPlayer();
    window->CreatePlayer("../../etc/evil");
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    EXPECT_TRUE(boxes->boxes.isEmpty());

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
    EXPECT_EQ(launcher->started[0], temp.File("Pollwick/Vantrel/VantrelLaucher") + "|English");
}

TEST_F(PollwickTest, ClosingWritesRepeatAndShuffleAndFreesThePlayerEvenWhenStopFails)
{
    auto window = ShowWindow();
    window->DestroyPlayer();
    auto failing = std::make_unique<FakePlayer>();
    failing->failStop = true;
    window->Playback.SetPlayer(std::move(failing));
    window->Playback.Repeat = false;
    window->Playback.Shuffle = true;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->GetPlayer(), nullptr);
    EXPECT_FALSE(GetUserConfig()->ReadBool("General", "Repeat", true));
    EXPECT_TRUE(GetUserConfig()->ReadBool("General", "Shuffle", false));
}

TEST_F(PollwickTest, ThreeFilesPlayThroughAndStopAfterTheLast)
{
    const QStringList songs = MakeSongs(3);
    auto window = ShowWindow({songs[0]});
    window->Playback.Repeat = false;
    window->AddFile(songs[1]);
    window->AddFile(songs[2]);
    QTRY_COMPARE_WITH_TIMEOUT(window->GetPlayer()->GetFileName(), songs[0], 5000);
    EXPECT_EQ(window->PannelloTitolo->Caption(), "0.mp3");
    QTRY_COMPARE_WITH_TIMEOUT(window->Playback.CurrentIndex, 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->GetPlayer()->GetMode() != PlayerMode::Playing, 10000);
    QTest::qWait(300);
    EXPECT_EQ(window->Playback.CurrentIndex, 2) << "Repeat off: no wrap";
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[2]);
}

TEST_F(PollwickTest, TrackMenuMarksTheCurrentEntryPausesItOrPlaysAnother)
{
    const QStringList songs = MakeSongs(3, 5);
    auto window = ShowWindow({songs[0]});
    window->AddFile(songs[1]);
    window->AddFile(songs[2]);
    QTRY_COMPARE_WITH_TIMEOUT(window->GetPlayer()->GetMode(), PlayerMode::Playing, 5000);
    window->PlayMenuPopup();
    ASSERT_EQ(window->PopupTracce->Count(), 3);
    EXPECT_EQ(window->PopupTracce->Items(0)->Tag, 3);
    EXPECT_EQ(window->PopupTracce->Items(1)->Tag, 0);
    EXPECT_EQ(window->PopupTracce->Items(1)->Caption(), "1.mp3");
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
    EXPECT_EQ(window->PopupTracce->Items(0)->Caption(), "Rock && Roll.mp3");
    EXPECT_EQ(window->PopupTracce->Items(0)->iconText(), "Rock & Roll.mp3");
}

TEST_F(PollwickTest, TitleStripClicksShowAndHideTheScrollingName)
{
    auto window = ShowWindow();
    QTest::mouseClick(window->PannelloTitolo, Qt::LeftButton);
    EXPECT_TRUE(window->PannelloScorrevole->isVisible());
    EXPECT_TRUE(window->PannelloScorrevole->Active());
    QTest::mouseClick(window->PannelloScorrevole, Qt::LeftButton);
    EXPECT_FALSE(window->PannelloScorrevole->isVisible());
    EXPECT_FALSE(window->PannelloScorrevole->Active());
}

} // namespace
