// The main window's road of a rip: scan, track list and tags, name templates, the file list,
// and runs to WAV files from an image drive, with their log, cancel and close.

#include "RipperTest.h"
#include "RipperTestDiscs.h"

#include "Support/core/Configurazione.h"
#include "ripper/ListaFiles.h"
#include "ripper/TrackList.h"
#include "cdengine/CDEvents.h"
#include "cdengine/LameCoder.h"
#include "cdengine/WavThread.h"
#include "support/CdImageMaker.h"
#include "support/WaitFor.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// Bytes in one raw CD audio sector: 588 stereo samples of 16 bits.
constexpr int kSector = 2352;
// At 75 sectors a second, one track holds 750 × 2352 = 1,764,000 bytes of audio.
constexpr int kTrackSectors = 750; // ten seconds

// Lists every file under folder, hidden ones too, as paths relative to it and sorted. The
// comparison then does not depend on the order the directory is read in, and a leftover hidden
// file still shows.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The rip fixture adds a disc, scans, checks tracks and drives a run through its dialogs; its
// fields keep what the file list showed.
class VantrelRipTest : public RipperTest {
protected:
    // Three ten-second tracks in a BIN/CUE image, the window's only drive.
    void AddImageDrive()
    {
        QDir().mkpath(temp.File("image"));
        // Three audio tracks of 750 sectors each, so they start at sectors 0, 750 and 1500.
        m_image = WriteCdImage(temp.File("image"), {{kTrackSectors}, {kTrackSectors}, {kTrackSectors}});
        cd->AddImage(m_image.cueFile);
    }

    // The same disc on a fake drive whose reads take a while and can act mid-run.
    std::shared_ptr<FakeDriveState> AddSlowDrive()
    {
        // The same layout as the image: starts at 0, 750 and 1500, with the lead-out at 2250.
        auto state = cd->AddDrive(QStringLiteral("/dev/sr0"),
                                  FakeDisc{1, {0, kTrackSectors, 2 * kTrackSectors}, {}, 3 * kTrackSectors});
        // Four milliseconds per read keep the run going long enough for a queued action to arrive
        // while it is still reading.
        state->readDelayMs = 4;
        return state;
    }

    // Runs action once on the GUI thread when the worker first reads at or past sector lsn.
    static void OnceAtSector(FakeDriveState& state, TFormVantrel& window, int lsn, std::function<void()> action)
    {
        // The drive calls a copy of onRead: the flag is shared by every copy.
        state.onRead = [done = std::make_shared<std::atomic<bool>>(false), lsn, &window, action](int read) {
            // onRead runs on the worker's thread. exchange returns the old flag, so only the first
            // read at or past lsn sets it and queues action. The queued call then runs the action
            // on the window's thread, the GUI thread.
            if (read >= lsn && !done->exchange(true))
                QMetaObject::invokeMethod(&window, action, Qt::QueuedConnection);
        };
    }

    std::unique_ptr<TFormVantrel> ScannedWindow()
    {
        auto window = ShowWindow();
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand for the window to act on the pick.
        window->EditFormato->setCurrentIndex(2); // "Wav (CD->Wav)", as the user picks it
        emit window->EditFormato->activated(2);
        window->BtnScanCD->click();
        return window;
    }

    void Check(TFormVantrel& window, std::initializer_list<int> tracks)
    {
        // Track numbers count from 1 and list rows from 0.
        for (const int track : tracks)
            window.CheckListTracce->topLevelItem(track - 1)->setCheckState(0, Qt::Checked);
    }

    // Starts the run as the user does: "Start", the folder dialog, the file list confirmed.
    void StartRun(TFormVantrel& window)
    {
        // The answer for the folder dialog is queued first. BtnRipCD->click() blocks in the file
        // list's modal loop. The zero-delay timer fires inside that loop, records the entries and
        // their checks, then confirms.
        dialogs->answers.push_back(Target());
        QTimer::singleShot(0, [this] {
            ASSERT_TRUE(FormListaFiles);
            m_listed = FormListaFiles->CheckListFiles->Items().ToStringList();
            for (int i = 0; i < m_listed.size(); ++i)
                m_listedChecks.push_back(FormListaFiles->CheckListFiles->Checked(i));
            FormListaFiles->BtnConferma->click();
        });
        window.BtnRipCD->click();
    }

    // Double-clicks the file list's entry of row as a user does: the first click selects it.
    static void DoubleClickEntry(int row)
    {
        QListWidget* list = FormListaFiles->CheckListFiles;
        // The centre of the row's rectangle in viewport coordinates, where the list receives its
        // mouse events.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    void WaitForTheRunToEnd(TFormVantrel& window)
    {
        // Polls until the window leaves its processing state; a run that never ends fails the
        // expectation with this message.
        EXPECT_TRUE(WaitFor([&] { return !window.Processing(); })) << "the run did not end";
    }

    // The destination folder for runs; nothing creates it before a run starts.
    QString Target() const { return temp.File("music"); }
    // The default templates before a lookup: the folder keeps its tokens.
    QString TrackFile(int track) const
    {
        // The path is relative to Target(). The file on disk ends in lower-case .wav, while the
        // file list shows .WAV.
        return QStringLiteral("[CdArtist] - [CdTitle]/%1. Track %1.wav").arg(track);
    }
    QByteArray TrackAudio(int track) const
    {
        // Track n's audio starts (n − 1) × 750 × 2352 bytes into the disc: for track 3, the offset
        // is 3,528,000 and the length 1,764,000.
        return PositionalAudio(qint64(track - 1) * kTrackSectors * kSector, qint64(kTrackSectors) * kSector);
    }

    CdImage m_image;
    // The entries of the file list as it opened, and beside them each entry's check state, both
    // filled by StartRun.
    QStringList m_listed;
    std::vector<bool> m_listedChecks;
};

TEST_F(VantrelRipTest, ScanShowsTheTracksAndTheDiscIdentifier)
{
    AddImageDrive();
    const auto window = ScannedWindow();

    // Starts at 150, 900 and 1650 frames, 32 seconds to the lead-out; digit sums 2 + 3 + 4.
    EXPECT_EQ(window->QueryText(), QStringLiteral("09001E03 3 150 900 1650 32"));
    ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* item = window->CheckListTracce->topLevelItem(i);
        EXPECT_EQ(item->text(0), QString::number(i + 1));
        EXPECT_EQ(item->text(1), QStringLiteral("Track %1").arg(i + 1));
        // Ten seconds each, shown as minutes and seconds.
        EXPECT_EQ(item->text(2), QStringLiteral("00:10"));
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    }
    // Track 1's tags as name=value lines, holding only those the scan filled.
    EXPECT_EQ(window->Tracks().ValueLines(0),
              QStringList({"TRACKNUMBER=1", "TRACKTITLE=Track 1", "TRACKLENGTH=00:10"}));
    // The five lines of a scan, which the run tests skip with mid(5).
    EXPECT_EQ(LogTexts(*window), QStringList({"APP_MSG OK: No processing", "APP_MSG WT: Initialising the CD reading",
                                              "APP_MSG WT: CD identified with id '09001E03 3 150 900 1650 32'",
                                              "APP_MSG WT: Reading the tracks", "APP_MSG OK: Tracks read"}));
}

