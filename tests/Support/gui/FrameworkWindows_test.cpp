// The log viewer, the about box and the modal-minimise component.

#include "Support/core/Configurazione.h"
#include "Support/core/ProgramInfo.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/AboutBox.h"
#include "Support/gui/LogViewer.h"
#include "Support/gui/MinModal.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/FileSizeLimit.h"
#include "support/ModalProbe.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives each test a program folder inside a temporary one, recorded message boxes and queued file
// dialog answers, with configuration, program info and the default language set up anew.
class FrameworkWindowsTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"), .programName = QStringLiteral("Kestrun")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeDialogs dialogs;

    FrameworkWindowsTest()
    {
        InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
        SetProgramInfo({"Sorvell", "1.1.0", "1.0.0"});
        // The message tables are freed here and in the destructor, so a language loaded by one
        // test does not carry over to the next.
        FreeMessages();
        SetCurrentLanguage(QString());
    }
    ~FrameworkWindowsTest() override
    {
        FreeMessages();
        FreeConfigurations();
    }

    // Returns "<missing>" when the file cannot be opened, so a missing file never compares equal
    // to real content, not even to an empty file.
    QByteArray Read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// Builds a TStringList from plain strings; the caller owns it through the unique_ptr.
std::unique_ptr<TStringList> Lines(const QStringList& lines)
{
    auto list = std::make_unique<TStringList>();
    list->AddStrings(lines);
    return list;
}

} // namespace

TEST_F(FrameworkWindowsTest, LogViewerSavesItsLinesWithCrLfUnderTheNameAsTyped)
{
    ASSERT_TRUE(CreateFormLogViewer());
    FormLogViewer->ListBoxLog->Items().Assign(*Lines({"first line", "zweite Zeile \u00e4", ""}));
    const QString path = temp.File("operations");
    dialogs->answers = {path};
    FormLogViewer->BtnSalvaClick(FormLogViewer);
    // Every line ends with CRLF, the empty last one included, and the umlaut is written as its two
    // UTF-8 bytes; the file keeps the typed name without an added extension.
    EXPECT_EQ(Read(path), QByteArray("first line\r\nzweite Zeile \xc3\xa4\r\n\r\n"));
    // The first filter passed to the save dialog lists log files, then text files, then all files.
    EXPECT_EQ(dialogs->filters.value(0), "Log files (*.LOG);;Text files (*.TXT);;All files (*)");
    delete FormLogViewer;
}

TEST_F(FrameworkWindowsTest, LogViewerSavesAnEmptyListAsAnEmptyFileAndNothingWhenCancelled)
{
    ASSERT_TRUE(CreateFormLogViewer());
    const QString path = temp.Write("old.log", "old");
    // The first answer cancels and must leave the old file alone; the second saves the empty list
    // over it.
    dialogs->answers = {std::nullopt, path};
    FormLogViewer->BtnSalvaClick(FormLogViewer);
    EXPECT_EQ(Read(path), QByteArray("old"));
    FormLogViewer->BtnSalvaClick(FormLogViewer);
    EXPECT_EQ(Read(path), QByteArray());
    delete FormLogViewer;
}

TEST_F(FrameworkWindowsTest, LogViewerShowsWhyTheFileCannotBeWritten)
{
    ASSERT_TRUE(CreateFormLogViewer());
    // Forty lines of 17 characters plus CRLF make 760 bytes, far over the 100-byte limit used
    // below.
    FormLogViewer->ListBoxLog->Items().Assign(*Lines(QStringList(40, "a line of the log")));
    const QString blocker = temp.Write("file", "x");
    dialogs->answers = {blocker + "/inside.log"};
    FormLogViewer->BtnSalva->click();
    const QString kept = temp.Write("kept.log", "earlier");
    dialogs->answers = {kept};
    {
        // While this object lives, writing beyond 100 bytes fails with "File too large"; the limit
        // ends with the block.
        const FileSizeLimit fullDisk(100);
        FormLogViewer->BtnSalva->click();
    }
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_TRUE(boxes->boxes[0].text.contains(blocker) && boxes->boxes[0].text.contains("Not a directory"))
        << boxes->boxes[0].text.toStdString();
    EXPECT_TRUE(boxes->boxes[1].text.contains(kept) && boxes->boxes[1].text.contains("File too large"))
        << boxes->boxes[1].text.toStdString();
    // The failed save leaves the earlier content of the target in place.
    EXPECT_EQ(Read(kept), "earlier");
    delete FormLogViewer;
}

