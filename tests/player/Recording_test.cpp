/*
 * Drives the recorder window against a fake mixer card, a fake capture device, the fixture's fake
 * clock and its recorded message boxes and input dialogs. Each test opens a window with
 * ShowRecorder and acts on it through clicks, edits, combo choices or direct CheckTime calls on
 * the start and end alarms. It feeds audio with Record, then checks widget state, box captions and
 * the wave file left on disk. The window can leave recording while AudioRecorder is still active,
 * so tests wait with ProcessUntil for the recorder to go inactive before reading a file. Write
 * failures come from FileSizeLimit, which holds only for its scope, and the preset tests work in
 * the user's Presets subfolder.
 */
#include "RecorderWindowTest.h"

#include "player/RealAlarm.h"
#include "player/RecorderSettings.h"

#include "../capture/CaptureTestSupport.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "capture/WaveMixer.h"
#include "capture/WaveRecorders.h"
#include "support/FakeMixer.h"
#include "support/FakeWaveIn.h"
#include "support/FileSizeLimit.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

enum Element { Master, Capture, CaptureSource, Mic, Line, Cd };

// Builds an element with both a capture volume and a capture switch, so the window can show its
// level and its mute state; every other field keeps its default.
MixerElementInfo CaptureElement(const char* name)
{
    MixerElementInfo info;
    info.name = QString::fromLatin1(name);
    info.captureVolume = true;
    info.captureSwitch = true;
    return info;
}

// Fixture with one fake card whose Capture Source enum lists Mic, Line and CD, each backed by its
// own capture element. The scoped fakes hold the mixer and the wave-in device for the life of each
// test.
class RecordingTest : public RecorderWindowTest {
protected:
    ScopedFakeMixer cards;
    ScopedFakeWaveIn device;

    // Mic starts at 30 and on, Line at 70 and off, so tests can tell which source the window
    // reads: choosing Line must show 70 with mute checked.
    RecordingTest()
    {
        FakeCard card{QStringLiteral("Fake Card"), {}};
        MixerElementInfo master;
        master.name = QStringLiteral("Master");
        master.playbackVolume = true;
        master.playbackSwitch = true;
        card.elements.push_back({master});
        card.elements.push_back({CaptureElement("Capture")});
        MixerElementInfo source;
        source.name = QStringLiteral("Capture Source");
        source.enumItems = QStringList{QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("CD")};
        card.elements.push_back({source});
        card.elements.push_back({CaptureElement("Mic")});
        card.elements.push_back({CaptureElement("Line")});
        card.elements.push_back({CaptureElement("CD")});
        card.elements[Mic].captureValue = 30;
        card.elements[Line].captureValue = 70;
        card.elements[Line].captureOn = false; // muted
        cards->cards.push_back(card);
    }

    // Reference into the first card's elements, so a test sees what the window wrote to the mixer;
    // it uses the Element order above.
    FakeMixerElement& At(Element element) { return cards->cards[0].elements[element]; }

