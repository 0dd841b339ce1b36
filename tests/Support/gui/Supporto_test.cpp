// The help launcher.

#include "Support/core/Supportfolders.h"
#include "Support/gui/Supporto.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestSandbox.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/Forms.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The placeholder page of a window captioned "A & <b>", line by line.
const char* const GoldenPage[] = {
    "<html>",
    "<head>",
    "<title>A & <b> </title>",
    "</head>",
    "<body>",
    "<table bgcolor=#73731E cellpadding=0 cellspacing=1 width=\"100%\">",
    "\t<tr>",
    "\t\t<td>",
    "\t\t<table bgcolor=#FFFFAA cellpadding=0 cellspacing=1  width=\"100%\">",
    "\t\t\t<tr>",
    "\t\t\t\t<td>",
    "\t\t\t\t<b><font size=+1> &nbsp A & <b> </font></b>",
    "\t\t\t\t</td>",
    "\t\t\t</tr>",
    "\t\t</table>",
    "\t\t</td>",
    "\t</tr>",
    "</table>",
    "<p>",
    "Help In Costruzione.",
    "</p>",
    "<table bgcolor=#73731E cellpadding=0 cellspacing=1 width=\"100%\">",
    "\t<tr>",
    "\t\t<td>",
    "\t\t<table bgcolor=#FFFFAA cellpadding=0 cellspacing=1  width=\"100%\">",
    "\t\t\t<tr>",
    "\t\t\t\t<td align=right>",
    "\t\t\t\t<font size=-1> A & <b> </font>",
    "\t\t\t\t</td>",
    "\t\t\t</tr>",
    "\t\t</table>",
    "\t\t</td>",
    "\t</tr>",
    "</table>",
    "</body>",
    "</html>",
};

// Each test gets a fresh temporary program folder, so no placeholder page written by one test
// survives into the next.
class ShowHelpTest : public ::testing::Test {
protected:
    TempFolder temp;
    // A program folder whose path holds blanks.
    ScopedFolderOverrides overrides{{.appDir = temp.File("Program Files/Kestrun"), .programName = "Kestrun"}};
    ScopedFakeProcessLauncher launcher;
    ScopedFakeMessageBoxes boxes;
    TForm form{nullptr};
    // The page ShowHelp is expected to use is the form's name plus .htm in the Help folder of the
    // overridden program folder.
    QString page = temp.File("Program Files/Kestrun/Help/FormAnteprimaStampa.htm");

    ShowHelpTest()
    {
        form.SetName(QStringLiteral("FormAnteprimaStampa"));
        // A caption with & and < shows where it lands in the placeholder: the golden page has it,
        // as typed, in the title, the heading and the footer.
        form.SetCaption(QStringLiteral("A & <b>"));
    }
};

TEST_F(ShowHelpTest, FirstWritesThePlaceholderThenOpensItAndNeverRewritesIt)
{
    ShowHelp(form);
    QByteArray golden;
    // The placeholder's lines end in CR LF, so the golden text is joined the same way before the
    // bytes are compared.
    for (const char* line : GoldenPage)
        golden += QByteArray(line) + "\r\n";
    EXPECT_EQ(ReadFile(page), golden);
    // Writing the placeholder launches nothing; only a later call opens it.
    EXPECT_TRUE(launcher->started.isEmpty());

    // A caption changed after the page exists leaves the page as it was. The second call only
    // launches the default opener, recorded by the fake as program|argument.
    form.SetCaption(QStringLiteral("Anteprima"));
    ShowHelp(form);
    EXPECT_EQ(launcher->started, QStringList{"xdg-open|" + page});
    EXPECT_EQ(ReadFile(page), golden);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(ShowHelpTest, OpensThePageInTheProgramsOwnViewerWhenItIsExecutable)
{
    // An existing page is opened as it is. Quenby starts without the execute bit, so the first
    // call still uses xdg-open.
    temp.Write("Program Files/Kestrun/Help/FormAnteprimaStampa.htm", "my page");
    const QString viewer = temp.Write("Program Files/Kestrun/Help/Quenby", "#!/bin/sh\n");
    ShowHelp(form);
    // Once the owner may execute it, the viewer in the Help folder is started with the page as its
    // argument.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ShowHelp(form);
    EXPECT_EQ(launcher->started, (QStringList{"xdg-open|" + page, viewer + u'|' + page}));
    EXPECT_EQ(ReadFile(page), QByteArray("my page"));
}

TEST_F(ShowHelpTest, ACopyOfTheWindowOpensTheWindowsOwnPage)
{
    temp.Write("Program Files/Kestrun/Help/FormAnteprimaStampa.htm", "my page");
    TForm copy(nullptr);
    copy.SetName(QStringLiteral("FormAnteprimaStampa"));
    // A second form given the same name gets a _1 suffix, yet ShowHelp opens the base name's page
    // and writes none for the suffixed name.
    ASSERT_EQ(copy.Name(), QStringLiteral("FormAnteprimaStampa_1"));
    ShowHelp(copy);
    EXPECT_EQ(launcher->started, QStringList{"xdg-open|" + page});
    EXPECT_FALSE(QFile::exists(temp.File("Program Files/Kestrun/Help/FormAnteprimaStampa_1.htm")));
}

TEST_F(ShowHelpTest, AViewerThatCannotStartIsReported)
{
    temp.Write("Program Files/Kestrun/Help/FormAnteprimaStampa.htm", "my page");
    // The fake launcher fails with ENOENT; the failure appears as one message box instead of an
    // exception.
    launcher->result = {0, ENOENT};
    ShowHelp(form);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error executing command"));
}

TEST_F(ShowHelpTest, APlaceholderThatCannotBeWrittenReachesTheExceptionDisplay)
{
    // A plain file in place of the Help folder makes writing the placeholder fail. The exception
    // leaves ShowHelp, Guarded displays it, and nothing is launched.
    temp.Write("Program Files/Kestrun/Help", "a file where the Help folder should be");
    Guarded([&] { ShowHelp(form); });
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith(QStringLiteral("Cannot create file"))) << boxes->boxes[0].text.toStdString();
    EXPECT_TRUE(launcher->started.isEmpty());
}

} // namespace
