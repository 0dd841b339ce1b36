// Report templates and their layout into pages.

#include "ReportTestKit.h"

#include "Support/gui/ReportTemplate.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

namespace {

// what labels the case in the trace, line is the line the error must report, and reason is a text
// its message must contain. An empty reason matches any message.
struct BadTemplate {
    const char* what;
    QByteArray content;
    qint64 line;
    const char* reason;
};

// The page is declared 100 wide and 50 high in landscape.
const QByteArray GoodTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page width="100" height="50" orientation="landscape" left="5" top="5" right="5" bottom="5"/>
  <band role="ReportTitle" height="10">
    <text left="0" top="0" width="40" height="10" size="14" style="bold,italic" align="center" frame="left,bottom" wrap="true">Title [Date]</text>
  </band>
  <band role="MasterData" dataset="ReportTracks" height="5">
    <line x1="0" y1="0" x2="40" y2="0" thickness="0.5"/>
    <rectangle left="0" top="0" width="3" height="3"/>
    <checkbox left="4" top="0" width="3" height="3" value="[TrackNumber]"/>
  </band>
</report>
)";

TEST(ReportTemplate, ReadsPageBandsAndObjects)
{
    const TReportTemplate report = ParseReportTemplate(GoodTemplate, QStringLiteral("good.frf"));
    EXPECT_EQ(report.PageWidth, 50); // landscape swaps the sides
    EXPECT_EQ(report.PageHeight, 100);
    ASSERT_EQ(report.Bands.size(), 2u);
    const TReportObject& title = report.Bands[0].Objects.at(0);
    EXPECT_EQ(title.Expression, "Title [Date]");
    EXPECT_TRUE(title.Font.Bold && title.Font.Italic && title.Wrap);
    // Centred text is also centred vertically.
    EXPECT_EQ(title.Alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    // A comma-separated frame list sets one flag for each side.
    EXPECT_EQ(title.Frame, fsLeft | fsBottom);
    const TReportBand& data = report.Bands[1];
    EXPECT_EQ(data.DataSet, "ReportTracks");
    ASSERT_EQ(data.Objects.size(), 3u);
    EXPECT_EQ(data.Objects[0].Kind, TReportObjectKind::Line);
    EXPECT_EQ(data.Objects[0].Thickness, 0.5);
    EXPECT_EQ(data.Objects[1].Kind, TReportObjectKind::Rectangle);
    EXPECT_EQ(data.Objects[2].Kind, TReportObjectKind::CheckBox);
}

TEST(ReportTemplate, RefusesWhatIsNotATemplateWithItsLine)
{
    const BadTemplate cases[] = {
        {"unknown element", "<report version=\"1\">\n<band role=\"Summary\" height=\"5\">\n<picture left=\"0\"/>\n</band>\n</report>",
         3, "unknown element <picture>"},
        {"missing attribute", "<report version=\"1\">\n<band role=\"Summary\" height=\"5\">\n<text left=\"0\" top=\"0\" width=\"3\">x</text>\n</band>\n</report>",
         3, "lacks the attribute \"height\""},
        {"empty file", "", 1, "the file is empty"},
        {"another format", "\x01\x02\x03 binary report of another program", 1, ""},
        {"other XML", "<?xml version=\"1.0\"?>\n<workbook/>", 2, "not a report template"},
        {"bad number", "<report>\n<page width=\"wide\"/>\n</report>", 2, "is not a length: \"wide\""},
        {"unknown role", "<report>\n\n<band role=\"Side\" height=\"3\"/>\n</report>", 3, "unknown role \"Side\""},
        {"broken XML", "<report>\n<band role=\"Summary\" height=\"3\">\n</report>", 3, ""},
    };
    for (const BadTemplate& bad : cases) {
        SCOPED_TRACE(bad.what);
        try {
            ParseReportTemplate(bad.content, QStringLiteral("Tracks.frf"));
            ADD_FAILURE() << "read";
        } catch (const EReportTemplateError& error) {
            EXPECT_EQ(error.Line, bad.line) << error.Message().toStdString();
            // Each message starts with the file name and then the line and column.
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Tracks.frf (line %1, column ").arg(bad.line)))
                << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(bad.reason))) << error.Message().toStdString();
        }
    }
}

TEST(ReportTemplate, AMissingFileCannotBeOpened)
{
    TempFolder temp;
    // A file that does not exist raises EFOpenError and not a template error.
    EXPECT_THROW(ReadReportTemplate(temp.File("none.frf")), EFOpenError);
}

