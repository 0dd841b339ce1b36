// The lookup from the main window: scan a disc image, "Scarica Info" against a loopback CDDB
// server, and rip to MP3 files named and tagged by what the server knows.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "cdengine/CDEvents.h"
#include "ripper/ListaFiles.h"
#include "support/CdImageMaker.h"
#include "support/Mp3Oracle.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

constexpr int TrackSectors = 150; // two seconds
const QString Artist = QStringLiteral("The Artist");
const QString Album = QStringLiteral("Caf\u00e9 Album");
const QStringList Titles = {QStringLiteral("First Song"), QStringLiteral("Second Song")};

// The titles the track list shows.
QStringList ListedTitles(const TFormVantrel& window)
{
    QStringList titles;
    for (int i = 0; i < window.CheckListTracce->topLevelItemCount(); ++i)
        titles << window.CheckListTracce->topLevelItem(i)->text(1);
    return titles;
}

class VantrelCddbTest : public RipperTest {
protected:
    VantrelCddbTest()
    {
        QDir().mkpath(temp.File("image"));
        cd->AddImage(WriteCdImage(temp.File("image"), {{TrackSectors}, {TrackSectors}}).cueFile);
        EXPECT_TRUE(server.start());
    }

    // The window with the loopback server set as its CDDB server, its disc scanned.
    std::unique_ptr<TFormVantrel> ScannedWindow()
    {
        auto window = ShowWindow();
        GetUserConfig()->WriteString(QStringLiteral("CDDB"), QStringLiteral("ServerAddr"), server.address());
        ReadSettings(*window);
        window->BtnScanCD->click();
        EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 2);
        return window;
    }

    // The server's entry for the disc the window scanned.
    void ServeScannedDisc(const TFormVantrel& window)
    {
        const QString discId = window.QueryText().section(u' ', 0, 0).toLower();
        server.addEntry({QStringLiteral("rock"), discId, Artist + " / " + Album, 2,
                         {"DISCID=" + discId, "DTITLE=" + Artist + " / " + Album, "DYEAR=2001", "DGENRE=Rock",
                          "TTITLE0=" + Titles[0], "TTITLE1=" + Titles[1], "EXTD=", "EXTT0=", "EXTT1=", "PLAYORDER="}});
    }

    // Starts a lookup from the window and waits until its status says it ended.
    static void LookUp(TFormVantrel& window, const std::function<void()>& start)
    {
        const int lines = window.Log()->Count();
        start();
        EXPECT_TRUE(WaitFor([&] {
            const QStringList added = window.Log()->ToStringList().mid(lines);
            return !added.filter(QStringLiteral("APP_MSG OK: CDDB")).isEmpty()
                || !added.filter(QStringLiteral("APP_MSG KO: CDDB")).isEmpty();
        })) << "the lookup did not end";
    }

    // Checks every track and rips it as MP3 into "music", confirming the file list.
    void RipEveryTrackToMp3(TFormVantrel& window)
    {
        window.EditFormato->setCurrentIndex(0); // MP3
        emit window.EditFormato->activated(0);
        window.BtnCheckAll->click();
        window.EditDirectory->setText(temp.File("music"));
        QTimer::singleShot(0, [] { FormListaFiles->BtnConferma->click(); });
        window.BtnRipCD->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Processing(); }, 120000)) << "the run did not end";
    }

    std::vector<bool> Checks(const TFormVantrel& window) const { return window.TrackChecks(); }
    QString AlbumFolder() const { return temp.File("music/" + Artist + " - " + Album); }

    CddbTestServer server;
};