    // Every item text of the combo in display order, so whole lists can be compared at once.
    static QStringList Items(const QComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    // Selects the item with the given text and emits activated by hand, since setCurrentIndex
    // alone does not emit that user signal and the window reacts to it. A text not in the combo
    // gives index -1, which clears the selection.
    static void Choose(TFlatComboBox* combo, const QString& text)
    {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    }

    // Fills the device's buffers with bytes, a buffer at a time, as a device would, until they
    // are recorded or the recorder closes the device; how many were recorded.
    qint64 Record(qint64 bytes)
    {
        qint64 recorded = 0;
        // Each pass asks only for what is still missing, so the total never goes past bytes. A
        // failed wait ends the loop early with a smaller count, which callers catch by asserting
        // the return value.
        while (recorded < bytes && device->WaitQueued(1))
            recorded += device->Fill(bytes - recorded);
        return recorded;
    }

    // Path of take.wav in the fixture's temporary folder, the destination most tests record into.
    QString Take() const { return temp.File("take.wav"); }
};

// A fresh window selects the first mixer destination and its first source, shows Mic's 30 on both
// bars, and picks stereo, 16 bit, 44100 Hz.
TEST_F(RecordingTest, OpensOnTheMixersFirstDestinationWithTheDefaultFormat)
{
    auto window = ShowRecorder();
    ASSERT_TRUE(window);
    EXPECT_EQ(Items(*window->ComboDestinazione), (QStringList{QStringLiteral("Capture"), QStringLiteral("Playback")}));
    EXPECT_EQ(window->ComboDestinazione->currentText(), QStringLiteral("Capture"));
    EXPECT_EQ(Items(*window->ComboSorgente), (QStringList{QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("CD")}));
    EXPECT_EQ(window->ComboSorgente->currentText(), QStringLiteral("Mic"));
    EXPECT_EQ(At(CaptureSource).item, 0);
    EXPECT_EQ(window->LVolume->Position(), 30);
    EXPECT_EQ(window->RVolume->Position(), 30);
    EXPECT_FALSE(window->CbMute->isChecked());
    EXPECT_EQ(window->ComboCanali->currentText(), QStringLiteral("Stereo"));
    EXPECT_EQ(window->ComboBits->currentText(), QStringLiteral("16"));
    EXPECT_EQ(window->ComboFrequenza->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(window->SelectedPCMFormat(), Stereo16bit44100Hz);
    // Streams the object name on failure, so the widget that is hidden gets named.
    for (QWidget* widget : std::initializer_list<QWidget*>{window->GroupSorgente, window->GroupFormato, window->GroupVolume,
                                                          window->EditFileDestinazione, window->ButtonRec,
                                                          window->EditOraInizio, window->EditOraFine,
                                                          window->EditCombinazione})
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    EXPECT_EQ(window->BarraTitolo->Caption(), QStringLiteral("Recorder"));
    EXPECT_EQ(window->GroupSorgente->Caption(), QStringLiteral("Sorgente Audio"));
    EXPECT_EQ(window->LblErrore->Caption(), QString());
    window->close();
}

TEST_F(RecordingTest, ASourceShowsItsVolumeAndMuteAndTheUserSetsThem)
{
    auto window = ShowRecorder();
    // Line is item 1 of Capture Source, so the mixer follows the combo, and Line's 70 and off
    // state from the fixture show in the bar and the mute box.
    Choose(window->ComboSorgente, QStringLiteral("Line"));
    EXPECT_EQ(At(CaptureSource).item, 1);
    EXPECT_EQ(window->LVolume->Position(), 70);
    EXPECT_TRUE(window->CbMute->isChecked());
    // Unchecking mute turns Line's capture switch back on in the mixer.
    QTest::mouseClick(window->CbMute, Qt::LeftButton);
    EXPECT_TRUE(At(Line).captureOn);
    // A click near the top of the bar sets the volume when the button comes up.
    QTest::mouseClick(window->LVolume, Qt::LeftButton, {}, QPoint(5, window->LVolume->height() / 10));
    // The click lands a tenth of the bar's height below its top and is expected near 90, so the
    // top end of the bar is its high end. The tolerance of 2 absorbs rounding from the pixel
    // height.
    EXPECT_NEAR(window->LVolume->Position(), 90, 2);
    // Both channels move together: the right bar follows the left, and the mixer gets the same
    // value.
    EXPECT_EQ(window->RVolume->Position(), window->LVolume->Position());
    EXPECT_NEAR(At(Line).captureValue, 90, 2);
    window->close();
}

TEST_F(RecordingTest, TheButtonRecordsIntoTheFileInTheChosenFormatAndStops)
{
    auto window = ShowRecorder();
    // With no destination the click shows the missing-file box and never opens the device.
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("File di destinazione mancante"));
    EXPECT_EQ(device->opens, 0);

    Choose(window->ComboCanali, QStringLiteral("Mono"));
    Choose(window->ComboBits, QStringLiteral("8"));
    Choose(window->ComboFrequenza, QStringLiteral("22050"));
    // Spaces around the path show that it is trimmed before use, since the take below is read back
    // from Take().
    window->EditFileDestinazione->setText(QStringLiteral("  ") + Take() + QStringLiteral(" "));
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    // The hint is printed on failure because it carries the reason a start was refused.
    ASSERT_TRUE(window->IsRecording) << window->LblErrore->Hint().toStdString();
    EXPECT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso...")));
    // While recording, the format group and the timer panel are disabled, so the format the device
    // opened with cannot change mid-take.
    EXPECT_FALSE(window->GroupFormato->isEnabled());
    EXPECT_FALSE(window->PannelloTimer->isEnabled());
    EXPECT_EQ(device->format.channels, 1);
    EXPECT_EQ(device->format.bits, 8);
    EXPECT_EQ(device->format.sampleRate, 22050);
    ASSERT_EQ(Record(30000), 30000);

    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    EXPECT_FALSE(window->IsRecording);
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Registrazione interrotta"));
    EXPECT_TRUE(window->GroupFormato->isEnabled());
    // The window leaves recording at once, but the recorder may still be closing the file, so the
    // file is read only after AudioRecorder turns inactive.
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    const WaveFileInfo info = ReadWaveFileInfo(Take());
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.format.nChannels, 1);
    EXPECT_EQ(info.format.wBitsPerSample, 8);
    EXPECT_EQ(info.format.nSamplesPerSec, 22050u);
    // At least the 30000 bytes fed arrive, and the data must equal FakeRecording of its full
    // length, so nothing was dropped or reordered.
    EXPECT_GE(info.dataSize, 30000);
    EXPECT_EQ(ReadFile(Take()).mid(info.dataOffset, info.dataSize), FakeRecording(info.dataSize));
    window->close();
}

TEST_F(RecordingTest, AFailureWhileRecordingShowsTheErrorAndGoesBackToIdle)
{
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(window->IsRecording);
    {
        // File writes past 8192 bytes fail while this object lives. The 200000 bytes fed overflow
        // that limit, and the limit lifts when the block ends so the file can be read afterwards.
        FileSizeLimit fullDisk(8192);
        Record(200000);
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
        // Both waits are needed: the recorder stops on the write error, and the window then leaves
        // recording.
        ASSERT_TRUE(ProcessUntil([&] { return !window->IsRecording; }));
    }
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
    // The system's own reason, as a full disk gives it.
    EXPECT_TRUE(window->LblErrore->Hint().endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << window->LblErrore->Hint().toStdString();
    // The button is back to the text it shows when idle, not the one it shows while recording.
    EXPECT_EQ(window->ButtonRec->text(), QStringLiteral("\u25CF"));
    EXPECT_TRUE(window->GroupSorgente->isEnabled());
    // Even after the failed write, the file keeps a valid wave header.
    EXPECT_TRUE(ReadWaveFileInfo(Take()).valid);
    window->close();
}

// The device answers its open later: until then the window says it is opening the device, and
// a stop meanwhile gives the open up at once.
TEST_F(RecordingTest, TheWindowSaysRecordingOnceTheDeviceHasAnswered)
{
    // The fake device holds its open until AnswerOpen is called.
    device->answersOpen = false;
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    // The open given up makes no file: the second start asks nothing.
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "stopped before the answer");
        QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
        ASSERT_TRUE(window->IsRecording);
        EXPECT_EQ(window->ButtonRec->text(), QStringLiteral("\u25A0"));
        EXPECT_FALSE(window->GroupFormato->isEnabled());
        // The predicate never holds, so this only lets events run for the given span before the
        // caption is checked.
        ProcessUntil([] { return false; }, 50);
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Apertura del dispositivo audio..."));
        if (answered) {
            device->AnswerOpen();
            EXPECT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso...")));
            ASSERT_EQ(Record(1000), 1000);
        }
        QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
        EXPECT_FALSE(window->IsRecording);
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Registrazione interrotta"));
        EXPECT_TRUE(window->GroupFormato->isEnabled());
        // The caption must survive the recorder finishing later; the late close does not replace
        // it.
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Registrazione interrotta"));
    }
    // Only the answered pass wrote the file: 1000 bytes, one counted open, and no replace question
    // on the second start, since the first pass left no file.
    EXPECT_EQ(ReadWaveFileInfo(Take()).dataSize, 1000);
    EXPECT_EQ(device->opens, 1);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    window->close();
}

