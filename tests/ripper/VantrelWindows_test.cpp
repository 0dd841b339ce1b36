// The main window's modal windows and boxes as the user sees them, its width, and its life in
// the tray.

#include "RipperTest.h"

#include "Support/core/Supportmsg.h"
#include "support/ModalProbe.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/QtMessageBoxes.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The real boxes for one test, answered by the test like a user.
class ScopedRealMessageBoxes {
public:
    ScopedRealMessageBoxes() : m_previous(InstallMessageBoxes(std::make_unique<QtMessageBoxes>())) {}
    ~ScopedRealMessageBoxes() { InstallMessageBoxes(std::move(m_previous)); }
    ScopedRealMessageBoxes(const ScopedRealMessageBoxes&) = delete;
    ScopedRealMessageBoxes& operator=(const ScopedRealMessageBoxes&) = delete;

private:
    std::unique_ptr<IMessageBoxes> m_previous;
};

class VantrelWindowsTest : public RipperTest {
protected:
    // The main window, smaller than the screen and away from its centre, as a user may leave it.
    std::unique_ptr<TFormVantrel> PlacedWindow()
    {
        auto window = ShowWindow();
        // Placed at a corner and smaller than the screen, so a modal window centred on the screen
        // would sit in a different place from one centred on this window.
        window->setGeometry(10, 20, 640, 480);
        return window;
    }

    // Looks at the modal window that command opens, and closes it (answer may do more first).
    ModalLook LookAt(const std::function<void()>& command, std::function<void(QWidget&)> answer = {})
    {
        // The look is armed before the command runs, so the window the command opens is the one
        // that gets looked at and closed.
        ModalLook look;
        LookAtNextModal(look, std::move(answer));
        command();
        return look;
    }
};

TEST_F(VantrelWindowsTest, EveryModalWindowIsCentredOnTheMainWindowAndInsideTheScreen)
{
    // A drive with a disc in it, so the scan below has tracks to list before the commands open
    // their windows.
    cd->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 750}, {}, 1500});
    const auto window = PlacedWindow();
    TFormVantrel* target = window.get();
    target->BtnScanCD->click();
    // The match chooser is given a single entry to offer.
    TStringList entries;
    entries.Add(QStringLiteral("rock 1234abcd / Artist / Album"));
    // Each pair holds a name for the failure message and the click or call that opens one modal
    // window.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"settings", [target] { QTest::mouseClick(target->BtnImpostazioni, Qt::LeftButton); }},
        {"log viewer", [target] { QTest::mouseClick(target->BtnLog, Qt::LeftButton); }},
        {"about box", [target] { target->PopAutore->trigger(); }},
        {"match chooser", [target, &entries] { target->ChooseMatches(QStringLiteral("Matches"), entries); }},
        {"file list", [target] {
             target->EditDirectory->setText(QStringLiteral("/tmp/music"));
             target->StartProcessing(false);
         }},
    };
    // A failure names the command whose window was off-centre or crossed the screen's edge.
    for (const auto& [name, command] : commands)
        EXPECT_TRUE(CentredOnParentInsideScreen(LookAt(command))) << name;
    // Closing the file list leaves no processing running after StartProcessing.
    EXPECT_FALSE(target->Processing());

    // The exit question goes through the message boxes, so the real boxes are installed for this
    // last check only, until the end of the test.
    const ScopedRealMessageBoxes realBoxes;
    EXPECT_TRUE(CentredOnParentInsideScreen(LookAt([target] { target->PopEsciClick(target); })))
        << "exit question";
}