TEST_F(VantrelRipTest, ScanOfTheThreeTrackExample)
{
    cd->AddDrive(QStringLiteral("/dev/sr0"), ThreeTrackDisc());
    const auto window = ScannedWindow();
    EXPECT_EQ(window->QueryText(), QStringLiteral("1202EC03 3 150 18785 40500 750"));
    const QStringList lengths = {window->CheckListTracce->topLevelItem(0)->text(2),
                                 window->CheckListTracce->topLevelItem(1)->text(2),
                                 window->CheckListTracce->topLevelItem(2)->text(2)};
    // Lengths are rounded to the nearest second: (18785 − 150) / 75 = 248.47 s shows 04:08, and
    // (40500 − 18785) / 75 = 289.53 s shows 04:50.
    EXPECT_EQ(lengths, QStringList({"04:08", "04:50", "03:30"}));
}

TEST_F(VantrelRipTest, AFailedScanKeepsTheListAndWithoutADriveNothingStarts)
{
    const auto state = cd->AddDrive(QStringLiteral("/dev/sr0"), ThreeTrackDisc());
    const auto window = ScannedWindow();
    // Takes the disc out after a scan, so the next scan fails while the list and identifier from
    // the first one stay.
    state->hasDisc = false;
    window->BtnScanCD->click();
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("No CD detected. Is there a CD in the drive?"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(LogTexts(*window).last(), QStringLiteral("APP_MSG KO: CD reading failed"));
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 3);
    EXPECT_EQ(window->QueryText(), QStringLiteral("1202EC03 3 150 18785 40500 750"));

    // With no drive listed, the scan and the start each open one box, two more after the first,
    // and the start never reaches the folder dialog.
    window->EditDrives->Items().Clear();
    window->BtnScanCD->click();
    window->BtnRipCD->click();
    EXPECT_EQ(boxes->boxes.size(), 3);
    EXPECT_FALSE(window->Processing());
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

TEST_F(VantrelRipTest, AMissingImageFileIsReportedOnceWithItsName)
{
    AddImageDrive();
    QFile::remove(m_image.binFile);
    // Nothing about the image reaches the program's messages (stderr).
    QStringList warnings;
    // qInstallMessageHandler needs a plain function, so the lambda captures nothing and reaches
    // the list through this static pointer.
    static QStringList* caught = nullptr;
    caught = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        *caught << text;
    });
    const auto window = ShowWindow();
    // The width is taken before the scan, to see that the failure's long status text does not
    // widen the window.
    const int width = window->minimumSizeHint().width();
    window->BtnScanCD->click();
    // Three polls of the drives after the failed scan; the box and the log line about the image
    // must still appear only once.
    for (int poll = 0; poll < 3; ++poll)
        window->CdEvents->PollDrives();
    // The previous handler comes back before events are processed, so only messages from the scan
    // and the polls are caught.
    qInstallMessageHandler(previous);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->minimumSizeHint().width(), width) << "the long status widens the window";

    const QString reason = QStringLiteral("The disc image \"%1\" cannot be used: the file \"%2\" (line 1) cannot be opened: "
                                          "No such file or directory")
                               .arg(m_image.cueFile, m_image.binFile);
    ASSERT_EQ(boxes->boxes.size(), 1);
    // The box joins the usual no-disc message and the reason with a blank line.
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("No CD detected. Is there a CD in the drive?\n\n") + reason);
    // Only one log line names the image file, and it is the failure line with the reason.
    EXPECT_EQ(LogTexts(*window).filter(QStringLiteral("disc.bin")),
              QStringList{QStringLiteral("APP_MSG KO: CD reading failed: ") + reason});
    EXPECT_TRUE(warnings.filter(QStringLiteral("disc.")).isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(VantrelRipTest, CheckMarkCommands)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    // The button toggles: the first click checks all tracks, the second clears them all.
    window->BtnCheckAll->click();
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, true}));
    window->BtnCheckAll->click();
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({false, false, false}));
    Check(*window, {2});
    // Inverting {2} gives {1, 3}; select all then checks every track, whatever its state was.
    window->PopInvertiSelezione->trigger();
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, false, true}));
    window->PopSelezionaTutto->trigger();
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, true}));
}

