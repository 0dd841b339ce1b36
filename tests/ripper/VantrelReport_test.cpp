// The track-list report: "Stampa tracce" fills the report's table from the track list and
// opens the preview on the template of the interface language.

#include "RipperTest.h"

#include "ripper/DataModule.h"

#include "Support/gui/AnteprimaStampa.h"
#include "Support/gui/ReportPreview.h"
#include "support/ModalProbe.h"
#include "support/WaitFor.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

// CD audio plays 75 sectors a second, so a length in seconds times this gives the number of
// sectors it spans.
constexpr int SectorsPerSecond = 75;
// Holds markup characters (&, <, >, quotes) and a non-ASCII letter; the tests expect it back
// unchanged from the report's search and from the tracks table.
const QString MarkupTitle = QStringLiteral("Tom & Jerry <live> \"x\", café");

// tracks tracks of two seconds, but for the second, of 75 minutes.
FakeDisc LongDisc(int tracks)
{
    FakeDisc disc{1, {}, {}, 0};
    int sector = 0;
    for (int track = 1; track <= tracks; ++track) {
        disc.trackStarts.push_back(sector);
        // Each track spans two seconds, or 150 sectors, except the second, which spans 75 × 60 ×
        // 75 = 337500 sectors. So track 2 starts at 150, track 3 at 337650, and the report shows
        // track 2's length as 1:15:00.
        sector += (track == 2 ? 75 * 60 : 2) * SectorsPerSecond;
    }
    // The lead-out is the sector after the last track: for 80 tracks, 79 × 150 + 337500 = 349350.
    disc.leadOut = sector;
    return disc;
}

class VantrelReportTest : public RipperTest {
protected:
    // The tests read its TblTracks after a print to check the rows the report was filled with.
    TDC dataModule;

    // Adds the fake drive before showing the window and then scans, so the returned window already
    // lists the disc's tracks.
    std::unique_ptr<TFormVantrel> ScannedWindow(int tracks)
    {
        cd->AddDrive(QStringLiteral("/dev/sr0"), LongDisc(tracks));
        auto window = ShowWindow();
        window->BtnScanCD->click();
        return window;
    }

    // Makes the row current before setting the text, so the field's edit lands on that track
    // rather than on whichever row was current.
    static void EditTrack(TFormVantrel& window, int index, TEdit* field, const QString& text)
    {
        window.CheckListTracce->setCurrentItem(window.CheckListTracce->topLevelItem(index));
        field->setText(text);
    }

    // Clicks "Stampa tracce" and runs use on the preview while it shows.
    void Print(TFormVantrel& window, const std::function<void(TFormAnteprimaStampa&)>& use)
    {
        // The callback runs while the preview is shown modally; clicking its close button ends the
        // modal loop, so trigger() below can return.
        ModalLook look;
        LookAtNextModal(look, [&](QWidget&) {
            // A failing ASSERT here returns only from the callback, which skips use and the close
            // click.
            ASSERT_TRUE(FormAnteprimaStampa);
            use(*FormAnteprimaStampa);
            QTest::mouseClick(FormAnteprimaStampa->BtnChiudiPagina, Qt::LeftButton);
        });
        // Checked first, so a disabled entry fails here instead of showing up only as a preview
        // that never opened.
        ASSERT_TRUE(window.PopStampaTracce->isEnabled());
        window.PopStampaTracce->trigger();
        EXPECT_TRUE(look.shown);
    }

    static QStringList Texts(const TFormAnteprimaStampa& form)
    {
        QStringList texts;
        // Gathers the text of every record on every prepared page, so the checks hold whichever
        // page a text lands on.
        for (const TReportPage& page : form.Report->Prepared().Pages)
            for (const TReportRecord& record : page.Records)
                texts << record.Text;
        return texts;
    }
};