TEST_F(VantrelWindowsTest, EscapeClosesTheLogViewer)
{
    const auto window = PlacedWindow();
    const ModalLook look = LookAt([&] { QTest::mouseClick(window->BtnLog, Qt::LeftButton); },
                                  [](QWidget& viewer) {
                                      // Where a user's key goes: the control with the focus.
                                      QWidget* focus = QApplication::focusWidget();
                                      // When no control has the focus, the key goes to the viewer
                                      // itself.
                                      QTest::keyClick(focus ? focus : &viewer, Qt::Key_Escape);
                                  });
    ASSERT_TRUE(look.shown);
    // No modal window remains, so Escape closed the viewer.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(VantrelWindowsTest, InTheTrayABoxAndNoToTheExitQuestionLeaveTheProgramRunning)
{
    // Both the plain box and the exit question must be real windows here, so that closing them can
    // affect the running event loop.
    const ScopedRealMessageBoxes realBoxes;
    const auto window = ShowWindow();
    TFormVantrel* target = window.get();
    // Hidden as the tray icon hides a minimised window.
    SetHiddenInTray(target, true);
    target->hide();
    std::vector<QString> seen;
    // Fires only in a loop that is still running after the boxes closed.
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // Posted with zero delay, so the boxes open inside the loop started by RunEventLoop below.
    QTimer::singleShot(0, qApp, [&seen, &stillRunning, target] {
        ModalLook box;
        // No answer is given, so the box is only looked at and closed.
        LookAtNextModal(box);
        ShowMessageBox(QStringLiteral("Disc changed"), QStringLiteral("Sorvik"), 0);
        seen.push_back(box.title);
        ModalLook question;
        // The test fails at once if the exit question is not a QMessageBox; otherwise its No
        // button is clicked.
        LookAtNextModal(question, [](QWidget& shown) {
            auto* box = qobject_cast<QMessageBox*>(&shown);
            ASSERT_NE(box, nullptr);
            box->button(QMessageBox::No)->click();
        });
        target->PopEsciClick(target);
        seen.push_back(question.title);
        // Started only after both boxes have closed; 50 ms later it ends the loop with 7.
        stillRunning.start(50);
    });
    // A result of 7 means the loop outlived both boxes.
    EXPECT_EQ(RunEventLoop(10000), 7);
    EXPECT_EQ(seen, std::vector<QString>({"Sorvik", "Confirm operation"}));
    // Answering No leaves the window hidden in the tray rather than showing it again.
    EXPECT_FALSE(target->isVisible());

    // Yes ends the program.
    ModalLook question;
    LookAtNextModal(question, [](QWidget& shown) {
        // Yes ends the program, so the loop returns 0 rather than 7.
        qobject_cast<QMessageBox*>(&shown)->button(QMessageBox::Yes)->click();
    });
    QTimer::singleShot(0, qApp, [target] { target->PopEsciClick(target); });
    EXPECT_EQ(RunEventLoop(10000), 0);
}

TEST_F(VantrelWindowsTest, ALongStatusLeavesTheWidthAloneAndIsShownCut)
{
    const auto window = PlacedWindow();
    const int width = window->width();
    // Repeated eight times, so the text is far wider than the 640-pixel window.
    const QString text = QStringLiteral("Errore in estrazione traccia 12: impossibile leggere il settore ").repeated(8);
    window->SetStatus(2, text);
    QCoreApplication::processEvents();
    // The status must not widen the window, nor raise its minimum width above the width it has.
    EXPECT_EQ(window->width(), width);
    EXPECT_LE(window->minimumSizeHint().width(), width);
    // The label shows the text cut short, ending in an ellipsis (U+2026), while Caption keeps the
    // whole text.
    EXPECT_TRUE(window->LblProgress->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(window->LblProgress->Caption(), text);
}

TEST_F(VantrelWindowsTest, TheTitleColumnTakesTheSpareWidthOfAWiderWindow)
{
    const auto window = PlacedWindow();
    QCoreApplication::processEvents();
    TListView* list = window->CheckListTracce;
    // Column 1 is the title and column 2 the duration, both measured at the first layout.
    const int title = list->Columns().Items(1).Width();
    const int duration = list->Columns().Items(2).Width();
    const int listWidth = list->viewport()->width();
    // As maximised on a screen larger than the test's.
    window->resize(window->width() + 500, window->height());
    QCoreApplication::processEvents();
    // Guards the check below: the viewport must really have grown.
    ASSERT_GT(list->viewport()->width(), listWidth);
    // The title column takes the whole gain: if the viewport grew by 500 pixels, the title column
    // is 500 pixels wider.
    EXPECT_EQ(list->Columns().Items(1).Width(), title + list->viewport()->width() - listWidth);
    EXPECT_EQ(list->Columns().Items(2).Width(), duration);
}

} // namespace