TEST_F(VantrelRipTest, TagEditsChangeOnlyTheSelectedTrack)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    // The tags panel stays off until a track is current.
    EXPECT_FALSE(window->PnlBordoTags->isEnabled());

    // Making track 3 current turns the panel on and shows that track's tags.
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(2));
    EXPECT_TRUE(window->PnlBordoTags->isEnabled());
    EXPECT_EQ(window->TagTitolo->text(), QStringLiteral("Track 3"));
    window->TagAlbum->setText(QStringLiteral("Album"));
    window->TagTitolo->setText(QStringLiteral("Renamed"));
    EXPECT_EQ(window->Tracks().Value(2, "CDTITLE"), QStringLiteral("Album"));
    EXPECT_EQ(window->Tracks().Value(2, "TRACKTITLE"), QStringLiteral("Renamed"));
    // Track 2 never got the key, so Value returns an empty string.
    EXPECT_EQ(window->Tracks().Value(1, "CDTITLE"), QString());
    // The list keeps its title.
    EXPECT_EQ(window->CheckListTracce->topLevelItem(2)->text(1), QStringLiteral("Track 3"));

    window->TagAlbum->clear();
    // Clearing a field removes its key from the track's list rather than storing an empty value.
    EXPECT_EQ(window->Tracks().ValueList(2)->IndexOfName("CDTITLE"), -1);

    // Showing another track is no edit of it.
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(0));
    EXPECT_EQ(window->TagTitolo->text(), QStringLiteral("Track 1"));
    EXPECT_EQ(window->Tracks().ValueLines(0), QStringList({"TRACKNUMBER=1", "TRACKTITLE=Track 1", "TRACKLENGTH=00:10"}));
    window->CheckListTracce->clearSelection();
    EXPECT_FALSE(window->PnlBordoTags->isEnabled());
    // With no track selected, the panel goes off and its fields are emptied.
    EXPECT_TRUE(window->TagTitolo->text().isEmpty());
}

TEST_F(VantrelRipTest, TemplateMenusAppendTheirVariable)
{
    const auto window = ShowWindow();
    // Both template buttons show their caption and are wide enough for it.
    for (TFlatButton* button : {window->BtnTagsNomeFile, window->BtnTagsNomeDirectory}) {
        EXPECT_EQ(button->Caption(), "...");
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(button->contentsRect().width(), button->fontMetrics().horizontalAdvance("..."));
    }
    ASSERT_EQ(window->PopupTagsNomeFile->Items()->Count(), 6);
    ASSERT_EQ(window->PopupTagsNomeDirectory->Items()->Count(), 6);
    // [CdYear] is the last of the six entries.
    EXPECT_EQ(window->PopupTagsNomeFile->Items()->Items(5)->Caption(), QStringLiteral("[CdYear]"));
    window->EditFormatoFolder->SetText(QStringLiteral("[CdArtist]\\"));
    // Item 3 appends its variable, here [CdTitle], after the text already in the field.
    window->PopupTagsNomeDirectory->Items()->Items(3)->trigger();
    EXPECT_EQ(window->EditFormatoFolder->Text(), QStringLiteral("[CdArtist]\\[CdTitle]"));
    // The file template keeps its default.
    EXPECT_EQ(window->EditFormatoFile->Text(), QStringLiteral("[TrackNumber]. [TrackTitle]"));
}

TEST_F(VantrelRipTest, RipOfTracksOneAndThreeWritesTwoWavFilesNamedByTheDefaultTemplates)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {1, 3});
    StartRun(*window);
    // The run is under way once the file list is confirmed and the click returns.
    EXPECT_TRUE(window->Processing());
    WaitForTheRunToEnd(*window);

    EXPECT_EQ(window->EditDirectory->text(), Target());
    // Each track has an entry; an unchecked track shows a fixed placeholder and is listed
    // unchecked.
    EXPECT_EQ(m_listed, QStringList({Target() + "/[CdArtist] - [CdTitle]/1. Track 1.WAV", "XXX - Not selected",
                                     Target() + "/[CdArtist] - [CdTitle]/3. Track 3.WAV"}));
    EXPECT_EQ(m_listedChecks, std::vector<bool>({true, false, true}));
    ASSERT_EQ(FilesBelow(Target()), QStringList({TrackFile(1), TrackFile(3)}));
    for (const int track : {1, 3}) {
        const QByteArray wav = ReadFile(Target() + QLatin1Char('/') + TrackFile(track));
        // The comparison starts past the header: the file's audio must equal the track's bytes
        // from the image.
        ASSERT_GT(wav.size(), WavHeaderSize);
        EXPECT_TRUE(wav.mid(WavHeaderSize) == TrackAudio(track)) << "track " << track;
    }
    // Only the checked tracks are extracted, and in order.
    EXPECT_EQ(LogTexts(*window).mid(5),
              QStringList({"APP_MSG WT: Initialising", "APP_MSG WT: Extracting track 1", "APP_MSG OK: Track 1 extracted",
                           "APP_MSG WT: Extracting track 3", "APP_MSG OK: Track 3 extracted"}));
    // Controls come back as they were: what the options keep off stays off.
    EXPECT_TRUE(window->BtnScanCD->isEnabled());
    EXPECT_TRUE(window->EditFormato->isEnabled());
    EXPECT_FALSE(window->EditBitRateMassimo->isEnabled());
    EXPECT_FALSE(window->ChkDeleteWav->isEnabled());
    EXPECT_TRUE(window->BtnSilentRip->isEnabled());
    // The bar returns to 0 once the run ends.
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(VantrelRipTest, WithOverlapCorrectionOnlyALateDriveShowsCorrections)
{
    const auto state = AddSlowDrive();
    // Reads come at full speed; only the jitter changes between the two runs below.
    state->readDelayMs = 0;
    const auto window = ScannedWindow();
    // Turns the correction on in the user settings; ReadSettings makes the window take it up
    // before the run.
    GetUserConfig()->WriteBool(QStringLiteral("CdDriver"), QStringLiteral("AbilitaCorrezione"), true);
    ReadSettings(*window);
    Check(*window, {1});
    // Runs track 1 with the given jitter and returns only the log lines of that run.
    const auto ripTrackOne = [&](int jitterSamples) {
        state->jitterSamples = jitterSamples;
        // The log's line count before the run, so that only this run's lines are returned.
        const int logged = window->Log()->Count();
        StartRun(*window);
        WaitForTheRunToEnd(*window);
        return LogTexts(*window).mid(logged);
    };

    // Exact reads drop the overlap and correct nothing: no failure shows.
    const QStringList exact = ripTrackOne(0);
    EXPECT_TRUE(exact.filter(QStringLiteral("APP_MSG KO:")).isEmpty()) << exact.join(u'\n').toStdString();
    EXPECT_EQ(exact.last(), QStringLiteral("APP_MSG OK: Track 1 extracted"));
    // After a run with no correction, the green light is on and the red one off.
    EXPECT_TRUE(window->LedGreen->isVisible());
    EXPECT_FALSE(window->LedRed->isVisible());

    // Every block after the first comes late; the count is in the language's own words.
    const int reads = int(state->reads.size());
    const QStringList late = ripTrackOne(37);
    const int lateReads = int(state->reads.size()) - reads;
    EXPECT_EQ(late.filter(QStringLiteral("APP_MSG KO:")),
              QStringList({QStringLiteral("APP_MSG KO: Corrections: %1").arg(lateReads - 1)}));
    // Despite the jitter, the file's audio matches the exact track.
    EXPECT_TRUE(ReadFile(Target() + QLatin1Char('/') + TrackFile(1)).mid(WavHeaderSize) == TrackAudio(1));
}