TEST(ReportTemplate, ShippedTemplatesRead)
{
    // Every shipped language must parse and bind its MasterData band to ReportTracks.
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        const TReportTemplate report = ReadReportTemplate(ShippedTemplate(QString::fromLatin1(language)));
        ASSERT_NE(report.Band(TBandRole::MasterData), nullptr);
        EXPECT_EQ(report.Band(TBandRole::MasterData)->DataSet, "ReportTracks");
    }
}

// The text of every text record of a page, in order.
QStringList PageTexts(const TReportPage& page)
{
    QStringList texts;
    for (const TReportRecord& record : page.Records)
        if (record.Kind == TReportObjectKind::Text)
            texts << record.Text;
    return texts;
}

TEST(PrepareReport, LaysRowsOutOverPagesWithHeadersAndFooters)
{
    const TestTracksDataSet tracks(80);
    const TPreparedReport report = PreparedTracks(tracks);
    // The 80 rows fill exactly three pages.
    ASSERT_EQ(report.Pages.size(), 3u);
    QStringList all;
    for (size_t i = 0; i < report.Pages.size(); ++i) {
        const QStringList texts = PageTexts(report.Pages[i]);
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of 3").arg(i + 1)));
        EXPECT_TRUE(texts.contains(QStringLiteral("Title"))) << "column header on page " << i + 1;
        all << texts;
    }
    // The report title appears only once in the whole report.
    EXPECT_EQ(all.count(QStringLiteral("Track list")), 1);
    EXPECT_TRUE(all.contains(QStringLiteral("The Band - The Album")));
    EXPECT_TRUE(all.contains(MarkupTitle()));
    EXPECT_TRUE(all.contains(QStringLiteral("1:15:00")));
    // Rows in order: song 80 last, on the last page.
    EXPECT_TRUE(PageTexts(report.Pages[2]).contains(QStringLiteral("Song 80")));
    EXPECT_LT(all.indexOf(QStringLiteral("Song 3")), all.indexOf(QStringLiteral("Song 79")));
    // Nothing reaches into the footer.
    for (const TReportPage& page : report.Pages)
        for (const TReportRecord& record : page.Records)
            EXPECT_LE(record.Box.bottom(), 297 - 12 + 1e-6);
}

TEST(PrepareReport, AnEmptyDataSetGivesNoRows)
{
    const TestTracksDataSet tracks(0);
    const TPreparedReport report = PreparedTracks(tracks);
    // Even with no rows the report has one page, which carries the column header.
    ASSERT_EQ(report.Pages.size(), 1u);
    const QStringList texts = PageTexts(report.Pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("Title")));
    EXPECT_FALSE(texts.filter(QStringLiteral("Song")).size());
    // The data set's fields outside the rows read as empty.
    EXPECT_TRUE(texts.contains(QStringLiteral(" - ")));
}

TEST(PrepareReport, VariablesComeFromTheOwnerThenTheData)
{
    const TestTracksDataSet tracks(1);
    // The data set and field are written in a different case from their declared names, and they
    // still resolve. [Owner.Name] comes from the callback, and the qualified [ReportTracks.CdYear]
    // from the data.
    TReportTemplate report = ParseReportTemplate(R"(<report><band role="MasterData" dataset="reporttracks" height="5">
        <text left="0" top="0" width="9" height="5">[Owner.Name]|[trackTITLE]|[Page]/[Pages]|[ReportTracks.CdYear]</text>
        <checkbox left="0" top="0" width="3" height="3" value="[TrackNumber]"/></band></report>)",
                                                 QStringLiteral("t"));
    const TPreparedReport prepared = PrepareReport(report, [](const QString& name, QVariant& value) {
        if (name == u"Owner.Name")
            value = QStringLiteral("<owner>");
    });
    ASSERT_EQ(prepared.Pages.at(0).Records.size(), 2u);
    EXPECT_EQ(prepared.Pages[0].Records[0].Text, "<owner>|Song 1|1/1|1999");
    // The checkbox is ticked because the track number of row 1 is 1.
    EXPECT_TRUE(prepared.Pages[0].Records[1].Checked);

    // A variable that neither the callback nor any data set knows makes preparation throw.
    report.Bands[0].Objects[0].Expression = QStringLiteral("[Nobody]");
    EXPECT_THROW(PrepareReport(report, {}), Exception);
    // So does a band bound to a data set that does not exist.
    report.Bands[0].DataSet = QStringLiteral("Elsewhere");
    EXPECT_THROW(PrepareReport(report, {}), Exception);
}

} // namespace
