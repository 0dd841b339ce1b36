/*
 * Checks how QtMessageBoxes turns a flag word into buttons, default button and icon, how buttons
 * map to result codes, and how a real QMessageBox is shown, answered, placed and sized. Each
 * RealBox test queues its answer or inspection before calling Show, so it runs inside the box's
 * own modal loop. BoxAnswer clicks a chosen button and records the box's text, caption and
 * modality. ModalLook with LookAtNextModal captures the box's frame, its parent's frame and the
 * screen area. Tests that register a main form clear it again before asserting, so a failed check
 * does not leave it set.
 */
#include "vcl/widgets/QtMessageBoxes.h"

#include "support/ModalProbe.h"
#include "support/WaitFor.h"
#include "vcl/widgets/Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct FlagsCase {
    const char* name;
    unsigned flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};

class Flags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(Flags, SelectButtonsDefaultAndIcon)
{
    EXPECT_EQ(QtMessageBoxes::Buttons(GetParam().flags), GetParam().buttons);
    EXPECT_EQ(QtMessageBoxes::DefaultButton(GetParam().flags), GetParam().defaultButton);
    EXPECT_EQ(QtMessageBoxes::Icon(GetParam().flags), GetParam().icon);
}

using MB = QMessageBox;
INSTANTIATE_TEST_SUITE_P(
    Cases, Flags,
    ::testing::Values(FlagsCase{"OkError", 0x10, MB::Ok, MB::Ok, MB::Critical},
                      FlagsCase{"YesNoQuestion", 0x24, MB::Yes | MB::No, MB::Yes, MB::Question},
                      FlagsCase{"YesNoDefaultNo", 0x124, MB::Yes | MB::No, MB::No, MB::Question},
                      FlagsCase{"OkCancelWarning", 0x31, MB::Ok | MB::Cancel, MB::Ok, MB::Warning},
                      FlagsCase{"YesNoCancelThird", 0x243, MB::Yes | MB::No | MB::Cancel, MB::Cancel,
                                MB::Information},
                      FlagsCase{"AbortRetryIgnore", 0x2, MB::Abort | MB::Retry | MB::Ignore, MB::Abort, MB::NoIcon},
                      FlagsCase{"RetryCancel", 0x5, MB::Retry | MB::Cancel, MB::Retry, MB::NoIcon},
                      FlagsCase{"DefaultBeyondTheButtons", 0x200, MB::Ok, MB::Ok, MB::NoIcon}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Results, AreTheWindowsCodes)
{
    // The mapping is fixed: Ok is 1, Cancel 2, up to No at 7.
    EXPECT_EQ(QtMessageBoxes::Result(MB::Ok), 1);
    EXPECT_EQ(QtMessageBoxes::Result(MB::Cancel), 2);
    EXPECT_EQ(QtMessageBoxes::Result(MB::Abort), 3);
    EXPECT_EQ(QtMessageBoxes::Result(MB::Retry), 4);
    EXPECT_EQ(QtMessageBoxes::Result(MB::Ignore), 5);
    EXPECT_EQ(QtMessageBoxes::Result(MB::Yes), 6);
    EXPECT_EQ(QtMessageBoxes::Result(MB::No), 7);
}

// Answers the next box with button once it is shown; records what it showed.
struct BoxAnswer {
    QString text;
    QString caption;
    bool applicationModal = false;

    void Answer(MB::StandardButton button)
    {
        // Queued so it runs only once the box's modal loop is running and the box is the active
        // modal widget.
        QTimer::singleShot(0, qApp, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failed ASSERT here returns only from this lambda, and the box is then left
            // unanswered.
            ASSERT_NE(box, nullptr);
            text = box->text();
            caption = box->windowTitle();
            applicationModal = box->windowModality() == Qt::ApplicationModal;
            box->button(button)->click();
        });
    }
};