TEST_F(VantrelRipTest, CancellingTheFileListStartsNoRunAndCreatesNothing)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {2});
    window->EditDirectory->setText(Target());
    // Cancels the file list from inside its modal loop.
    QTimer::singleShot(0, [] { FormListaFiles->BtnAnnulla->click(); });
    window->BtnRipCD->click();
    EXPECT_FALSE(window->Processing());
    // The target folder is made only when a run starts, so a cancelled list leaves none.
    EXPECT_FALSE(QFileInfo::exists(Target()));
    // The destination was typed, so no folder dialog was asked.
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

// A destination is a folder named in full: "~" stands for the home folder and blanks around it
// are no part of it; a relative one, which would land under the working folder, is refused at
// Start by name, before anything is listed or made.
TEST_F(VantrelRipTest, TheDestinationIsTakenInFullWithTildeAsTheHomeFolder)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {1});
    const QString working = temp.File("working");
    QDir().mkpath(working);
    // Changes the working folder for the test and restores it on leaving, even when an assertion
    // returns early.
    struct InFolder {
        QString before = QDir::currentPath();
        explicit InFolder(const QString& folder) { QDir::setCurrent(folder); }
        ~InFolder() { QDir::setCurrent(before); }
    } inWorking(working);

    // A bare relative name, a relative name with a leading blank, and a tilde followed by a name,
    // which is not taken as the home folder.
    for (const char* typed : {"Music", " ./Music", "~other/Music"}) {
        SCOPED_TRACE(typed);
        boxes->boxes.clear();
        window->EditDirectory->setText(QString::fromUtf8(typed));
        bool listed = false;
        // The timer cancels a list if one opens, and listed records that it did.
        QTimer::singleShot(0, [&] {
            if (FormListaFiles) {
                listed = true;
                FormListaFiles->BtnAnnulla->click();
            }
        });
        window->BtnRipCD->click();
        // Lets the zero-delay timer fire now when no list opened, so it cannot cancel the list of
        // a later start.
        QCoreApplication::processEvents();
        EXPECT_FALSE(listed);
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The destination \"%1\" is not a full path (one starting with / or ~)")
                                            .arg(QString::fromUtf8(typed).trimmed()));
        EXPECT_FALSE(window->Processing());
        EXPECT_TRUE(window->LedRed->isVisible());
    }
    EXPECT_TRUE(dialogs->asked.isEmpty());
    // Nothing was made under the working folder.
    EXPECT_TRUE(QDir(working).isEmpty());

    const QString music = QDir::homePath() + QStringLiteral("/Music");
    // The blanks around a leading ~/ are dropped, and ~ becomes the home folder.
    window->EditDirectory->setText(QStringLiteral("  ~/Music  "));
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(FormListaFiles);
        m_listed = FormListaFiles->CheckListFiles->Items().ToStringList();
        FormListaFiles->BtnConferma->click();
    });
    window->BtnRipCD->click();
    WaitForTheRunToEnd(*window);

    // The listed entry starts with the home folder in full.
    EXPECT_EQ(m_listed.value(0).toStdString(), (music + QStringLiteral("/[CdArtist] - [CdTitle]/1. Track 1.WAV")).toStdString());
    EXPECT_TRUE(ReadFile(music + u'/' + TrackFile(1)).mid(WavHeaderSize) == TrackAudio(1));
    EXPECT_TRUE(QDir(working).isEmpty());
    // The one box is the refusal left from the loop's last case; this run adds none.
    EXPECT_EQ(boxes->boxes.size(), 1);
}