// The device stops giving audio, as one whose sound server hangs: the window says the recording
// waits for it, then how long it was silent when it answers again; a stop while it does not
// answer finishes the file and shows the error with its reason.
TEST_F(RecordingTest, TheWindowTellsOfADeviceThatStopsAnswering)
{
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso...")));
    ASSERT_EQ(Record(30000), 30000);
    const QString waiting = QStringLiteral("Il dispositivo audio non risponde: in attesa...");
    // Stall stops the fake device from delivering, and the window must notice without any stop
    // from the test.
    device->Stall();
    EXPECT_TRUE(Shows(*window, waiting));
    // The 4200 given to Recover is shown as 4.2 seconds with one decimal in the current locale,
    // e.g. as 4,2 where the decimal mark is a comma.
    device->Recover(4200);
    EXPECT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso... (dispositivo muto per %1 s)")
                                   .arg(QLocale().toString(4.2, 'f', 1))));
    ASSERT_EQ(Record(10000), 10000);
    device->Stall();
    EXPECT_TRUE(Shows(*window, waiting));
    EXPECT_TRUE(window->IsRecording);

    // Stopping while the device is stalled ends in the error state, not the interrupted one, with
    // a hint saying the take keeps what came before.
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    EXPECT_FALSE(window->IsRecording);
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
    EXPECT_EQ(window->LblErrore->Hint(), QStringLiteral("The sound device stopped answering: the recording holds what came before."));
    EXPECT_EQ(window->ButtonRec->text(), QStringLiteral("\u25CF"));
    EXPECT_TRUE(window->GroupFormato->isEnabled());
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
    const WaveFileInfo info = ReadWaveFileInfo(Take());
    ASSERT_TRUE(info.valid);
    // 40000 is the 30000 and 10000 bytes fed before each stall. The header's sizes must match the
    // file's length exactly, and the data must be the fake audio.
    EXPECT_GE(info.dataSize, 40000);
    EXPECT_EQ(QFileInfo(Take()).size(), info.dataOffset + info.dataSize);
    EXPECT_EQ(ReadFile(Take()).mid(info.dataOffset), FakeRecording(info.dataSize));
    EXPECT_TRUE(boxes->boxes.isEmpty());
    window->close();
}

TEST_F(RecordingTest, ADeviceThatCannotOpenLeavesTheWindowIdleWithItsText)
{
    device->openError = 4; // allocated
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    // An open failure ends in the error caption with a non-empty reason and no recording, and the
    // format group is usable again.
    EXPECT_TRUE(Shows(*window, QStringLiteral("Errore in fase di registrazione")));
    EXPECT_FALSE(window->IsRecording);
    EXPECT_FALSE(window->LblErrore->Hint().isEmpty());
    EXPECT_TRUE(window->GroupFormato->isEnabled());
    window->close();
}

TEST_F(RecordingTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const QByteArray older("an older take");
    temp.Write("take.wav", older);
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    window->EditOraInizio->setText(QStringLiteral("14:30"));
    window->EditOraFine->setText(QStringLiteral("14:45"));
    // Two No answers: one for the record button and one for arming the timer, since both ask the
    // same question about the existing file.
    boxes->answers = {mrNo, mrNo};
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 2);
    for (const RecordedBox& box : boxes->boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("File di destinazione esistente"));
        EXPECT_EQ(box.text, QStringLiteral("Il file %1 esiste già. Sostituirlo con la nuova registrazione?").arg(Take()));
    }
    // Declining leaves no recording, no armed start, no device open and the old bytes intact.
    EXPECT_FALSE(window->IsRecording);
    EXPECT_FALSE(window->OraInizio->Active());
    EXPECT_EQ(device->opens, 0);
    EXPECT_EQ(ReadFile(Take()), older);

    // Agreeing replaces the old content, so the data chunk holds only the 1000 new bytes.
    boxes->answers = {mrYes};
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(window->IsRecording);
    ASSERT_EQ(Record(1000), 1000);
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    EXPECT_EQ(ReadWaveFileInfo(Take()).dataSize, 1000);
    window->close();
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedIsNamedWithTheSystemsReason)
{
    auto window = ShowRecorder();
    // The folder does not exist, so creating the file fails. The hint must name the path and the
    // system's reason, and no box is shown.
    const QString path = temp.File("missing/take.wav");
    window->EditFileDestinazione->setText(path);
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    EXPECT_TRUE(Shows(*window, QStringLiteral("Errore in fase di registrazione")));
    EXPECT_FALSE(window->IsRecording);
    EXPECT_TRUE(window->LblErrore->Hint().contains(path)) << window->LblErrore->Hint().toStdString();
    EXPECT_TRUE(window->LblErrore->Hint().contains(QStringLiteral("No such file or directory")))
        << window->LblErrore->Hint().toStdString();
    EXPECT_TRUE(boxes->boxes.isEmpty());
    window->close();
}