TEST(RealBox, ShowsTheTextAndAnswersWithTheButtonChosen)
{
    QtMessageBoxes boxes;
    BoxAnswer answer;
    answer.Answer(MB::No);
    // No maps to result 7, and a box without a parent is application modal.
    EXPECT_EQ(boxes.Show(nullptr, QStringLiteral("Sovrascrivere?"), QStringLiteral("Sorvik - Conferma"), 0x24), 7);
    EXPECT_EQ(answer.text, QStringLiteral("Sovrascrivere?"));
    EXPECT_EQ(answer.caption, QStringLiteral("Sorvik - Conferma"));
    EXPECT_TRUE(answer.applicationModal);
    answer.Answer(MB::Retry);
    EXPECT_EQ(boxes.Show(nullptr, QStringLiteral("t"), QStringLiteral("c"), 0x5), 4);
}

TEST(RealBox, EscapeAnswersCancel)
{
    QtMessageBoxes boxes;
    QTimer::singleShot(0, qApp, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // Escape answers Cancel, result 2.
    EXPECT_EQ(boxes.Show(nullptr, QStringLiteral("t"), QStringLiteral("c"), 0x3), 2);
}

TEST(RealBox, BelongsToTheMainWindowAndIsCentredOnIt)
{
    TForm main(nullptr);
    main.setGeometry(30, 40, 700, 500);
    main.show();
    SetMainForm(&main);
    // Hidden as the tray hides it: the box still belongs to it.
    main.hide();
    QtMessageBoxes boxes;
    ModalLook look;
    LookAtNextModal(look);
    boxes.Show(nullptr, QStringLiteral("t"), QStringLiteral("c"), 0);
    SetMainForm(nullptr);
    EXPECT_TRUE(CentredOnParentInsideScreen(look));
}

// A box of the start (a missing language file, a wrong scheme), while the main window has not
// shown yet: in the middle of the screen, not on the window's place to come or at the corner.
TEST(RealBox, BeforeTheMainWindowFirstShowsItIsCentredOnTheScreen)
{
    TForm main(nullptr);
    main.setGeometry(30, 40, 700, 500);
    SetMainForm(&main);
    QtMessageBoxes boxes;
    ModalLook look;
    LookAtNextModal(look);
    boxes.Show(nullptr, QStringLiteral("File di lingua non trovato"), QStringLiteral("Errore"),
               MessageBoxFlags::IconError);
    SetMainForm(nullptr);
    ASSERT_TRUE(look.shown);
    // The main form is registered but has never been shown, so the box goes to the screen's
    // centre.
    EXPECT_EQ(look.frame.center(), look.screenArea.center());

    // Once the window is on the screen, its boxes stand over it.
    main.show();
    // The window must be mapped on the screen before its boxes are placed over it.
    ASSERT_TRUE(WaitFor([&] { return main.testAttribute(Qt::WA_Mapped); }));
    SetMainForm(&main);
    LookAtNextModal(look);
    boxes.Show(nullptr, QStringLiteral("t"), QStringLiteral("c"), 0);
    SetMainForm(nullptr);
    EXPECT_TRUE(CentredOnParentInsideScreen(look));
}

TEST(RealBox, IsWideEnoughForItsCaption)
{
    const QString caption = QStringLiteral("Sorvik - Conferma operazione di sovrascrittura");
    QtMessageBoxes boxes;
    int width = 0;
    QFont bold;
    ModalLook look;
    LookAtNextModal(look, [&](QWidget& box) {
        width = box.width();
        bold = box.font();
        box.close();
    });
    boxes.Show(nullptr, QStringLiteral("Ok?"), caption, 0x24);
    // The box's font is made bold for the measurement, and 100 pixels are added on top of the
    // caption's width.
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(caption) + 100);
}

TEST(RealBox, ShowsALongTextWhole)
{
    const QString text = QStringLiteral("Invalid scheme name: it must not be empty, start with a dot, or hold a slash, "
                                        "a backslash or two dots. Choose another name and confirm again.");
    QtMessageBoxes boxes;
    bool whole = false;
    ModalLook look;
    LookAtNextModal(look, [&](QWidget& box) {
        // Qt's own label inside the box, found by its object name.
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // A wrapped label must have enough height at its width; an unwrapped one must be at least
        // as wide as its hint.
        whole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                  : label->sizeHint().width() <= label->width();
        box.close();
    });
    boxes.Show(nullptr, text, QStringLiteral("Errore"), 0x10);
    EXPECT_TRUE(whole);
}

} // namespace