// The same target for several tracks would leave only the last: the start is refused before
// anything is written, naming the tracks, from the file list as without it.
TEST_F(VantrelRipTest, TargetsThatCoincideAreRefusedNamingTheTracks)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    window->BtnCheckAll->click();
    window->EditDirectory->setText(Target());
    // A file template with no variable gives all three tracks one target.
    window->EditFormatoFile->SetText(QStringLiteral("Same"));
    const QString same = Target() + QStringLiteral("/[CdArtist] - [CdTitle]/Same.WAV");
    const QString refusal = QStringLiteral("Tracks 1, 2, 3 have the same target file: ") + same;
    // Filled inside the list's modal loop and checked after the start returns.
    QString notice;
    bool noticeShown = false;
    bool listStayedOpen = false;
    // Confirming the list with coinciding targets shows the refusal on the list and keeps it open;
    // the test then cancels it.
    QTimer::singleShot(0, [&] {
        notice = FormListaFiles->LblAvvisi->Caption();
        noticeShown = FormListaFiles->LblAvvisi->isVisible();
        QTest::mouseClick(FormListaFiles->BtnConferma, Qt::LeftButton);
        // FormListaFiles is tested before use, since the confirm click could have closed the list.
        listStayedOpen = FormListaFiles && FormListaFiles->isVisible();
        FormListaFiles->BtnAnnulla->click();
    });
    window->BtnRipCD->click();
    EXPECT_EQ(notice, refusal);
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(listStayedOpen);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, refusal);
    EXPECT_FALSE(window->Processing());

    // Without the list: titles that repeat under "[TrackTitle]".
    GetUserConfig()->WriteBool(QStringLiteral("RipAndEncode"), QStringLiteral("ConfermaListaFile"), false);
    ReadSettings(*window);
    window->EditFormatoFile->SetText(QStringLiteral("[TrackTitle]"));
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(2));
    // Track 3 takes track 1's title, so [TrackTitle] gives both the same file name; track 2's
    // title differs.
    window->TagTitolo->setText(QStringLiteral("Track 1"));
    window->BtnRipCD->click();
    const QString repeated = QStringLiteral("Tracks 1, 3 have the same target file: ") + Target()
        + QStringLiteral("/[CdArtist] - [CdTitle]/Track 1.WAV");
    // The second box is this refusal, which is also written to the log.
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(boxes->boxes[1].text, repeated);
    EXPECT_EQ(LogTexts(*window).last(), QStringLiteral("APP_MSG KO: ") + repeated);
    EXPECT_TRUE(window->LedRed->isVisible());
    EXPECT_FALSE(window->Processing());
    // Neither refusal made the target folder.
    EXPECT_FALSE(QFileInfo::exists(Target()));
}

TEST_F(VantrelRipTest, AnExistingTargetIsMarkedAndReplacedOnlyOnceConfirmed)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {1, 2});
    window->EditDirectory->setText(Target());
    QDir().mkpath(Target() + QStringLiteral("/[CdArtist] - [CdTitle]"));
    // An earlier file sits at track 1's target; track 2's target does not exist.
    const QString earlier = temp.Write(QStringLiteral("music/") + TrackFile(1), "an earlier rip");
    struct Seen {
        // markedSecond starts true, so a callback that never ran fails the check that it is false.
        bool markedFirst = false, markedSecond = true, noticeShown = false, openAfterNo = false;
        QString notice;
    };
    const auto start = [&](int answer) {
        // Queues the answer to the replace question that the confirm click asks.
        boxes->answers.push_back(answer);
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            // An existing target's entry carries an icon, while a new one has none.
            seen.markedFirst = !FormListaFiles->CheckListFiles->item(0)->icon().isNull();
            seen.markedSecond = !FormListaFiles->CheckListFiles->item(1)->icon().isNull();
            seen.notice = FormListaFiles->LblAvvisi->Caption();
            seen.noticeShown = FormListaFiles->LblAvvisi->isVisible();
            QTest::mouseClick(FormListaFiles->BtnConferma, Qt::LeftButton);
            seen.openAfterNo = FormListaFiles && FormListaFiles->isVisible();
            if (seen.openAfterNo)
                FormListaFiles->BtnAnnulla->click();
        });
        window->BtnRipCD->click();
        return seen;
    };

    // "No" keeps the list open; cancelled, nothing is written.
    const Seen declined = start(mrNo);
    EXPECT_TRUE(declined.markedFirst);
    EXPECT_FALSE(declined.markedSecond);
    EXPECT_TRUE(declined.noticeShown);
    EXPECT_EQ(declined.notice, QStringLiteral("The files of tracks 1 exist already"));
    EXPECT_TRUE(declined.openAfterNo);
    EXPECT_FALSE(window->Processing());
    EXPECT_EQ(ReadFile(earlier), "an earlier rip");

    // Answered Yes, the list closes and the run replaces the file.
    const Seen confirmed = start(mrYes);
    EXPECT_FALSE(confirmed.openAfterNo);
    WaitForTheRunToEnd(*window);
    ASSERT_EQ(boxes->boxes.size(), 2);
    // The second box asks the same question the first start asked.
    EXPECT_EQ(boxes->boxes[1].text, QStringLiteral("The files of tracks 1 exist already. Replace them?"));
    EXPECT_TRUE(ReadFile(earlier).mid(WavHeaderSize) == TrackAudio(1));
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1), TrackFile(2)}));
}

TEST_F(VantrelRipTest, WithoutTheFileListExistingFilesAreReplacedOnlyAfterAYes)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    GetUserConfig()->WriteBool(QStringLiteral("RipAndEncode"), QStringLiteral("ConfermaListaFile"), false);
    ReadSettings(*window);
    Check(*window, {2});
    window->EditDirectory->setText(Target());
    QDir().mkpath(Target() + QStringLiteral("/[CdArtist] - [CdTitle]"));
    const QString earlier = temp.Write(QStringLiteral("music/") + TrackFile(2), "an earlier rip");

    // Without the list, the replace question comes at each start: No stops the first start, and
    // Yes lets the second one run.
    boxes->answers = {mrNo, mrYes};
    window->BtnRipCD->click();
    EXPECT_FALSE(window->Processing());
    EXPECT_EQ(ReadFile(earlier), "an earlier rip");
    window->BtnRipCD->click();
    WaitForTheRunToEnd(*window);
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The files of tracks 2 exist already. Replace them?"));
    EXPECT_TRUE(ReadFile(earlier).mid(WavHeaderSize) == TrackAudio(2));
}

TEST_F(VantrelRipTest, ARunWithNoCheckedTrackEnds)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    StartRun(*window);
    WaitForTheRunToEnd(*window);
    // With every track unchecked, every entry is the placeholder.
    EXPECT_EQ(m_listed, QStringList(3, NotSelectedTarget));
    EXPECT_EQ(LogTexts(*window).mid(5), QStringList({"APP_MSG WT: Initialising", "APP_MSG OK: No processing"}));
    // An empty run still ends green.
    EXPECT_TRUE(window->LedGreen->isVisible());
    EXPECT_TRUE(FilesBelow(Target()).isEmpty());
}

