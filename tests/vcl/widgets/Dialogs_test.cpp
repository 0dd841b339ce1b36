// The dialog seam's helpers: filters in Qt's form, the input box's cancel.

#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/ModalProbe.h"
#include "support/TestSandbox.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(DialogsTest, ComponentLibraryFiltersBecomeQtFilters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Log files (*.log)|*.LOG|Text files (*.txt)|*.TXT|All files (*.*)|*.*",
         "Log files (*.LOG);;Text files (*.TXT);;All files (*)"},
        {"MP3 files (*.mp3)|*.MP3", "MP3 files (*.MP3)"},
        {"Pictures|*.png;*.bmp", "Pictures (*.png *.bmp)"},
        {"", ""},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(QtFileFilter(filter), expected) << filter;
}

TEST(DialogsTest, InputBoxGivesTheDefaultWhenCancelledAndTheTextOtherwise)
{
    ScopedFakeDialogs dialogs;
    // A cancel is answered with the default. Typed text comes back untrimmed. asked records the
    // caption of each call.
    dialogs->answers = {std::nullopt, QString(" typed ")};
    EXPECT_EQ(InputBox("Caption", "Prompt", "default"), "default");
    EXPECT_EQ(InputBox("Caption", "Prompt", "default"), " typed ");
    EXPECT_EQ(dialogs->asked, (QStringList{"Caption", "Caption"}));
}

// The real input box, typed into and confirmed, is as wide as its caption needs.
TEST(DialogsTest, RealInputBoxIsWideEnoughForItsCaption)
{
    const QString caption = QStringLiteral("Inseririre identificativo combinazione");
    int width = 0;
    int captionWidth = 0;
    ModalLook look;
    // The callback runs on the next modal box. It measures the box and its title in a bold font,
    // then types "Live" and confirms with Return.
    LookAtNextModal(look, [&](QWidget& box) {
        width = box.width();
        QFont bold = box.font();
        bold.setBold(true);
        captionWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
        QTest::keyClicks(box.focusWidget(), QStringLiteral("Live"));
        QTest::keyClick(box.focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(caption, QStringLiteral("Identificativo"), QString()), QStringLiteral("Live"));
    EXPECT_EQ(look.title, caption);
    EXPECT_GT(width, captionWidth + 100) << "room for the title bar's icon and buttons";
}

TEST(DialogsTest, SaveDialogKeepsTheChosenNameOnlyWhenConfirmed)
{
    ScopedFakeDialogs dialogs;
    TSaveDialog dialog(nullptr);
    dialog.FileName = "before";
    // The cancelled first run leaves FileName as "before".
    dialogs->answers = {std::nullopt, QString("/tmp/chosen")};
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "before");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/tmp/chosen");
}

// The dialog asked about "list"; "list.jpg" is replaced only once the user agreed.
TEST(DialogsTest, SaveDialogAsksAboutAnExistingFileThatTheDefaultExtensionNames)
{
    ScopedFakeDialogs dialogs;
    ScopedFakeMessageBoxes boxes;
    TempFolder folder;
    const QString existing = folder.Write(QStringLiteral("list.jpg"), "the user's picture");
    TSaveDialog dialog(nullptr);
    dialog.Title = "Export";
    dialog.DefaultExt = "jpg";
    dialog.FileName = "before";
    boxes->answers = {MessageBoxResult::No, MessageBoxResult::Yes};
    const QString typed = folder.File(QStringLiteral("list"));
    // Runs one and two both type "list", which the default extension turns into the existing
    // list.jpg. The first asks and gets No, so Execute fails and FileName is kept. The second gets
    // Yes. Run three names a new file, so no box is shown, which is why there are exactly two
    // boxes. The box caption is the dialog's Title.
    dialogs->answers = {typed, typed, folder.File(QStringLiteral("other"))};
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "before");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, existing);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, folder.File(QStringLiteral("other.jpg")));
    ASSERT_EQ(boxes->boxes.size(), 2);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("list.jpg already exists.\nDo you want to replace it?"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Export"));
}

TEST(DialogsTest, SaveDialogStartsFromItsFileName)
{
    ScopedFakeDialogs dialogs;
    TSaveDialog dialog(nullptr);
    dialog.Title = "Rename";
    dialog.FileName = "/music/01. Track.wav";
    dialogs->answers = {QString("/music/renamed.wav")};
    EXPECT_TRUE(dialog.Execute());
    dialog.FileName = QString();
    // The one queued answer is used up, and the second run fails. fileNames shows each run opened
    // on the current FileName, including the empty one.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialogs->asked, (QStringList{"Rename", "Rename"}));
    EXPECT_EQ(dialogs->fileNames, (QStringList{"/music/01. Track.wav", QString()}));
}

TEST(DialogsTest, TheFolderDialogStartsInTheFolderGivenOrElseHome)
{
    const QString given = QDir::tempPath();
    const std::pair<QString, QString> cases[] = {
        {given, given},
        {QString(), QDir::homePath()},
        {QStringLiteral("/no/such/folder"), QDir::homePath()},
    };
    for (const auto& [folder, expected] : cases) {
        QString shown;
        // No fakes here, so a real QFileDialog opens. The zero timer fires once its modal loop
        // runs, reads the folder shown and rejects, so SelectDirectory returns false. A missing
        // folder falls back to home, as an empty one does.
        QTimer::singleShot(0, qApp, [&shown] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_FALSE(Dialogs().SelectDirectory(nullptr, QStringLiteral("Folder"), folder));
        EXPECT_EQ(QDir(shown), QDir(expected)) << folder.toStdString();
    }
}

// Once a termination signal has made the program end, no dialog waits for a person: each one
// asked for is answered as cancelled without showing. Run in a child, since the ending is for
// good; a dialog that does show ends the child with 3 from its own modal loop.
TEST(DialogsTest, NoDialogShowsOnceTheProgramIsEnding)
{
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, [] { std::_Exit(QApplication::activeModalWidget() ? 3 : 4); });
            qobject_cast<TApplication*>(QCoreApplication::instance())->SetEnding();
            int filterIndex = 1;
            const bool allCancelled = !Dialogs().SaveFileName(nullptr, "Save", "a.txt", "*.txt")
                                      && !Dialogs().InputText(nullptr, "Caption", "Prompt", "text")
                                      && !Dialogs().OpenFileName(nullptr, "Open", "a.txt")
                                      && !Dialogs().SelectDirectory(nullptr, "Folder", QDir::homePath())
                                      && !Dialogs().ChooseColor(nullptr, 0)
                                      && !Dialogs().OpenFileNames(nullptr, "Open", "*.txt")
                                      && !Dialogs().FilteredFileName(nullptr, true, "Save", "a.txt", "*.txt", filterIndex);
            std::_Exit(allCancelled ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
