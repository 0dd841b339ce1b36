/*
 * Finds a window's help page in the program's Help folder and opens it with a viewer, or writes a
 * placeholder page when there is none. ShowHelp builds the page path from the window's own name.
 * If the file exists, it starts the viewer with the page as its one argument; otherwise it calls
 * WriteHelpPlaceholder. That function builds the page line by line in a TStringList, using AddBand
 * for the framed top and bottom bands, and saves it to the same path.
 */
#include "Support/gui/Supporto.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Forms.h"

#include <QFileInfo>

namespace {

// The page depends only on the window's own name, so every copy of a window shares one page; for
// example, a window named Setup gives <folder>/Setup.htm.
QString PagePath(const TForm& form, const QString& folder)
{
    return PathJoin(folder, form.OwnName() + QStringLiteral(".htm"));
}

QString HelpViewer(const QString& folder)
{
    const QFileInfo viewer(PathJoin(folder, QStringLiteral("Quenby")));
    // A directory, or a file named Quenby that is not executable, falls back to xdg-open.
    return viewer.isFile() && viewer.isExecutable() ? viewer.filePath() : QStringLiteral("xdg-open");
}

// A band of the page: an olive frame around a pale yellow cell holding content.
void AddBand(TStringList& page, const QString& cell, const QString& content)
{
    const QString t1 = QStringLiteral("\t");
    const QString t2 = QStringLiteral("\t\t");
    const QString t3 = QStringLiteral("\t\t\t");
    const QString t4 = QStringLiteral("\t\t\t\t");
    // cell is the opening td tag of the inner cell, so the caller chooses its attributes; the band
    // writes the matching closing tag itself.
    page.AddStrings(QStringList{
        QStringLiteral("<table bgcolor=#73731E cellpadding=0 cellspacing=1 width=\"100%\">"),
        t1 + QStringLiteral("<tr>"),
        t2 + QStringLiteral("<td>"),
        t2 + QStringLiteral("<table bgcolor=#FFFFAA cellpadding=0 cellspacing=1  width=\"100%\">"),
        t3 + QStringLiteral("<tr>"),
        t4 + cell,
        t4 + content,
        t4 + QStringLiteral("</td>"),
        t3 + QStringLiteral("</tr>"),
        t2 + QStringLiteral("</table>"),
        t2 + QStringLiteral("</td>"),
        t1 + QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
    });
}

} // namespace

void ShowHelp(const TForm& form)
{
    const QString folder = GetAppSubDir(QStringLiteral("Help"));
    const QString page = PagePath(form, folder);
    // A missing page is only written here, not opened, so the first request shows nothing and the
    // next one opens the new page.
    if (QFileInfo::exists(page))
        RunCommand(HelpViewer(folder), {page});
    else
        WriteHelpPlaceholder(form, folder);
}

void WriteHelpPlaceholder(const TForm& form, const QString& folder)
{
    // The caption goes in as it stands, as the pages were always written.
    const QString caption = form.Caption();
    TStringList page;
    page.LineBreak = QStringLiteral("\r\n");
    page.AddStrings(QStringList{QStringLiteral("<html>"), QStringLiteral("<head>"),
                                QStringLiteral("<title>") + caption + QStringLiteral(" </title>"),
                                QStringLiteral("</head>"), QStringLiteral("<body>")});
    AddBand(page, QStringLiteral("<td>"),
            QStringLiteral("<b><font size=+1> &nbsp ") + caption + QStringLiteral(" </font></b>"));
    page.AddStrings(QStringList{QStringLiteral("<p>"), QStringLiteral("Help In Costruzione."), QStringLiteral("</p>")});
    AddBand(page, QStringLiteral("<td align=right>"),
            QStringLiteral("<font size=-1> ") + caption + QStringLiteral(" </font>"));
    page.AddStrings(QStringList{QStringLiteral("</body>"), QStringLiteral("</html>")});
    // Saved under the same path ShowHelp checks, so later calls find it.
    page.SaveToFile(PagePath(form, folder));
}