TEST_F(VantrelRipTest, ADataTrackIsNeverCheckedInBulkAndACheckedOneWritesNothing)
{
    QDir().mkpath(temp.File("image"));
    // The third track is a data track.
    m_image = WriteCdImage(temp.File("image"), {{kTrackSectors}, {kTrackSectors}, {kTrackSectors, true}});
    cd->AddImage(m_image.cueFile);
    const auto window = ScannedWindow();
    // The data track is marked in its title.
    EXPECT_EQ(window->CheckListTracce->topLevelItem(2)->text(1), QStringLiteral("Track 3 (data)"));
    window->BtnCheckAll->click();
    // Bulk checks pass over the data track.
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, false}));
    window->PopSelezionaTutto->trigger();
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, false}));

    // Adds the data track to tracks 1 and 2, which are already checked.
    Check(*window, {3});
    StartRun(*window);
    WaitForTheRunToEnd(*window);
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1), TrackFile(2)}));
    const QStringList log = LogTexts(*window);
    EXPECT_TRUE(log.contains(QStringLiteral("APP_MSG KO: Track 3 is a data track")));
    EXPECT_FALSE(log.contains(QStringLiteral("APP_MSG WT: Extracting track 3")));
    // The final status names the track that was not extracted, while the audio tracks are written.
    EXPECT_EQ(log.last(), QStringLiteral("APP_MSG KO: Tracks not extracted: 3"));
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Track 3 is a data track"));
}

TEST_F(VantrelRipTest, ATruncatedImageOpensOneBoxAndItsLastStatusNamesTheFailedTracks)
{
    AddImageDrive();
    // 770 sectors remain: track 2 keeps 20 of its 750 and track 3 keeps none.
    ASSERT_TRUE(QFile(m_image.binFile).resize(qint64(kTrackSectors + 20) * kSector)); // inside track 2
    const auto window = ScannedWindow();
    // The cue sheet tells every length but the last one's, whose end was in the lost part.
    QStringList lengths;
    for (int i = 0; i < window->CheckListTracce->topLevelItemCount(); ++i)
        lengths << window->CheckListTracce->topLevelItem(i)->text(2);
    EXPECT_EQ(lengths, QStringList({"00:10", "00:10", "??:??"}));
    window->BtnCheckAll->click();
    StartRun(*window);
    WaitForTheRunToEnd(*window);

    const QStringList log = LogTexts(*window);
    const QStringList readErrors = log.filter(QStringLiteral("Read error at sector"));
    // Two read errors, matching the two failed tracks.
    ASSERT_EQ(readErrors.size(), 2);
    ASSERT_EQ(boxes->boxes.size(), 1);
    // Only the first error opens a box, and the box's text is that first logged error without its
    // prefix.
    EXPECT_EQ(QStringLiteral("APP_MSG KO: ") + boxes->boxes[0].text, readErrors[0]);
    EXPECT_EQ(log.last(), QStringLiteral("APP_MSG KO: Tracks not extracted: 2, 3"));
    // A failed track leaves no file.
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1)}));
}

TEST_F(VantrelRipTest, TheRunTakesTheTracksOfTheConfirmedFileList)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    // Tracks 1 and 3 are checked when the list opens.
    Check(*window, {1, 3});
    window->EditDirectory->setText(Target());
    TFormVantrel* target = window.get();
    // A mark changed while the list is open is no part of the list the user confirms.
    QTimer::singleShot(0, [target] {
        // Track 3 is still written below, because the run follows the confirmed list.
        target->CheckListTracce->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        FormListaFiles->BtnConferma->click();
    });
    window->BtnRipCD->click();
    WaitForTheRunToEnd(*window);
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1), TrackFile(3)}));
}

TEST_F(VantrelRipTest, ARenamedTargetIsWhereTheRunWrites)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {2});
    window->EditDirectory->setText(Target());
    // The renamed file goes to a folder outside the target.
    const QString renamed = temp.File("elsewhere/song");
    QDir().mkpath(temp.File("elsewhere"));
    // The answer of the save dialog that the double click opens.
    dialogs->answers.push_back(renamed);
    QTimer::singleShot(0, [] {
        // Row 1 is track 2's entry.
        FormListaFiles->CheckListFiles->setCurrentRow(1);
        FormListaFiles->CheckListFiles->OnDblClick(FormListaFiles->CheckListFiles);
        FormListaFiles->BtnConferma->click();
    });
    window->BtnRipCD->click();
    WaitForTheRunToEnd(*window);

    // The double click opened a save dialog with this title and a WAV filter.
    EXPECT_EQ(dialogs->asked.last(), QStringLiteral("Change file name"));
    EXPECT_EQ(dialogs->filters.last(), QStringLiteral("WAV files (*.WAV);;All files (*)"));
    // The list adds the .WAV extension to a name chosen without one; the file on disk has .wav.
    EXPECT_EQ(window->Targets()->Strings(1), renamed + QStringLiteral(".WAV"));
    EXPECT_TRUE(ReadFile(renamed + QStringLiteral(".wav")).mid(WavHeaderSize) == TrackAudio(2));
    // Nothing lands under the original target.
    EXPECT_TRUE(FilesBelow(Target()).isEmpty());
}