TEST_F(RecordingTest, ClosingWhileRecordingFinishesTheFileBeforeTheWindowGoes)
{
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(window->IsRecording);
    ASSERT_EQ(Record(50000), 50000);
    // Close hides the window at once, but the window goes away only later. Its file's header then
    // matches the file's length and holds at least the 50000 bytes fed.
    QTest::mouseClick(window->ButtonClose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(ProcessUntil([&] { return window.isNull(); }));
    const WaveFileInfo info = ReadWaveFileInfo(Take());
    ASSERT_TRUE(info.valid);
    EXPECT_GE(info.dataSize, 50000);
    EXPECT_EQ(QFile(Take()).size(), info.dataOffset + info.dataSize);
}

// One arming case: the texts typed into the start and end edits, and the times the two alarms must
// be due at with the clock at 15:00.
struct AlarmCase {
    const char* name;
    const char* start;
    const char* end;
    QDateTime startDue;
    QDateTime endDue;
};

TEST_F(RecordingTest, TheTimerArmsTheNextStartAndTheEndThatFollowsIt)
{
    const QDate today(2026, 3, 10);
    const QDate tomorrow = today.addDays(1);
    // With the clock at 15:00, a start already past moves to the next day, and the end is the
    // first such time after the start. So 14:30 to 15:30 ends the next day rather than at today's
    // 15:30, and 23:00 to 01:00 ends the day after the start.
    const AlarmCase cases[] = {
        {"both past", "14:30", "14:45", QDateTime(tomorrow, QTime(14, 30)), QDateTime(tomorrow, QTime(14, 45))},
        {"armed between the two", "14:30", "15:30", QDateTime(tomorrow, QTime(14, 30)), QDateTime(tomorrow, QTime(15, 30))},
        {"the end before the start", "23:00", "01:00", QDateTime(today, QTime(23, 0)), QDateTime(tomorrow, QTime(1, 0))},
        {"both ahead", "16:00", "17:00", QDateTime(today, QTime(16, 0)), QDateTime(today, QTime(17, 0))},
    };
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    for (const AlarmCase& c : cases) {
        // The clock is reset for every case, and arming again replaces the previous case's alarms.
        clock->now = QDateTime(today, QTime(15, 0));
        window->EditOraInizio->setText(QString::fromLatin1(c.start));
        window->EditOraFine->setText(QString::fromLatin1(c.end));
        QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
        EXPECT_EQ(window->OraInizio->Due(), c.startDue) << c.name;
        EXPECT_EQ(window->OraFine->Due(), c.endDue) << c.name;
    }
    EXPECT_TRUE(boxes->boxes.isEmpty());
    window->close();
}

TEST_F(RecordingTest, ATimedRecordingStartsAndStopsByItself)
{
    clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    window->EditOraInizio->setText(QStringLiteral("14:30"));
    window->EditOraFine->setText(QStringLiteral("14:45"));
    QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);

    // The clock moves to the next day. CheckTime is called directly instead of waiting for a
    // timer, so the exact second decides, and one second before 14:30 nothing starts.
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 29, 59));
    window->OraInizio->CheckTime();
    EXPECT_FALSE(window->IsRecording);
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 30));
    // At 14:30 the start fires. Checking the end right after must not stop it, because the end is
    // due at 14:45.
    window->OraInizio->CheckTime();
    window->OraFine->CheckTime();
    ASSERT_TRUE(window->IsRecording);
    ASSERT_EQ(Record(20000), 20000);
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(14, 45));
    window->OraInizio->CheckTime();
    window->OraFine->CheckTime();
    EXPECT_FALSE(window->IsRecording);
    // After the end fires, both alarms are disarmed, and the whole timed take used one device
    // open.
    EXPECT_FALSE(window->OraInizio->Active());
    EXPECT_FALSE(window->OraFine->Active());
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    EXPECT_GE(ReadWaveFileInfo(Take()).dataSize, 20000);
    EXPECT_EQ(device->opens, 1);
    window->close();
}

TEST_F(RecordingTest, TheStartAlarmLeavesARunningRecordingAlone)
{
    clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(Take());
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_EQ(Record(20000), 20000);
    window->EditOraInizio->setText(QStringLiteral("15:10"));
    window->EditOraFine->setText(QStringLiteral("15:20"));
    // The timer is armed through the click handler directly while the manual recording runs.
    window->BtnImpostaTimerClick(window);
    clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 10));
    // The start alarm at 15:10 finds a recording running and leaves it alone, with no second open.
    window->OraInizio->CheckTime();
    EXPECT_TRUE(window->IsRecording);
    EXPECT_EQ(device->opens, 1);
    window->StopRecording();
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    EXPECT_GE(ReadWaveFileInfo(Take()).dataSize, 20000);
    window->close();
}

// Arms the timer on path from 15:00 to 15:01 today, the answers given to any question.
void ArmAtThreeFor(TFormRecording& window, ScopedFakeClock& clock, const QString& path)
{
    clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
    window.EditFileDestinazione->setText(path);
    window.EditOraInizio->setText(QStringLiteral("15:00"));
    window.EditOraFine->setText(QStringLiteral("15:01"));
    QTest::mouseClick(window.BtnImpostaTimer, Qt::LeftButton);
}

TEST_F(RecordingTest, TimerRecordsToTheAgreedPathWhateverTheEditHoldsAtTheStart)
{
    const QByteArray kept("a take to keep");
    temp.Write("keep.wav", kept);
    auto window = ShowRecorder();
    // new.wav does not exist yet, so arming asks nothing.
    ArmAtThreeFor(*window, clock, temp.File("new.wav"));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << "nothing to replace, nothing asked";
    ASSERT_TRUE(window->OraInizio->Active());
    // Changing the edit after arming must not redirect the timed take.
    window->EditFileDestinazione->setText(temp.File("keep.wav"));

    clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 0));
    window->OraInizio->CheckTime();
    ASSERT_TRUE(window->IsRecording);
    EXPECT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso...")));
    ASSERT_EQ(Record(20000), 20000);
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 1));
    window->OraFine->CheckTime();
    ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
    // keep.wav is untouched, the take went to new.wav, and the end alarm leaves the interrupted
    // caption.
    EXPECT_EQ(ReadFile(temp.File("keep.wav")), kept);
    EXPECT_GE(ReadWaveFileInfo(temp.File("new.wav")).dataSize, 20000);
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Registrazione interrotta"));
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // Armed again on what the edit holds now, the question comes again.
    boxes->answers = {mrNo};
    QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("File di destinazione esistente"));
    // The No answer leaves the timer disarmed.
    EXPECT_FALSE(window->OraInizio->Active());
    window->close();
}

// One timed-file case: whether the destination exists when armed, the files created between arming
// and the start, and the name the take must go to.
struct TimedFileCase {
    const char* name;
    bool existsWhenArmed; // and the user agreed to replace it
    QStringList madeMeanwhile;
    const char* recordedTo;
};