TEST_F(VantrelReportTest, TheListPrintsInTheInterfaceLanguage)
{
    const auto window = ScannedWindow(80);
    SetCurrentLanguage(QStringLiteral("English"));
    EditTrack(*window, 1, window->TagTitolo, MarkupTitle);
    EditTrack(*window, 0, window->TagArtista, QStringLiteral("The Band"));
    Print(*window, [&](TFormAnteprimaStampa& form) {
        EXPECT_EQ(form.Caption(), "Print preview");
        // Eighty rows take three pages, and the preview opens on the first.
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
        const QStringList texts = Texts(form);
        EXPECT_TRUE(texts.contains(QStringLiteral("Track list")));
        // The long second track's length as the report prints it.
        EXPECT_TRUE(texts.contains(QStringLiteral("1:15:00")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Track 80")));
        EXPECT_TRUE(texts.contains(QStringLiteral("The Band - ")));
        // The search term is lower case while the title has 'Jerry', so the match ignores case.
        // The found record holds the whole title with its markup characters as typed. The page
        // stays 1/3 because track 2 is on the first page.
        form.EditRicerca->setText(QStringLiteral("jerry"));
        QTest::mouseClick(form.BtnRicerca, Qt::LeftButton);
        ASSERT_NE(form.Anteprima->Found(), nullptr);
        EXPECT_EQ(form.Anteprima->Found()->Text, MarkupTitle);
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
    });
    // No message box may have opened; value(0) yields an empty entry on an empty list, so the
    // failure message can be built either way.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
    const TTracksTable& table = *dataModule.TblTracks;
    // The print fills the data module's table with one row per listed track: row 1 is the long
    // track, row 79 is track 80, and CdYear is 0 because no year was set.
    ASSERT_EQ(table.RecordCount(), 80);
    EXPECT_EQ(table.Row(1).TrackLength, "1:15:00");
    EXPECT_EQ(table.Row(1).TrackTitle, MarkupTitle);
    EXPECT_EQ(table.Row(79).TrackNumber, 80);
    EXPECT_EQ(table.Row(0).CdYear, 0);
}

TEST_F(VantrelReportTest, ItalianPrintsTheItalianTemplate)
{
    const auto window = ScannedWindow(3);
    // The window takes its language from the settings when it starts.
    SetCurrentLanguage(QStringLiteral("Italiano"));
    Print(*window, [&](TFormAnteprimaStampa& form) {
        // Three tracks fit on one page.
        EXPECT_EQ(form.EditPagina->Caption(), "1/1");
        EXPECT_TRUE(Texts(form).contains(QStringLiteral("Elenco tracce")));
    });
}

TEST_F(VantrelReportTest, TrackReportOfALanguageInOtherCase)
{
    // The language names differ in case from the template files Tracks.Italiano.frf and
    // Tracks.English.frf, and each still finds its template.
    const struct {
        const char* language;
        const char* heading;
    } rows[] = {{"italiano", "Elenco tracce"}, {"ENGLISH", "Track list"}};
    const auto window = ScannedWindow(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        SetCurrentLanguage(QString::fromLatin1(row.language));
        Print(*window, [&](TFormAnteprimaStampa& form) { EXPECT_TRUE(Texts(form).contains(QString::fromLatin1(row.heading))); });
        EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
    }
}

TEST_F(VantrelReportTest, TrackReportOfALanguageInOtherCaseTakesTheExactNameFirst)
{
    const QString reports = temp.File("Kestrun/Reports/");
    // A copy of the English template under the upper-case name: a lookup that took the first
    // case-insensitive match could return either file, so the two checks show that the exact name
    // wins.
    ASSERT_TRUE(QFile::copy(reports + "Tracks.English.frf", reports + "Tracks.ITALIANO.frf"));
    EXPECT_EQ(TracksReportFile(QStringLiteral("ITALIANO")), reports + "Tracks.ITALIANO.frf");
    EXPECT_EQ(TracksReportFile(QStringLiteral("Italiano")), reports + "Tracks.Italiano.frf");
}

TEST_F(VantrelReportTest, AnEmptyListPrintsNoRows)
{
    const auto window = ShowWindow();
    SetCurrentLanguage(QStringLiteral("English"));
    Print(*window, [&](TFormAnteprimaStampa& form) {
        EXPECT_EQ(form.EditPagina->Caption(), "1/1");
        // Track rows begin with 'Track' and a digit; with nothing scanned none is printed, though
        // the page itself is still made.
        EXPECT_TRUE(Texts(form).filter(QRegularExpression(QStringLiteral("^Track \\d"))).isEmpty());
    });
    EXPECT_EQ(dataModule.TblTracks->RecordCount(), 0);
}

TEST_F(VantrelReportTest, ThePreviewIsCentredOnTheWindowOrMaximised)
{
    const auto window = ScannedWindow(3);
    SetCurrentLanguage(QStringLiteral("English"));
    Print(*window, [&](TFormAnteprimaStampa& form) {
        // Polled, since the placement may land after the preview is shown; a frame as large as the
        // screen's work area counts as maximised.
        const auto placed = [&] {
            const ModalLook look = CurrentLook(form);
            return CentredOnParentInsideScreen(look) || look.frame.size() == look.screenArea.size();
        };
        EXPECT_TRUE(WaitFor(placed)) << CentredOnParentInsideScreen(CurrentLook(form)).message();
    });
}

TEST_F(VantrelReportTest, ATrackNumberThatIsNoNumberStopsThePrint)
{
    const auto window = ScannedWindow(3);
    SetCurrentLanguage(QStringLiteral("English"));
    EditTrack(*window, 2, window->TagTraccia, QStringLiteral("abc"));
    // Triggered directly rather than through Print, because no preview should open that would then
    // need closing; the single box that opens quotes the bad track number.
    window->PopStampaTracce->trigger();
    EXPECT_FALSE(FormAnteprimaStampa);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("'abc'"))) << boxes->boxes[0].text.toStdString();
}

TEST_F(VantrelReportTest, ALanguageThatIsNoFileNameGivesThePreviewsErrorBox)
{
    // A parent step, a slash, a backslash and an empty name: none of them can be used as part of a
    // template file name.
    for (const char* language : {"../English", "a/b", "x\\y", ""}) {
        SCOPED_TRACE(language);
        boxes->boxes.clear();
        const auto window = ShowWindow();
        SetCurrentLanguage(QString::fromLatin1(language));
        window->PopStampaTracce->trigger();
        // Runs pending deferred deletions, so a preview already queued for deletion is destroyed
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(FormAnteprimaStampa);
        ASSERT_FALSE(boxes->boxes.isEmpty());
        EXPECT_TRUE(boxes->boxes.back().text.startsWith(QStringLiteral("Errore nella generazione dell'anteprima.\n")));
    }
}

TEST(TracksTable, TextsAreCutToTheirFieldSizes)
{
    TTracksTable table;
    TTrackRecord record;
    // 200 characters are cut to 128, a four-part length is cut to its first eight characters, and
    // 2000 characters are cut to 1024.
    record.Artist = QString(200, u'a');
    record.TrackLength = QStringLiteral("10:15:00:99");
    record.Comment = QString(2000, u'c');
    table.Append(record);
    EXPECT_EQ(table.Row(0).Artist.size(), 128);
    EXPECT_EQ(table.Row(0).TrackLength, "10:15:00");
    EXPECT_EQ(table.Row(0).Comment.size(), 1024);
    EXPECT_EQ(TTracksTable::FieldNames().size(), 8);
    table.EmptyTable();
    EXPECT_EQ(table.RecordCount(), 0);
}

} // namespace