// The target folders are made only when the run starts: renaming starts in the entry's folder
// when it is there, else in the deepest folder of its path that is, never in the working folder.
TEST_F(VantrelRipTest, RenamingStartsInTheEntrysFolderOrTheDeepestOneThatExists)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {2});
    // A destination two levels below the temporary folder, none of whose folders exist yet.
    const QString target = temp.File("music/deeper");
    window->EditDirectory->setText(target);
    const QString fileName = QStringLiteral("2. Track 2.WAV");
    const QString album = target + QStringLiteral("/[CdArtist] - [CdTitle]");
    // The cases build on one another: each makes its folder before the next double click, and
    // mkpath of the album folder also makes deeper.
    const struct {
        const char* name;
        QString folderMade; // empty: none
        QString startsIn;
    } cases[] = {
        {"no folder of the path", {}, temp.File("")},
        {"the target folder's parent", temp.File("music"), temp.File("music")},
        {"the entry's own folder", album, album},
    };
    QStringList started;
    QStringList entriesAfter;
    QTimer::singleShot(0, [&] {
        QListWidget* list = FormListaFiles->CheckListFiles;
        for (const auto& c : cases) {
            if (!c.folderMade.isEmpty())
                QDir().mkpath(c.folderMade);
            DoubleClickEntry(1);
            // The start path of the last file dialog; value() gives an empty string if no dialog
            // was opened.
            started << dialogs->fileNames.value(dialogs->fileNames.size() - 1);
            entriesAfter << list->item(1)->text();
        }
        // No answers were queued for these dialogs.
        FormListaFiles->BtnAnnulla->click();
    });
    window->BtnRipCD->click();

    ASSERT_EQ(started.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // cleanPath removes doubled or trailing slashes, so folder forms that differ only in them
        // compare equal.
        EXPECT_EQ(QDir::cleanPath(started[int(i)]), QDir::cleanPath(cases[i].startsIn + u'/' + fileName));
        // Cancelled, the entry keeps its place.
        EXPECT_EQ(entriesAfter[int(i)], album + u'/' + fileName);
    }
}

// Only the name changed, in the folder the dialog started in, the entry stays in its own
// folder, which the run makes; a folder the user went to stands.
TEST_F(VantrelRipTest, ARenameSavedWhereTheDialogStartedKeepsTheEntrysFolder)
{
    AddImageDrive();
    const auto window = ScannedWindow();
    Check(*window, {2});
    const QString target = temp.File("music/deeper");
    window->EditDirectory->setText(target);
    const QString album = target + QStringLiteral("/[CdArtist] - [CdTitle]");
    const struct {
        const char* name;
        QString folderMade; // empty: none
        QString savedAs;
        QString entry;
    } cases[] = {
        {"no folder of the path, saved where it started", {}, temp.File("2 - Secondo"), album + "/2 - Secondo.WAV"},
        {"another folder chosen", temp.File("elsewhere"), temp.File("elsewhere/altro"), temp.File("elsewhere/altro.WAV")},
        {"the target folder's parent, saved where it started", temp.File("music"), temp.File("music/2 - Rinominato.WAV"),
         album + "/2 - Rinominato.WAV"},
    };
    QStringList entries;
    // Makes the case's folder, queues the name to save as, renames entry 1 and records its new
    // text.
    const auto renameEntry = [&](const auto& c) {
        if (!c.folderMade.isEmpty())
            QDir().mkpath(c.folderMade);
        dialogs->answers.push_back(c.savedAs);
        DoubleClickEntry(1);
        entries << FormListaFiles->CheckListFiles->item(1)->text();
    };
    // Each start lists the entries anew from the templates.
    QTimer::singleShot(0, [&] {
        renameEntry(cases[0]);
        renameEntry(cases[1]);
        FormListaFiles->BtnAnnulla->click();
    });
    // Cancelling ends the first start; the third rename happens in a second start, which is
    // confirmed and runs.
    window->BtnRipCD->click();
    QTimer::singleShot(0, [&] {
        renameEntry(cases[2]);
        FormListaFiles->BtnConferma->click();
    });
    window->BtnRipCD->click();
    WaitForTheRunToEnd(*window);

    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(entries[int(i)].toStdString(), cases[i].entry.toStdString()) << cases[i].name;
    // Only the run of the confirmed rename wrote a file, in the album folder that the run made,
    // with a lower-case .wav.
    EXPECT_EQ(FilesBelow(temp.File("music")).join(u'|').toStdString(), "deeper/[CdArtist] - [CdTitle]/2 - Rinominato.wav");
    EXPECT_TRUE(ReadFile(album + QStringLiteral("/2 - Rinominato.wav")).mid(WavHeaderSize) == TrackAudio(2));
    // No box opened for any rename or for the run.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

TEST_F(VantrelRipTest, TheMp3EncoderTakesTheOptionsAndABadNumberFailsTheStart)
{
    AddImageDrive();
    const auto window = ShowWindow();
    // The options are set on the window's fields, and ConfigureLame copies them into the encoder.
    window->EditBitRate->SetText(QStringLiteral("192"));
    window->EditBitRateMassimo->SetText(QStringLiteral("320"));
    window->EditFrequenza->SetText(QStringLiteral("32000"));
    window->ChkVBR->setChecked(true);
    window->ChkPrivato->setChecked(true);
    window->ConfigureLame();
    EXPECT_EQ(window->LameCoder->Bitrate(), 192);
    EXPECT_EQ(window->LameCoder->MaxBitrate(), 320);
    EXPECT_EQ(window->LameCoder->SampleRate(), 32000);
    EXPECT_TRUE(window->LameCoder->EnableVBR());
    EXPECT_TRUE(window->LameCoder->Private());
    EXPECT_FALSE(window->LameCoder->Copyright());
    EXPECT_EQ(window->LameCoder->ResampleRate(), 0);

    // One of the frequency box's empty items: the start fails before it creates anything.
    window->EditFrequenza->SetText(QString());
    window->EditDirectory->setText(Target());
    // Scanned after the frequency is emptied; the start checks the number before it offers the
    // list.
    window->BtnScanCD->click();
    Check(*window, {1});
    window->BtnRipCD->click();
    EXPECT_FALSE(window->Processing());
    EXPECT_FALSE(FormListaFiles) << "a list was offered for a run that cannot start";
    ASSERT_EQ(boxes->boxes.size(), 1);
    // The message quotes the empty field's text, and the same text also ends the log.
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("'' is not a valid integer value"));
    EXPECT_EQ(LogTexts(*window).last(), QStringLiteral("APP_MSG KO: '' is not a valid integer value"));
    EXPECT_TRUE(window->LedRed->isVisible());
    // The failed start made no folder.
    EXPECT_FALSE(QFileInfo::exists(Target()));
}