TEST_F(RecordingTest, TimerRecordsToTheAgreedPathOrAFreeNameBesideAFileMadeMeanwhile)
{
    // When take.wav is made after arming, the take goes to take (2).wav, and with that name also
    // taken, to take (3).wav. A file agreed to at arming is replaced in place, with no note.
    const TimedFileCase cases[] = {
        {"made meanwhile", false, {"take.wav"}, "take (2).wav"},
        {"made with its first free name", false, {"take.wav", "take (2).wav"}, "take (3).wav"},
        {"agreed when armed", true, {}, "take.wav"},
    };
    for (const TimedFileCase& c : cases) {
        // A fresh folder per case, so files from one case cannot push the next case to another
        // name.
        const TempFolder folder;
        const QString agreed = folder.File("take.wav");
        if (c.existsWhenArmed)
            folder.Write("take.wav", "the take agreed to go");
        // Boxes are cleared so the count below covers only this case's arming question.
        boxes->boxes.clear();
        boxes->answers = {mrYes};
        auto window = ShowRecorder();
        ArmAtThreeFor(*window, clock, agreed);
        EXPECT_EQ(boxes->boxes.size(), c.existsWhenArmed ? 1 : 0) << c.name;
        for (const QString& name : c.madeMeanwhile)
            folder.Write(name, name.toUtf8());

        clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 0));
        window->OraInizio->CheckTime();
        ASSERT_TRUE(window->IsRecording) << c.name;
        const QString recordedTo = folder.File(QString::fromLatin1(c.recordedTo));
        const QString note = QStringLiteral("Il file esisteva: registrazione in %1").arg(recordedTo);
        // With a file made meanwhile, the caption names the free path instead of the plain
        // recording message.
        EXPECT_TRUE(Shows(*window, c.madeMeanwhile.isEmpty() ? QStringLiteral("Registrazione in corso...") : note)) << c.name;
        ASSERT_EQ(Record(8000), 8000);
        clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 1));
        window->OraFine->CheckTime();
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
        EXPECT_GE(ReadWaveFileInfo(recordedTo).dataSize, 8000) << c.name;
        // Files made meanwhile keep their own contents.
        for (const QString& name : c.madeMeanwhile)
            EXPECT_EQ(ReadFile(folder.File(name)), name.toUtf8()) << c.name << " kept " << name.toStdString();
        // Whoever comes back later still learns where it went.
        if (!c.madeMeanwhile.isEmpty()) {
            EXPECT_EQ(window->LblErrore->Caption(), note) << c.name;
        }
        EXPECT_EQ(boxes->boxes.size(), c.existsWhenArmed ? 1 : 0) << c.name << ": nothing asked at the start";
        window->close();
    }
}

TEST_F(RecordingTest, ABadTimeOrNoFileArmsNothing)
{
    auto window = ShowRecorder();
    window->EditOraInizio->setText(QStringLiteral("14:30"));
    window->EditOraFine->setText(QStringLiteral("14:45"));
    // The times are valid here, so the only reason for refusing is the empty destination.
    QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("File di destinazione mancante"));
    window->EditFileDestinazione->setText(Take());
    // 25:00 is out of range for a time of day, so the format box is shown and neither alarm is
    // armed.
    window->EditOraInizio->setText(QStringLiteral("25:00"));
    QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(boxes->boxes[1].caption, QStringLiteral("Errore formato"));
    EXPECT_EQ(boxes->boxes[1].text, QStringLiteral("L'ora indicata non sembra essere valida."));
    EXPECT_FALSE(window->OraInizio->Active());
    EXPECT_FALSE(window->OraFine->Active());
    window->close();
}

TEST_F(RecordingTest, PresetsAreSavedListedOnceAndLoadedWithoutTouchingTheMixer)
{
    auto window = ShowRecorder();
    Choose(window->ComboSorgente, QStringLiteral("CD"));
    Choose(window->ComboCanali, QStringLiteral("Mono"));
    window->EditFileDestinazione->setText(QStringLiteral("/music/radio.wav"));
    window->EditOraInizio->setText(QStringLiteral("08:00"));
    // Four saves with these names: the name given twice is listed once, two boxes are shown with
    // the first naming a/b, and only Radio ends up listed.
    dialogs->answers = {QStringLiteral("Radio"), QStringLiteral("Radio"), QStringLiteral("a/b"), QStringLiteral("..")};
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
    EXPECT_EQ(Items(*window->EditCombinazione), QStringList{QStringLiteral("Radio")});
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("a/b")));
    // GetUserSubDir's result is joined straight to the file name, so it must end with a separator.
    const QString path = GetUserSubDir(QStringLiteral("Presets")) + QStringLiteral("Radio.rcf");
    ASSERT_TRUE(QFile::exists(path));
    // The file holds its own full path as a section name. The last test shows that a copy under
    // another name reads only defaults.
    EXPECT_TRUE(ReadFile(path).contains(("[" + path + "]").toUtf8()));

    // Another preset names the second destination: the combo shows it, the mixer stays.
    TRecorderPreset other;
    other.Destinazione = QStringLiteral("Playback");
    other.Sorgente = QStringLiteral("Line");
    other.Bits = QStringLiteral("8");
    WriteRecorderPreset(GetUserSubDir(QStringLiteral("Presets")) + QStringLiteral("Other.rcf"), other);
    window->ListPresets();
    Choose(window->EditCombinazione, QStringLiteral("Other"));
    EXPECT_EQ(window->ComboDestinazione->currentText(), QStringLiteral("Playback"));
    EXPECT_EQ(window->ComboSorgente->currentText(), QStringLiteral("Line"));
    EXPECT_EQ(window->ComboBits->currentText(), QStringLiteral("8"));
    // Loading sets the combos only: the mixer's destination stays 0, and its source stays at CD,
    // item 2, chosen above.
    EXPECT_EQ(window->AudioMixer->DestinationID(), 0);
    EXPECT_EQ(At(CaptureSource).item, 2);

    // Loading Radio brings back every field it saved, including the file and the start time.
    Choose(window->EditCombinazione, QStringLiteral("Radio"));
    EXPECT_EQ(window->ComboSorgente->currentText(), QStringLiteral("CD"));
    EXPECT_EQ(window->ComboDestinazione->currentText(), QStringLiteral("Capture"));
    EXPECT_EQ(window->ComboCanali->currentText(), QStringLiteral("Mono"));
    EXPECT_EQ(window->EditFileDestinazione->text(), QStringLiteral("/music/radio.wav"));
    EXPECT_EQ(window->EditOraInizio->text(), QStringLiteral("08:00"));
    window->close();
}