TEST_F(VantrelCddbTest, ScaricaInfoFillsTheListAndTheRipNamesAndTagsByIt)
{
    const auto window = ScannedWindow();
    ServeScannedDisc(*window);
    ASSERT_TRUE(window->BtnCdInfo->isEnabled());
    LookUp(*window, [&] { window->BtnCdInfo->click(); });

    EXPECT_EQ(ListedTitles(*window), Titles);
    EXPECT_EQ(window->Log()->ToStringList().last().section(QStringLiteral(" - "), 1),
              QStringLiteral("APP_MSG OK: CDDB query completed successfully"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(i));
        EXPECT_EQ(window->TagTitolo->text(), Titles[i]);
        EXPECT_EQ(window->TagArtista->text(), Artist);
        EXPECT_EQ(window->TagAlbum->text(), Album);
        EXPECT_EQ(window->TagTraccia->text(), QString::number(i + 1));
        EXPECT_EQ(window->TagAnno->text(), QStringLiteral("2001"));
        EXPECT_EQ(window->TagGenere->text(), QStringLiteral("Rock"));
    }
    // A normal lookup leaves the marks to the user.
    EXPECT_EQ(Checks(*window), std::vector<bool>({false, false}));

    RipEveryTrackToMp3(*window);

    EXPECT_EQ(QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"1. First Song.mp3", "2. Second Song.mp3"}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString mp3 = AlbumFolder() + QStringLiteral("/%1. %2.mp3").arg(i + 1).arg(Titles[i]);
        EXPECT_EQ(Id3v1Fields(mp3), QStringList({"TIT2=" + Titles[i], "TPE1=" + Artist, "TALB=" + Album, "TDRC=2001",
                                                 "COMM=", "TRCK=" + QString::number(i + 1), "TCON=Rock"}));
    }
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// A terminal's sequences in the server's texts go whole, their ESC with them: the list, the
// tags and the file names show none of their letters.
TEST_F(VantrelCddbTest, EscapeSequencesInCddbTextsReachNeitherTheListNorTheTagsNorTheFileNames)
{
    const auto window = ScannedWindow();
    const QString discId = window->QueryText().section(u' ', 0, 0).toLower();
    server.addEntry({QStringLiteral("rock"), discId, QStringLiteral("Band / Album"), 2,
                     {"DISCID=" + discId, "DTITLE=\x1B[1mBand\x1B[0m / Album\x1B(B", "DYEAR=2001",
                      "DGENRE=\x1B]0;a window title\x07Rock", "TTITLE0=.hidden\x1B[31mred\x07 end",
                      "TTITLE1=Tab\\tand\x1B" "7 line\\nbreak", "EXTD=", "EXTT0=", "EXTT1=", "PLAYORDER="}});
    LookUp(*window, [&] { window->BtnCdInfo->click(); });

    const QStringList titles = {QStringLiteral(".hiddenred end"), QStringLiteral("Tab and line break")};
    EXPECT_EQ(ListedTitles(*window), titles);
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(0));
    EXPECT_EQ(window->TagTitolo->text(), titles[0]);
    EXPECT_EQ(window->TagArtista->text(), QStringLiteral("Band"));
    EXPECT_EQ(window->TagAlbum->text(), QStringLiteral("Album"));
    EXPECT_EQ(window->TagGenere->text(), QStringLiteral("Rock"));

    RipEveryTrackToMp3(*window);

    const QString album = temp.File("music/Band - Album");
    EXPECT_EQ(QDir(album).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"1. .hiddenred end.mp3", "2. Tab and line break.mp3"}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Id3v1Fields(album + QStringLiteral("/%1. %2.mp3").arg(i + 1).arg(titles[i])),
                  QStringList({"TIT2=" + titles[i], "TPE1=Band", "TALB=Album", "TDRC=2001", "COMM=",
                               "TRCK=" + QString::number(i + 1), "TCON=Rock"}));
    }
}

