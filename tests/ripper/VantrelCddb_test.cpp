// The lookup from the main window: scan a disc image, "Scarica Info" against a loopback CDDB
// server, and rip to MP3 files named and tagged by what the server knows.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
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
#include <QTest>
#include <QTimer>

namespace {

constexpr int TrackSectors = 150; // two seconds
const QString Artist = QStringLiteral("The Artist");
const QString Album = QStringLiteral("Caf\u00e9 Album");
const QStringList Titles = {QStringLiteral("First Song"), QStringLiteral("Second Song")};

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

    QStringList ListedTitles(const TFormVantrel& window) const
    {
        QStringList titles;
        for (int i = 0; i < window.CheckListTracce->topLevelItemCount(); ++i)
            titles << window.CheckListTracce->topLevelItem(i)->text(1);
        return titles;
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

    window->EditFormato->setCurrentIndex(0); // MP3
    emit window->EditFormato->activated(0);
    window->BtnCheckAll->click();
    window->EditDirectory->setText(temp.File("music"));
    QTimer::singleShot(0, [] { FormListaFiles->BtnConferma->click(); });
    window->BtnRipCD->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Processing(); }, 120000)) << "the run did not end";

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

} // namespace