struct QuestionCase {
    const char* name;
    bool rearm; // Set timer with new times, else Record
};

TEST_F(RecordingTest, TimerFiresDuringTheQuestionAndTheTimedRecordingRunsItsCourse)
{
    const QuestionCase cases[] = {{"Record", false}, {"Set timer", true}};
    for (const QuestionCase& c : cases) {
        const TempFolder folder;
        const QByteArray older("an older take");
        // existing is the file the user is asked about, and timed is the armed destination, which
        // does not exist when armed, so arming asks nothing.
        const QString existing = folder.Write("a.wav", older);
        const QString timed = folder.File("t3.wav");
        boxes->boxes.clear();
        auto window = ShowRecorder();
        // Ten seconds before the start, so the 15:00 start is due the same day.
        clock->now = QDateTime(QDate(2026, 3, 10), QTime(14, 59, 50));
        window->EditFileDestinazione->setText(timed);
        window->EditOraInizio->setText(QStringLiteral("15:00"));
        window->EditOraFine->setText(QStringLiteral("15:01"));
        QTest::mouseClick(window->BtnImpostaTimer, Qt::LeftButton);
        ASSERT_TRUE(window->OraInizio->Active()) << c.name;

        window->EditFileDestinazione->setText(existing);
        window->EditOraInizio->setText(QStringLiteral("15:05"));
        window->EditOraFine->setText(QStringLiteral("15:10"));
        // Yes to the replace question. The hook below fires the start alarm while that box is
        // open, before the answer is used.
        boxes->answers = {mrYes};
        // The start time comes while the user reads the question.
        boxes->onShow = [&](const RecordedBox& box) {
            // Only the replace question fires the alarm; the already-recording box that follows
            // must not fire it again.
            if (box.caption != QStringLiteral("File di destinazione esistente"))
                return;
            clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
            window->OraInizio->CheckTime();
        };
        QTest::mouseClick(c.rearm ? window->BtnImpostaTimer : window->ButtonRec, Qt::LeftButton);
        // The hook is cleared so later boxes in this case run nothing.
        boxes->onShow = {};

        // The timed take wins: the user's own action then gets the already-recording box, its
        // 15:05 times are not armed, and the end stays at 15:01.
        ASSERT_TRUE(window->IsRecording) << c.name;
        ASSERT_EQ(boxes->boxes.size(), 2) << c.name;
        EXPECT_EQ(boxes->boxes[1].caption, QStringLiteral("Registrazione in corso")) << c.name;
        EXPECT_EQ(boxes->boxes[1].text, QStringLiteral("Una registrazione è già in corso.")) << c.name;
        EXPECT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso..."))) << c.name;
        EXPECT_EQ(window->OraFine->Due(), QDateTime(QDate(2026, 3, 10), QTime(15, 1))) << c.name;
        ASSERT_EQ(Record(20000), 20000) << c.name;
        clock->now = QDateTime(QDate(2026, 3, 10), QTime(15, 1));
        window->OraFine->CheckTime();
        EXPECT_FALSE(window->IsRecording) << c.name;
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); })) << c.name;
        const WaveFileInfo info = ReadWaveFileInfo(timed);
        ASSERT_TRUE(info.valid) << c.name;
        // The first 20000 bytes in t3.wav are the fake audio, and a.wav keeps its older content
        // even though Yes was answered.
        EXPECT_EQ(ReadFile(timed).mid(info.dataOffset, 20000), FakeRecording(20000)) << c.name;
        EXPECT_EQ(ReadFile(existing), older) << c.name;
        EXPECT_FALSE(window->OraInizio->Active()) << c.name;
        window->close();
    }
    // One device open per case.
    EXPECT_EQ(device->opens, 2);
}

// A timed take that fails: the destination name, and whether the failure comes from a full disk
// during recording or from a file that cannot be made.
struct TimedFailureCase {
    const char* name;
    const char* file;
    bool fullDisk; // the disk fills during the recording, else the file cannot be made
};

TEST_F(RecordingTest, EndAlarmKeepsTheErrorOfATimedRecording)
{
    const TimedFailureCase cases[] = {
        {"missing folder", "missing/take.wav", false},
        {"full disk", "take.wav", true},
    };
    for (const TimedFailureCase& c : cases) {
        const TempFolder folder;
        auto window = ShowRecorder();
        // missing/take.wav has no folder, so that case fails at the start; the other case fails
        // once the 8192-byte limit is reached.
        ArmAtThreeFor(*window, clock, folder.File(QString::fromLatin1(c.file)));
        clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 0));
        window->OraInizio->CheckTime();
        ASSERT_TRUE(window->IsRecording) << c.name;
        if (c.fullDisk) {
            FileSizeLimit fullDisk(8192);
            Record(200000);
            ASSERT_TRUE(ProcessUntil([&] { return !window->IsRecording; })) << c.name;
        }
        // This second wait covers the missing-folder case, which never enters the block above.
        ASSERT_TRUE(ProcessUntil([&] { return !window->IsRecording; })) << c.name;
        const QString reason = window->LblErrore->Hint();
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione")) << c.name;
        EXPECT_TRUE(reason.contains(c.fullDisk ? QString::fromLocal8Bit(strerror(EFBIG)) : QStringLiteral("No such file or directory")))
            << c.name << ": " << reason.toStdString();

        // The end alarm still fires and disarms, but it keeps the failure's caption and reason
        // instead of showing the interrupted message.
        clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 1));
        window->OraFine->CheckTime();
        EXPECT_FALSE(window->OraFine->Active()) << c.name;
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione")) << c.name;
        EXPECT_EQ(window->LblErrore->Hint(), reason) << c.name;
        window->close();
        // Waits for the window to be deleted, so the next case starts without it.
        ASSERT_TRUE(ProcessUntil([&] { return window.isNull(); })) << c.name;
    }
}