TEST_F(VantrelCddbTest, ScaricaInfoWithoutAScannedDiscSaysThereIsNoDiscAndAsksNothing)
{
    const auto window = ShowWindow();
    GetUserConfig()->WriteString(QStringLiteral("CDDB"), QStringLiteral("ServerAddr"), server.address());
    ReadSettings(*window);
    const QStringList logBefore = window->Log()->ToStringList();
    QTest::mouseClick(window->BtnCdInfo, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("No CD detected. Is there a CD in the drive?"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error"));
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(window->Log()->ToStringList(), logBefore);
}

TEST_F(VantrelCddbTest, AOneClickLookupChecksEveryTrackAndRipsWithoutAsking)
{
    const auto window = ScannedWindow();
    ServeScannedDisc(*window);
    window->EditFormato->setCurrentIndex(2); // WAV
    emit window->EditFormato->activated(2);
    window->EditDirectory->setText(temp.File("music"));
    LookUp(*window, [&] { window->QueryCddb(true); });
    EXPECT_EQ(Checks(*window), std::vector<bool>({true, true}));
    EXPECT_TRUE(window->Processing());
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "the run did not end";
    EXPECT_EQ(QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"1. First Song.wav", "2. Second Song.wav"}));
    EXPECT_FALSE(window->IsSilentQuery());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(VantrelCddbTest, AOneClickLookupThatFindsNothingStopsThere)
{
    const auto window = ScannedWindow();
    window->EditDirectory->setText(temp.File("music"));
    LookUp(*window, [&] { window->QueryCddb(true); });
    EXPECT_EQ(window->Log()->ToStringList().last().section(QStringLiteral(" - "), 1),
              QStringLiteral("APP_MSG KO: CDDB query failed: No match found"));
    EXPECT_EQ(ListedTitles(*window), QStringList({"Track 1", "Track 2"}));
    EXPECT_EQ(Checks(*window), std::vector<bool>({false, false}));
    EXPECT_FALSE(window->Processing());
    EXPECT_FALSE(QDir(temp.File("music")).exists());
}

// A slow server and a fake drive whose disc the test swaps, as a user does during a lookup.
class OverlappingLookupsAtTheWindow : public RipperTest {
protected:
    OverlappingLookupsAtTheWindow()
    {
        drive = cd->AddDrive(QStringLiteral("/dev/sr0"), AlphaDisc);
        EXPECT_TRUE(server.start());
        server.setReplyDelayMs(1000);
    }

    std::unique_ptr<TFormVantrel> WavWindow()
    {
        auto window = ShowWindow();
        GetUserConfig()->WriteString(QStringLiteral("CDDB"), QStringLiteral("ServerAddr"), server.address());
        ReadSettings(*window);
        window->EditFormato->setCurrentIndex(2); // WAV
        emit window->EditFormato->activated(2);
        window->EditDirectory->setText(temp.File("music"));
        return window;
    }

    // The server's entry for the disc the window has scanned: "<Name> Artist / <Name> Album".
    void Serve(const TFormVantrel& window, const QString& name)
    {
        const QString discId = window.QueryText().section(u' ', 0, 0).toLower();
        const int tracks = window.CheckListTracce->topLevelItemCount();
        QStringList lines = {"DISCID=" + discId, "DTITLE=" + name + " Artist / " + name + " Album", "DYEAR=2001"};
        for (int i = 0; i < tracks; ++i)
            lines << QStringLiteral("TTITLE%1=%2 %3").arg(i).arg(name).arg(i + 1);
        server.addEntry({QStringLiteral("rock"), discId, name + " Artist / " + name + " Album", 0, lines});
    }

    int Queries() const
    {
        int queries = 0;
        for (const auto& request : server.requests())
            queries += request.query.value("cmd").startsWith("cddb query") ? 1 : 0;
        return queries;
    }

    static bool Logged(const TFormVantrel& window, const QString& text) { return LogTexts(window).contains(text); }

    QStringList MusicFiles() const
    {
        QStringList files;
        QDirIterator it(temp.File("music"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(temp.File("music")).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    static inline const FakeDisc AlphaDisc{1, {0, 150, 300}, {}, 450};
    static inline const FakeDisc BetaDisc{1, {0, 200}, {}, 400};
    const QString Done = QStringLiteral("APP_MSG OK: CDDB query completed successfully");
    const QString OtherDisc = QStringLiteral("APP_MSG KO: CDDB result not applied: the disc has changed");
    std::shared_ptr<FakeDriveState> drive;
    CddbTestServer server;
};

// Disc A is looked up; before the server answers, it is swapped for disc B, which is scanned and
// looked up too. A's answer stays off B's list, B's own lookup follows, and a rip names B's
// audio by B's titles.
TEST_F(OverlappingLookupsAtTheWindow, ADiscSwappedDuringASlowLookupGetsItsOwnTitles)
{
    const auto window = WavWindow();
    window->BtnScanCD->click();
    Serve(*window, QStringLiteral("Alpha"));
    window->BtnCdInfo->click();

    drive->disc = BetaDisc;
    window->BtnScanCD->click();
    ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 2);
    Serve(*window, QStringLiteral("Beta"));
    window->BtnCdInfo->click();
    ASSERT_TRUE(WaitFor([&] { return Logged(*window, Done); })) << LogTexts(*window).join(u'\n').toStdString();

    EXPECT_EQ(ListedTitles(*window), QStringList({"Beta 1", "Beta 2"}));
    EXPECT_TRUE(Logged(*window, OtherDisc));
    EXPECT_TRUE(LogTexts(*window).filter(QStringLiteral("Another request")).isEmpty());
    EXPECT_EQ(Queries(), 2);
    window->CheckListTracce->setCurrentItem(window->CheckListTracce->topLevelItem(0));
    EXPECT_EQ(window->TagArtista->text(), QStringLiteral("Beta Artist"));

    window->BtnCheckAll->click();
    QTimer::singleShot(0, [] { FormListaFiles->BtnConferma->click(); });
    window->BtnRipCD->click();
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "the run did not end";
    EXPECT_EQ(MusicFiles(), QStringList({"Beta Artist - Beta Album/1. Beta 1.wav", "Beta Artist - Beta Album/2. Beta 2.wav"}));
}

// "Rip whole CD" clicked twice before the server answers: the disc is looked up once, every
// track is checked and ripped once, and the run ejects the disc.
TEST_F(OverlappingLookupsAtTheWindow, AOneClickRipClickedTwiceRipsTheDiscOnce)
{
    const auto window = WavWindow();
    window->BtnScanCD->click();
    Serve(*window, QStringLiteral("Alpha"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    QTest::qWait(400);
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return drive->ejects > 0 && !window->Processing(); }))
        << LogTexts(*window).join(u'\n').toStdString();

    EXPECT_EQ(MusicFiles(), QStringList({"Alpha Artist - Alpha Album/1. Alpha 1.wav", "Alpha Artist - Alpha Album/2. Alpha 2.wav",
                                         "Alpha Artist - Alpha Album/3. Alpha 3.wav"}));
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, true}));
    EXPECT_EQ(Queries(), 1);
    EXPECT_TRUE(LogTexts(*window).filter(QStringLiteral("KO: CDDB")).isEmpty()) << LogTexts(*window).join(u'\n').toStdString();
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// "Rip whole CD", then the disc leaves the drive before the server answers; the removal empties
// the list, and the answer finds no list of that disc: no folder is asked for, no run starts and
// nothing is ejected, which on a real drive would throw out the disc put in meanwhile.
struct DiscLeftCase {
    const char* name;
    bool scanOnInsertion;
    bool lookUpOnInsertion;
    bool destination; // without one, a start would ask for the folder
    bool swapped;     // another disc goes in before the answer
};