TEST_F(VantrelRipTest, CancelDuringTrackTwoOfThreeStopsThere)
{
    const auto state = AddSlowDrive();
    const auto window = ScannedWindow();
    window->BtnCheckAll->click();
    TFormVantrel* target = window.get();
    // What the user can reach during the run, seen when cancelling.
    std::vector<bool> enabled;
    // Fires at sector 850, which is 100 sectors into track 2.
    OnceAtSector(*state, *window, kTrackSectors + 100, [&enabled, target] {
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 target->BtnScanCD, target->EditFormato, target->TagTitolo, target->BtnPlay, target->BtnCancel,
                 target->CheckListTracce, target->BtnCheckAll})
            enabled.push_back(control->isEnabled());
        enabled.push_back(target->PopRipCd->isEnabled());
        // Cancels from the queued action while the worker is reading track 2.
        target->BtnCancel->click();
    });
    StartRun(*window);
    WaitForTheRunToEnd(*window);

    const QStringList log = LogTexts(*window);
    // The index of a log line, or -1 when it is absent.
    const auto at = [&log](const QString& text) { return log.indexOf(text); };
    ASSERT_GE(at("APP_MSG OK: Track 1 extracted"), 0);
    // The log shows track 1 finished, track 2 begun, the wait for the stop and then the
    // interruption, in that order.
    EXPECT_LT(at("APP_MSG OK: Track 1 extracted"), at("APP_MSG WT: Extracting track 2"));
    EXPECT_LT(at("APP_MSG WT: Extracting track 2"), at("APP_MSG WT: Waiting for the operation to stop"));
    EXPECT_LT(at("APP_MSG WT: Waiting for the operation to stop"), at("APP_MSG KO: Operation interrupted by the user"));
    EXPECT_EQ(log.last(), QStringLiteral("APP_MSG KO: Operation interrupted by the user"));
    EXPECT_EQ(at("APP_MSG WT: Extracting track 3"), -1);
    // What track 2 had written goes with it; track 3 was never begun.
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1)}));
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    // During the run only Cancel, the track list and the check-all button are on; scan, format,
    // tags, play and the rip menu are off.
    EXPECT_EQ(enabled, std::vector<bool>({false, false, false, false, true, true, true, false}));
    // Both come back on after the run.
    EXPECT_TRUE(window->BtnScanCD->isEnabled());
    EXPECT_TRUE(window->PopRipCd->isEnabled());
}

TEST_F(VantrelRipTest, UncheckingAPendingTrackDuringTheRunSkipsIt)
{
    const auto state = AddSlowDrive();
    const auto window = ScannedWindow();
    window->BtnCheckAll->click();
    TFormVantrel* target = window.get();
    // At sector 100, during track 1, track 3 is unchecked before it starts, so it is skipped.
    OnceAtSector(*state, *window, 100,
                 [target] { target->CheckListTracce->topLevelItem(2)->setCheckState(0, Qt::Unchecked); });
    StartRun(*window);
    WaitForTheRunToEnd(*window);
    // Tracks 1 and 2 are written, and track 3 is not.
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1), TrackFile(2)}));
}

TEST_F(VantrelRipTest, ASelectionClearedDuringTheRunLeavesTheTagPanelOff)
{
    const auto state = AddSlowDrive();
    const auto window = ScannedWindow();
    Check(*window, {1});
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(0));
    ASSERT_TRUE(window->PnlBordoTags->isEnabled());
    TFormVantrel* target = window.get();
    // The selection is cleared during the run; when the run ends the controls come back, but the
    // tags panel stays off with nothing selected.
    OnceAtSector(*state, *window, 100, [target] { target->CheckListTracce->clearSelection(); });
    StartRun(*window);
    WaitForTheRunToEnd(*window);
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1)}));
    // The format box comes back after the run.
    EXPECT_TRUE(window->EditFormato->isEnabled());
    EXPECT_FALSE(window->PnlBordoTags->isEnabled());
    EXPECT_FALSE(window->TagTitolo->isEnabled());
}

TEST_F(VantrelRipTest, ClosingDuringARunCancelsItAndClosesAfterTheEndStep)
{
    const auto state = AddSlowDrive();
    const auto window = ScannedWindow();
    window->BtnCheckAll->click();
    TFormVantrel* target = window.get();
    // Closing while track 2 is read asks the exit question; the window stays until the run's end
    // step.
    OnceAtSector(*state, *window, kTrackSectors + 100, [target] { target->close(); });
    StartRun(*window);
    // The window is still visible right after the start, because the close comes later, at sector
    // 850.
    EXPECT_TRUE(window->isVisible());
    WaitForTheRunToEnd(*window);
    EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    ASSERT_EQ(boxes->boxes.size(), 1); // the exit question, answered Yes
    // Track 3 never starts.
    EXPECT_EQ(LogTexts(*window).indexOf("APP_MSG WT: Extracting track 3"), -1);
}

TEST_F(VantrelRipTest, FreeingTheWindowDuringARunEndsItWithoutWaitingForeverAndLeavesNoHalfFile)
{
    const auto state = AddSlowDrive();
    // Not const, because the action below resets it.
    auto window = ScannedWindow();
    window->BtnCheckAll->click();
    // Freed while the worker reads track 2 and reports to the window: its report waits for the
    // GUI thread, which is busy freeing the window.
    std::unique_ptr<TFormVantrel>* owner = &window;
    OnceAtSector(*state, *window, kTrackSectors + 100, [owner] {
        // The sleep lets the worker reach its next report before the window is freed on the GUI
        // thread.
        QThread::msleep(200);
        owner->reset();
    });
    StartRun(*window);
    // The window is gone once the action has run.
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    // Runs pending events, so anything the freed window left queued is handled before the files
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(FilesBelow(Target()), QStringList({TrackFile(1)}));
    // Track 1 is whole, with 750 × 2352 = 1,764,000 audio bytes, and no partial file of track 2
    // remains.
    EXPECT_EQ(QFileInfo(Target() + u'/' + TrackFile(1)).size(), 46 + qint64(kTrackSectors) * kSector);
}

} // namespace