TEST_F(RecordingTest, APresetThatCannotBeWrittenIsReportedAndNotListed)
{
    auto window = ShowRecorder();
    const QString presets = GetUserSubDir(QStringLiteral("Presets"));
    window->EditFileDestinazione->setText(QStringLiteral("/music/radio.wav"));
    dialogs->answers = {QStringLiteral("Radio")};
    QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
    // A first good save gives the bytes that every refusal below must leave unchanged.
    const QByteArray radio = ReadFile(presets + QStringLiteral("Radio.rcf"));
    ASSERT_FALSE(radio.isEmpty());
    ASSERT_TRUE(boxes->boxes.isEmpty());

    // Each refusal or failure: a box naming the preset and the reason; what was on disk stays.
    const auto expectRefused = [&](const QString& name, const QString& reason) {
        ASSERT_EQ(boxes->boxes.size(), 1) << name.toStdString();
        EXPECT_TRUE(boxes->boxes[0].text.startsWith(QStringLiteral("La combinazione \"%1\" non è stata salvata: ").arg(name)))
            << boxes->boxes[0].text.toStdString();
        EXPECT_TRUE(boxes->boxes[0].text.contains(reason)) << boxes->boxes[0].text.toStdString();
        EXPECT_EQ(Items(*window->EditCombinazione), QStringList{QStringLiteral("Radio")}) << name.toStdString();
        EXPECT_EQ(ReadFile(presets + QStringLiteral("Radio.rcf")), radio) << name.toStdString();
        EXPECT_EQ(QDir(presets).entryList(QDir::Files), QStringList{QStringLiteral("Radio.rcf")}) << name.toStdString();
        boxes->boxes.clear();
    };

    // A destination containing a line break is refused with that reason, and Radio.rcf keeps its
    // earlier content.
    window->EditFileDestinazione->setText(QStringLiteral("/music/two\nlines.wav"));
    dialogs->answers = {QStringLiteral("Radio")};
    QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
    expectRefused(QStringLiteral("Radio"), QStringLiteral("line break"));

    window->EditFileDestinazione->setText(QStringLiteral("/music/radio2.wav"));
    dialogs->answers = {QStringLiteral("Radio"), QStringLiteral("Full")};
    {
        // A 16-byte limit makes every preset write fail. Overwriting Radio and creating Full both
        // report the system's reason, and the folder still holds only Radio.rcf.
        FileSizeLimit fullDisk(16);
        QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
        expectRefused(QStringLiteral("Radio"), QString::fromLocal8Bit(strerror(EFBIG)));
        QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
        expectRefused(QStringLiteral("Full"), QString::fromLocal8Bit(strerror(EFBIG)));
    }
    window->close();
}

TEST_F(RecordingTest, APresetThatCannotBeWrittenInAPresetsFolderThatIsAFile)
{
    auto window = ShowRecorder();
    const QString presets = GetUserSubDir(QStringLiteral("Presets"));
    // The Presets folder is replaced by an empty file of the same name. cleanPath drops the
    // trailing separator, so QFile creates that file rather than a path inside the folder.
    ASSERT_TRUE(QDir(presets).removeRecursively());
    ASSERT_TRUE(QFile(QDir::cleanPath(presets)).open(QIODevice::WriteOnly));
    dialogs->answers = {QStringLiteral("Radio")};
    QTest::mouseClick(window->BtnCombinazione, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith(QStringLiteral("La combinazione \"Radio\" non è stata salvata: ")))
        << boxes->boxes[0].text.toStdString();
    // The failed save lists nothing.
    EXPECT_TRUE(Items(*window->EditCombinazione).isEmpty());
    window->close();
}

TEST_F(RecordingTest, TimeSeparatorOfEachLocaleGivesATimeTheTimerTakes)
{
    // Each locale and the separator its short time format uses.
    struct LocaleCase {
        const char* name;
        QChar separator;
    };
    const LocaleCase cases[] = {{"it_IT", u':'}, {"en_US", u':'}, {"fi_FI", u'.'},
                                {"da_DK", u'.'}, {"fr_CA", u':'}, {"ko_KR", u':'}};
    // The default locale is restored after the loop; only EXPECT checks run inside it, so the
    // restore is reached even when one fails.
    const QLocale previous;
    for (const LocaleCase& c : cases) {
        const QLocale locale(QString::fromLatin1(c.name));
        // The separator found for the locale must match; the short format is printed on failure.
        EXPECT_EQ(TimeSeparator(locale), c.separator) << c.name << " " << locale.timeFormat(QLocale::ShortFormat).toStdString();
        QLocale::setDefault(locale);
        auto window = ShowRecorder();
        window->EditOraInizio->setFocus();
        window->EditOraInizio->setCursorPosition(0);
        // Typing four digits from the start of the edit inserts the locale's separator, e.g. 2330
        // becomes 23.30 under fi_FI, and the parser must read that form back as 23:30.
        QTest::keyClicks(window->EditOraInizio, QStringLiteral("2330"));
        EXPECT_EQ(window->EditOraInizio->text(), QStringLiteral("23") + c.separator + QStringLiteral("30")) << c.name;
        EXPECT_EQ(ParseTimeOfDay(window->EditOraInizio->text()), QTime(23, 30)) << c.name;
        window->close();
    }
    QLocale::setDefault(previous);
}