void PrintTo(const DiscLeftCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiscLeftDuringTheLookup : public OverlappingLookupsAtTheWindow, public ::testing::WithParamInterface<DiscLeftCase> {
protected:
    // Room for the removal and the swap before the answer, even on a busy machine.
    DiscLeftDuringTheLookup() { server.setReplyDelayMs(2000); }
};

TEST_P(DiscLeftDuringTheLookup, TheOneClickRipGoesNoFurther)
{
    const DiscLeftCase& c = GetParam();
    SetDiscEvents(c.scanOnInsertion, c.lookUpOnInsertion);
    const auto window = WavWindow();
    if (!c.destination)
        window->EditDirectory->clear();
    window->BtnScanCD->click();
    Serve(*window, QStringLiteral("Alpha"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    SetDisc(*window, *drive, false);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    if (c.swapped) {
        {
            const std::lock_guard guard(drive->lock);
            drive->disc = BetaDisc;
        }
        SetDisc(*window, *drive, true);
    }
    const auto answered = [&] { return Logged(*window, Done) || Logged(*window, OtherDisc); };
    ASSERT_FALSE(answered()) << "the server answered before the disc left";
    ASSERT_TRUE(WaitFor(answered)) << LogTexts(*window).join(u'\n').toStdString();

    EXPECT_EQ(LogTexts(*window).last(), OtherDisc);
    EXPECT_FALSE(Logged(*window, Done));
    EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->asked.join(u'\n').toStdString();
    EXPECT_FALSE(window->Processing());
    EXPECT_FALSE(Logged(*window, QStringLiteral("APP_MSG WT: Initialising"))) << "a run started";
    EXPECT_EQ(drive->ejects, 0);
    // The new disc is not scanned when the settings say so, nor looked up under no list.
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    EXPECT_EQ(Queries(), 1);
    EXPECT_FALSE(window->IsSilentQuery());
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OneClick, DiscLeftDuringTheLookup,
    ::testing::Values(DiscLeftCase{"RemovedWithoutADestination", true, false, false, false},
                      DiscLeftCase{"RemovedWithADestination", true, false, true, false},
                      DiscLeftCase{"SwappedWithOnlyTheLookupOnInsertion", false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// "Rip whole CD", the disc taken out (the list empties) and put back, before or after the
// server answers: either way the disc is looked up as an inserted disc is and nothing is
// ripped or ejected, which was not asked for again.
struct PutBackCase {
    const char* name;
    bool beforeTheAnswer;
};

void PrintTo(const PutBackCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiscPutBackDuringTheLookup : public OverlappingLookupsAtTheWindow, public ::testing::WithParamInterface<PutBackCase> {
protected:
    DiscPutBackDuringTheLookup() { server.setReplyDelayMs(2000); }
};

TEST_P(DiscPutBackDuringTheLookup, GetsItsTitlesAndNothingIsRipped)
{
    SetDiscEvents(true, false);
    const auto window = WavWindow();
    // Only now: the first show would look the disc up before the server knows it.
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("LetturaTitoliInserimento"), true);
    ReadSettings(*window);
    window->BtnScanCD->click();
    Serve(*window, QStringLiteral("Alpha"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    SetDisc(*window, *drive, false);
    ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    if (GetParam().beforeTheAnswer) {
        SetDisc(*window, *drive, true);
        ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 3);
        ASSERT_FALSE(Logged(*window, Done)) << "the server answered before the disc was back";
    } else {
        ASSERT_TRUE(WaitFor([&] { return Logged(*window, OtherDisc); })) << LogTexts(*window).join(u'\n').toStdString();
        SetDisc(*window, *drive, true);
    }
    ASSERT_TRUE(WaitFor([&] { return Logged(*window, Done); })) << LogTexts(*window).join(u'\n').toStdString();
    QTest::qWait(300); // a run would have begun by now

    EXPECT_EQ(ListedTitles(*window), QStringList({"Alpha 1", "Alpha 2", "Alpha 3"}));
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({false, false, false}));
    EXPECT_FALSE(window->Processing());
    EXPECT_FALSE(Logged(*window, QStringLiteral("APP_MSG WT: Initialising"))) << "a run started";
    EXPECT_TRUE(MusicFiles().isEmpty()) << MusicFiles().join(u'\n').toStdString();
    EXPECT_EQ(drive->ejects, 0);
    EXPECT_FALSE(window->IsSilentQuery());
    EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->asked.join(u'\n').toStdString();
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneClick, DiscPutBackDuringTheLookup,
                         ::testing::Values(PutBackCase{"BackBeforeTheAnswer", true}, PutBackCase{"BackAfterTheAnswer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever brings a one-click start to an emptied list, it goes no further; a plain start on a
// window that lists no disc runs as ever, with nothing to do.
TEST_F(OverlappingLookupsAtTheWindow, DiscLeftDuringTheLookupLeavesNoListForAOneClickStart)
{
    SetDiscEvents(true, false);
    const auto window = WavWindow();
    window->BtnScanCD->click();
    SetDisc(*window, *drive, false);
    ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 0);

    window->StartProcessing(true);
    EXPECT_FALSE(window->Processing());
    EXPECT_EQ(LogTexts(*window).last(), QStringLiteral("APP_MSG KO: The disc changed: no track was extracted"));
    EXPECT_EQ(drive->ejects, 0);

    QTimer::singleShot(0, [] { FormListaFiles->BtnConferma->click(); });
    window->StartProcessing(false);
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); }));
    EXPECT_EQ(LogTexts(*window).last(), QStringLiteral("APP_MSG OK: No processing"));
    EXPECT_EQ(drive->ejects, 0);
}

// A folder dialog in whose loop something happens, as in a real one.
class FolderDialogWithAnEvent : public FakeDialogs {
public:
    std::function<void()> meanwhile;

    std::optional<QString> SelectDirectory(QWidget* owner, const QString& title, const QString& folder) override
    {
        if (meanwhile)
            meanwhile();
        return FakeDialogs::SelectDirectory(owner, title, folder);
    }
};

// With "Clear tracks on removal" off the list, and so the result, stays for a disc that left:
// the one-click start checks the disc before the folder dialog and again after it.
TEST_F(OverlappingLookupsAtTheWindow, DiscLeftDuringTheLookupWithTheListKeptIsCheckedAroundTheFolderDialog)
{
    server.setReplyDelayMs(2000);
    SetDiscEvents(true, false);
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("CancellaTracceEject"), false);
    const auto window = WavWindow();
    window->EditDirectory->clear();
    window->BtnScanCD->click();
    Serve(*window, QStringLiteral("Alpha"));
    const QString changed = QStringLiteral("The disc changed: no track was extracted");
    const auto failures = [&] { return LogTexts(*window).count(QStringLiteral("APP_MSG KO: ") + changed); };

    // Gone before the answer: no folder is asked for.
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    SetDisc(*window, *drive, false);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 3);
    ASSERT_TRUE(WaitFor([&] { return failures() == 1; })) << LogTexts(*window).join(u'\n').toStdString();
    EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->asked.join(u'\n').toStdString();

    // Gone while the folder dialog is open: the folder chosen then rips nothing.
    auto dialog = std::make_unique<FolderDialogWithAnEvent>();
    FolderDialogWithAnEvent& folderDialog = *dialog;
    std::unique_ptr<IDialogs> previous = InstallDialogs(std::move(dialog));
    const auto restore = qScopeGuard([&] { InstallDialogs(std::move(previous)); });
    folderDialog.answers.push_back(temp.File("music"));
    // Not SetDisc: its waits delete what the lookup's handler, which runs the dialog, still uses.
    folderDialog.meanwhile = [&] {
        {
            const std::lock_guard guard(drive->lock);
            drive->hasDisc = false;
        }
        window->CdEvents->PollDrives();
    };
    SetDisc(*window, *drive, true);
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return failures() == 2; })) << LogTexts(*window).join(u'\n').toStdString();
    EXPECT_EQ(folderDialog.asked, QStringList{QStringLiteral("Choose the folder for the processed files")});

    EXPECT_FALSE(window->Processing());
    EXPECT_FALSE(Logged(*window, QStringLiteral("APP_MSG WT: Initialising"))) << "a run started";
    EXPECT_EQ(drive->ejects, 0);
    EXPECT_FALSE(QDir(temp.File("music")).exists());
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(boxes->boxes[0].text, changed);
    EXPECT_EQ(boxes->boxes[1].text, changed);
}

} // namespace
