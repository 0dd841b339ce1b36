// Quitting the player while its recorder records, and while a file loads.

#include "PlayerTest.h"

#include "player/Recording.h"

#include "../capture/CaptureTestSupport.h"
#include "support/FakeMixer.h"
#include "support/FakeWaveIn.h"
#include "support/WaitFor.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr qint64 OneSecond = 176400; // 44.1 kHz stereo 16 bit, the recorder's default

class PollwickQuit : public PlayerTest {
protected:
    ScopedFakeWaveIn device;
    ScopedFakeMixer cards;

    static QPointer<TFormRecording> ShownRecorder()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* recorder = qobject_cast<TFormRecording*>(window); recorder && recorder->isVisible())
                return recorder;
        return nullptr;
    }

    // Fills the device's buffers as a device would until bytes are recorded.
    void Record(qint64 bytes)
    {
        qint64 recorded = 0;
        while (recorded < bytes && device->WaitQueued(1))
            recorded += device->Fill(bytes - recorded);
        EXPECT_EQ(recorded, bytes);
    }
};

TEST_F(PollwickQuit, ClosingTheMainWindowMidRecordingFinishesTheFileFirst)
{
    for (const char* way : {"title bar", "tray Exit"}) {
        SCOPED_TRACE(way);
        auto window = ShowWindow();
        window->PopupRegistratore->trigger();
        QPointer<TFormRecording> recorder = ShownRecorder();
        ASSERT_TRUE(recorder);
        const QString take = temp.File(QStringLiteral("take %1.wav").arg(way));
        recorder->EditFileDestinazione->setText(take);
        QTest::mouseClick(recorder->ButtonRec, Qt::LeftButton);
        ASSERT_TRUE(recorder->IsRecording) << recorder->LblErrore->Hint().toStdString();
        Record(OneSecond + OneSecond / 2);

        if (QLatin1String(way) == QLatin1String("title bar"))
            QTest::mouseClick(window->ButtonClose, Qt::LeftButton);
        else
            window->findChild<TMenuItem*>(QStringLiteral("PopupExit"))->trigger();
        // The recorder goes once its file is finished; the program ends after it.
        ASSERT_TRUE(ProcessUntil([&] { return !recorder; }, 10000));
        ASSERT_TRUE(ProcessUntil([&] { return window->GetPlayer() == nullptr; }));
        EXPECT_FALSE(window->isVisible());

        const QByteArray image = ReadFile(take);
        ASSERT_EQ(image.size(), 46 + OneSecond + OneSecond / 2);
        EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 4), quint32(image.size() - 8));
        EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 42), quint32(image.size() - 46));
        EXPECT_TRUE(image.mid(46) == FakeRecording(OneSecond + OneSecond / 2));
    }
}

// A close that comes while a file still loads (a signal, the recorder's queued close): the load
// returns first, on the component it began with; then the window closes and the back end goes.
TEST_F(PollwickQuit, ACloseDuringALoadWaitsForTheLoadAndThenEnds)
{
    const QStringList songs = MakeSongs(1, 2);
    auto window = ShowWindow();
    window->Playback.Playlist.Add(songs[0]);
    bool closedWhileLoading = false;
    QTimer::singleShot(0, window.get(), [&] {
        closedWhileLoading = window->Playback.Loading();
        window->close();
    });
    window->PlayCurrent();
    ASSERT_TRUE(closedWhileLoading) << "the close came after the load";
    ASSERT_NE(window->GetPlayer(), nullptr) << "the back end went while it loaded";
    EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing) << "a closing window starts nothing";
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer() == nullptr; }));
    EXPECT_FALSE(window->isVisible());
}

} // namespace