TEST_F(RecordingTest, SameDestinationIsRefusedWhileAnotherWindowWritesIt)
{
    const QByteArray older("an older take");
    temp.Write("take.wav", older);
    ASSERT_TRUE(QDir(temp.Path()).mkdir(QStringLiteral("sub")));
    auto a = ShowRecorder();
    auto b = ShowRecorder();
    // B's timer is agreed to replace the file while nobody writes it.
    boxes->answers = {mrYes, mrYes, mrYes};
    ArmAtThreeFor(*b, clock, Take());
    ASSERT_TRUE(b->OraInizio->Active());

    // B asks about replacing the file under another of its names; meanwhile A starts writing it.
    b->EditFileDestinazione->setText(temp.File("sub/../take.wav"));
    a->EditFileDestinazione->setText(Take());
    bool aClicked = false;
    // The hook clicks A only on the first box, B's question; std::exchange keeps A's own question
    // from clicking again.
    boxes->onShow = [&](const RecordedBox&) {
        if (!std::exchange(aClicked, true))
            QTest::mouseClick(a->ButtonRec, Qt::LeftButton);
    };
    QTest::mouseClick(b->ButtonRec, Qt::LeftButton);
    boxes->onShow = {};
    ASSERT_TRUE(a->IsRecording);
    EXPECT_FALSE(b->IsRecording);
    const QString inUse = QStringLiteral("Il file %1 è in registrazione in un'altra finestra del registratore.");
    // The boxes are B's arming question, B's record question, A's question, and then B's refusal
    // naming the path as typed.
    ASSERT_EQ(boxes->boxes.size(), 4);
    EXPECT_EQ(boxes->boxes[3].caption, QStringLiteral("File di destinazione in uso"));
    EXPECT_EQ(boxes->boxes[3].text, inUse.arg(temp.File("sub/../take.wav")));
    // Only A opened the device.
    EXPECT_EQ(device->opens, 1);

    // Asked again, B refuses at once, before any question.
    boxes->boxes.clear();
    b->EditFileDestinazione->setText(Take());
    // With A writing the file, B refuses before asking whether to replace it.
    QTest::mouseClick(b->ButtonRec, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, inUse.arg(Take()));
    EXPECT_FALSE(b->IsRecording);
    ASSERT_EQ(Record(20000), 20000);

    // B's timed start into the file A writes takes a free name.
    const QString free = temp.File("take (2).wav");
    clock->now = QDateTime(QDate(2026, 3, 11), QTime(15, 0));
    b->OraInizio->CheckTime();
    ASSERT_TRUE(b->IsRecording);
    EXPECT_EQ(b->LblErrore->Caption(), QStringLiteral("Il file esisteva: registrazione in %1").arg(free));
    ASSERT_EQ(Record(8000), 8000);
    b->StopRecording();
    a->StopRecording();
    ASSERT_TRUE(ProcessUntil([&] { return !a->AudioRecorder->Active() && !b->AudioRecorder->Active(); }));
    const WaveFileInfo info = ReadWaveFileInfo(Take());
    ASSERT_TRUE(info.valid);
    EXPECT_GE(info.dataSize, 20000);
    // A's file holds the fake audio over its full length, and B's holds at least the 8000 bytes of
    // its own take.
    EXPECT_EQ(ReadFile(Take()).mid(info.dataOffset, info.dataSize), FakeRecording(info.dataSize));
    EXPECT_GE(ReadWaveFileInfo(free).dataSize, 8000);
    a->close();
    b->close();
}

TEST_F(RecordingTest, ASecondWindowSpeaksTheProgramsLanguageAndOpensOffTheFirst)
{
    // A language file giving English captions for three controls of the recorder form.
    temp.Write("Pollwick/Langs/English.lng", "FormRecording.GroupSorgente.Caption=Audio source\r\n"
                                             "FormRecording.CbMute.Caption=Mute\r\n"
                                             "FormRecording.LabelInizio.Caption=Start\r\n");
    const QString language = CurrentLanguage();
    SetCurrentLanguage(QStringLiteral("English"));
    // The place the user left the window at.
    {
        auto placed = ShowRecorder();
        // Moving and then closing the window stores the placement the next window opens at.
        placed->move(200, 150);
        placed->close();
        ASSERT_TRUE(ProcessUntil([&] { return placed.isNull(); }));
    }
    auto first = ShowRecorder();
    auto second = ShowRecorder();
    // The language is put back once both windows exist, and they keep the English captions they
    // opened with.
    SetCurrentLanguage(language);
    // The second instance gets a suffixed name, yet both windows share the FormRecording section,
    // so placement is stored once for the form.
    EXPECT_EQ(second->Name(), QStringLiteral("FormRecording_1"));
    for (TFormRecording* window : {first.data(), second.data()}) {
        EXPECT_EQ(window->GroupSorgente->Caption(), QStringLiteral("Audio source")) << window->Name().toStdString();
        EXPECT_EQ(window->CbMute->Caption(), QStringLiteral("Mute")) << window->Name().toStdString();
        EXPECT_EQ(window->LabelInizio->Caption(), QStringLiteral("Start")) << window->Name().toStdString();
        EXPECT_EQ(window->FormPlacement->IniSection(), QStringLiteral("FormRecording")) << window->Name().toStdString();
    }
    EXPECT_EQ(first->geometry().topLeft(), QPoint(200, 150));
    // The second window opens away from the first but stays inside its screen's available area.
    EXPECT_NE(second->geometry().topLeft(), first->geometry().topLeft());
    EXPECT_TRUE(second->screen()->availableGeometry().contains(second->geometry()))
        << second->geometry().x() << "," << second->geometry().y();
    EXPECT_TRUE(boxes->boxes.isEmpty());
    first->close();
    second->close();
}

TEST(RecorderPresetFile, AMovedFileReadsTheDefaults)
{
    TempFolder temp;
    TRecorderPreset preset;
    preset.Canali = QStringLiteral("Mono");
    preset.FileDestinazione = QStringLiteral("x.wav");
    const QString path = temp.File("Radio.rcf");
    // The preset is written with its path as the section name, so it reads back from the same
    // path.
    WriteRecorderPreset(path, preset);
    EXPECT_EQ(ReadRecorderPreset(path).Canali, QStringLiteral("Mono"));
    EXPECT_EQ(ReadRecorderPreset(path).FileDestinazione, QStringLiteral("x.wav"));
    const QString moved = temp.File("Moved.rcf");
    // A copy under another name finds no section of its own and reads the defaults: stereo, 16,
    // 44100 and no file.
    ASSERT_TRUE(QFile::copy(path, moved));
    const TRecorderPreset stored = ReadRecorderPreset(moved);
    EXPECT_EQ(stored.Canali, QStringLiteral("Stereo"));
    EXPECT_EQ(stored.Bits, QStringLiteral("16"));
    EXPECT_EQ(stored.Frequenza, QStringLiteral("44100"));
    EXPECT_EQ(stored.FileDestinazione, QString());
}

} // namespace