TEST_F(FrameworkWindowsTest, LogViewerShowsACopyOfTheLinesUnderTheTitleAndFreesItself)
{
    ASSERT_TRUE(CreateFormLogViewer());
    QPointer<TFormLogViewer> viewer = FormLogViewer;
    const auto lines = Lines({"a", "b"});
    QStringList shown;
    // Runs inside Execute's modal loop: it reads the shown items, then grows the source list, then
    // confirms, which makes Execute return 1.
    QTimer::singleShot(0, [&] {
        shown = viewer->ListBoxLog->Items().ToStringList();
        lines->Add("c");
        viewer->BtnConferma->click();
    });
    EXPECT_EQ(viewer->Execute("Operations", *lines), 1);
    EXPECT_EQ(shown, (QStringList{"a", "b"}));
    EXPECT_EQ(viewer->windowTitle(), "Operations");
    // The "c" added to the source list after showing is absent, so the viewer shows a copy of the
    // lines, not the list itself.
    EXPECT_EQ(viewer->ListBoxLog->count(), 2);
    // After Execute the viewer deletes itself with deleteLater, which the flush of deferred
    // deletions carries out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

TEST_F(FrameworkWindowsTest, AboutBoxCreditsCarryNameVersionAndDateInTheLanguage)
{
    // The default language uses built-in texts without a language file; English reads a .lng file
    // overriding two messages, among them the version label.
    const struct {
        const char* language;
        const char* file;
        const char* version;
    } cases[] = {
        {"", nullptr, "Versione 1.1.0"},
        {"English", "*Messages.Versione=Version\r\n*Messages.UltimaModifica=Last modified\r\n", "Version 1.1.0"},
    };
    for (const auto& c : cases) {
        if (c.file)
            temp.Write(QStringLiteral("Kestrun/Langs/%1.lng").arg(c.language), c.file);
        SetCurrentLanguage(c.language);
        TFormAboutBox* box = TFormAboutBox::Create();
        ASSERT_NE(box, nullptr);
        box->show();
        const QStringList lines = box->Crediti->Lines().ToStringList();
        // Eight credit lines: name, version, the executable's date at index 4 and the maker's web
        // address last.
        ASSERT_EQ(lines.size(), 8) << c.language;
        EXPECT_EQ(lines[0], "Sorvell");
        EXPECT_EQ(lines[1], c.version);
        EXPECT_FALSE(lines[4].isEmpty()) << "the date of the running executable";
        EXPECT_EQ(lines[7], MakerWebAddress);
        EXPECT_TRUE(box->Crediti->Active());
        delete box;
    }
}

TEST_F(FrameworkWindowsTest, AboutBoxWithoutAMainWindowIsShownCentredOnTheScreen)
{
    TFormAboutBox* box = TFormAboutBox::Create();
    ASSERT_NE(box, nullptr);
    ModalLook look;
    // The next modal window's frame is recorded while it shows, since ShowModal returns only once
    // it closes.
    LookAtNextModal(look);
    box->ShowModal();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(look.frame.center(), area.center());
    EXPECT_TRUE(area.contains(look.frame));
}

TEST_F(FrameworkWindowsTest, MinimisingAWindowWithMinModalMinimisesTheOthersAndActivationRestoresThem)
{
    TForm main(nullptr);
    main.show();
    TForm dialog(nullptr);
    auto* minModal = new TMinModal(&dialog);
    int minimized = 0;
    // The handler must get the TMinModal itself as sender; the counter shows how often it fired.
    minModal->OnMinimize = [&](TObject* sender) {
        EXPECT_EQ(sender, minModal);
        ++minimized;
    };
    EXPECT_EQ(minModal->Form(), &dialog);
    dialog.show();

    // Minimising the dialog fires OnMinimize once and also minimises the main window.
    dialog.showMinimized();
    EXPECT_EQ(minimized, 1);
    EXPECT_TRUE(main.isMinimized());

    // Activating the dialog again restores both windows.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&dialog, &activate);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(dialog.isMinimized());
}

TEST_F(FrameworkWindowsTest, MinModalWithoutAWindowDoesNothing)
{
    // Built without a window it reports no form, and the test expects no failure from it.
    TMinModal orphan(nullptr);
    EXPECT_EQ(orphan.Form(), nullptr);
}
