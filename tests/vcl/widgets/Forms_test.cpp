/*
 * Drives TForm's modal loop, placement, closing, naming and key preview, plus two placement
 * helpers, through real Qt windows. Modal tests queue their actions with WhenModal before calling
 * ShowModal, so the actions run inside the form's own event loop, and then check the returned
 * modal result. The ModalOverMain fixture registers a shown main window so that modal forms and
 * their placement can be checked against it. ModalLook and LookAtNextModal capture the geometry of
 * the next modal window. MovedInside and PlaceOffCopies are checked as pure rectangle functions
 * over a 1000x800 area.
 */
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/QtMessageBoxes.h"
#include "vcl/widgets/StdCtrls.h"
#include "support/KeyboardFocus.h"
#include "support/ModalProbe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs action once the modal loop is running.
void WhenModal(std::function<void()> action)
{
    // A zero-delay timer fires only when an event loop processes events, so an action queued
    // before ShowModal runs inside its loop.
    QTimer::singleShot(0, qApp, std::move(action));
}

TEST(ShowModal, ReturnsTheModalResultOfTheButtonClicked)
{
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->ModalResult = mrOk;
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    WhenModal([&] {
        EXPECT_TRUE(form.isModal());
        ok->click();
    });
    // The OnClick handler still runs before the button's ModalResult ends the loop, and on return
    // the form is hidden and no longer modal.
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isModal());
}

TEST(ShowModal, SetModalResultEndsIt)
{
    TForm form(nullptr);
    WhenModal([&] { form.SetModalResult(mrNo); });
    EXPECT_EQ(form.ShowModal(), mrNo);
}

TEST(ShowModal, ClosingTheWindowCancels)
{
    TForm form(nullptr);
    WhenModal([&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// A button left at its default ModalResult does not end the loop, so the form must still be
// visible afterwards.
TEST(ShowModal, AButtonWithoutModalResultLeavesItOpen)
{
    TForm form(nullptr);
    auto* apply = new TButton(&form);
    WhenModal([&] {
        apply->click();
        EXPECT_TRUE(form.isVisible());
        form.SetModalResult(mrYes);
    });
    EXPECT_EQ(form.ShowModal(), mrYes);
}

TEST(ShowModal, CloseQueryCanRefuseAndTheLoopGoesOn)
{
    TForm form(nullptr);
    bool allow = false;
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = allow;
    };
    WhenModal([&] {
        // The first request is refused by OnCloseQuery: the form stays visible and its ModalResult
        // is reset to mrNone, so the second request is needed and queries ends at 2.
        form.SetModalResult(mrOk);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ModalResult(), mrNone);
        allow = true;
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
}

TEST(ShowModal, AShowHandlerMayEndItAtOnce)
{
    TForm form(nullptr);
    // The result is set during showing, before the loop starts, and ShowModal still returns it at
    // once.
    form.OnShow = [&](TObject*) { form.SetModalResult(mrIgnore); };
    EXPECT_EQ(form.ShowModal(), mrIgnore);
}

// A main window away from the screen's centre, as the user left it.
class ModalOverMain : public ::testing::Test {
protected:
    TForm main{nullptr};

    ModalOverMain()
    {
        // Kept away from the screen's centre so that centring on the main window can be told apart
        // from centring on the screen.
        main.resize(500, 400);
        main.move(40, 60);
        main.show();
        SetMainForm(&main);
    }
    // Clears the registered main form so that later tests do not see a form that is already
    // destroyed.
    ~ModalOverMain() override { SetMainForm(nullptr); }
};

TEST_F(ModalOverMain, AModalFormIsADialogOfTheMainWindowCentredOnIt)
{
    TForm form(nullptr);
    form.resize(200, 100);
    ModalLook look;
    Qt::WindowType type = Qt::Window;
    // The callback closes the window, so ShowModal returns mrCancel.
    LookAtNextModal(look, [&](QWidget& window) {
        type = window.windowType();
        window.close();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // A form created without a parent is given the main window as parent and shown as a dialog.
    EXPECT_EQ(form.parentWidget(), &main);
    EXPECT_EQ(type, Qt::Dialog);
    EXPECT_TRUE(CentredOnParentInsideScreen(look));
}

TEST_F(ModalOverMain, AFormOpenedByAModalFormBelongsToItAndStaysOnTheScreen)
{
    TForm outer(nullptr);
    outer.resize(300, 200);
    TForm inner(nullptr);
    // Larger than the space left of the outer form's centre: it moves in, not off the screen.
    const QRect area = main.screen()->availableGeometry();
    // With this width the centred place would cross the screen edge, so only x may move while the
    // vertical centre stays on the outer form's.
    inner.resize(area.width() - 100, 150);
    ModalLook look;
    outer.OnShow = [&](TObject*) {
        // Queued from OnShow, so inner opens while outer's modal loop runs; closing outer then
        // ends that loop.
        QTimer::singleShot(0, qApp, [&] {
            LookAtNextModal(look);
            inner.ShowModal();
            outer.close();
        });
    };
    outer.ShowModal();
    // The modal form already open, not the main window, becomes the parent.
    EXPECT_EQ(inner.parentWidget(), &outer);
    ASSERT_TRUE(look.shown);
    EXPECT_TRUE(look.screenArea.contains(look.frame));
    EXPECT_EQ(look.frame.center().y(), look.parentFrame.center().y());
}

TEST_F(ModalOverMain, APlacedFormKeepsItsPlace)
{
    TForm form(nullptr);
    // A geometry set in OnShow is kept; ShowModal does not centre the form over it.
    form.OnShow = [&](TObject*) { form.setGeometry(300, 320, 200, 100); };
    QPoint shownAt;
    WhenModal([&] {
        shownAt = form.geometry().topLeft();
        form.close();
    });
    form.ShowModal();
    EXPECT_EQ(shownAt, QPoint(300, 320));
}

TEST(ShowModal, EscapeThatNoControlTakesCancels)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    WhenModal([&] {
        // Focus must reach the edit first, or the Escape key would not pass through it to the
        // form.
        EXPECT_TRUE(FocusForKeys(*edit));
        // The edit does not use Escape, so the form takes it and answers mrCancel.
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(ShowModal, HidingOrFreeingTheFormEndsIt)
{
    TForm hidden(nullptr);
    WhenModal([&] { hidden.hide(); });
    EXPECT_EQ(hidden.ShowModal(), mrCancel);

    auto* freed = new TForm(nullptr);
    // The pointer is captured by value because the form is deleted while its own ShowModal is
    // still running, which then returns mrCancel.
    WhenModal([freed] { delete freed; });
    EXPECT_EQ(freed->ShowModal(), mrCancel);
}

TEST(ShowModal, WithoutAMainWindowTheFormIsCentredOnTheScreen)
{
    TForm form(nullptr);
    form.resize(220, 120);
    ModalLook look;
    LookAtNextModal(look);
    form.ShowModal();
    EXPECT_EQ(look.frame.center(), look.screenArea.center());
}

// The program is told to end while a box over a modal form waits: both are answered as their
// Cancel, the form whatever its close handler says, and each returns in its turn.
TEST(CancelModalWindows, AnswersABoxAndTheModalFormUnderItAsCancel)
{
    TForm form(nullptr);
    form.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    QtMessageBoxes boxes;
    int boxAnswer = 0;
    WhenModal([&] {
        // Queued before the box opens, so it runs inside the box's own loop and answers the box,
        // then the form under it.
        WhenModal([] { CancelModalWindows(); });
        boxAnswer = boxes.Show(&form, QStringLiteral("Sovrascrivere?"), QStringLiteral("Conferma"),
                               MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion);
    });
    // mrCancel is returned even though OnCloseQuery refuses every close.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(boxAnswer, MessageBoxResult::Cancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct InsideCase {
    const char* name;
    QRect rect;
    QRect expected;
};

class MovedInsideArea : public ::testing::TestWithParam<InsideCase> {};

TEST_P(MovedInsideArea, MovesAsLittleAsNeeded)
{
    // OffTheRightBottom: 950+100 exceeds 1000, so x becomes 900; 790+50 exceeds 800, so y becomes
    // 750. A rect wider than the area gets x = 0 and keeps its y.
    EXPECT_EQ(MovedInside(GetParam().rect, QRect(0, 0, 1000, 800)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedInsideArea,
    ::testing::Values(InsideCase{"Inside", {10, 20, 100, 50}, {10, 20, 100, 50}},
                      InsideCase{"OffTheLeftTop", {-30, -5, 100, 50}, {0, 0, 100, 50}},
                      InsideCase{"OffTheRightBottom", {950, 790, 100, 50}, {900, 750, 100, 50}},
                      InsideCase{"LargerKeepsTheTopLeft", {-10, 100, 1200, 50}, {0, 100, 1200, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
    const char* name;
    QPoint at;
    QList<QPoint> taken;
    QPoint expected;
};

class PlaceOffCopiesArea : public ::testing::TestWithParam<CopyCase> {};

TEST_P(PlaceOffCopiesArea, StepsOffEveryCopyWithinTheArea)
{
    const CopyCase& c = GetParam();
    // Each case uses a 300x200 rect in a 1000x800 area with a step of 24.
    EXPECT_EQ(PlaceOffCopies(QRect(c.at, QSize(300, 200)), QRect(0, 0, 1000, 800), c.taken, 24), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceOffCopiesArea,
    ::testing::Values(CopyCase{"Free", {100, 100}, {{100, 124}, {50, 50}}, {100, 100}},
                      CopyCase{"OnOne", {100, 100}, {{100, 100}}, {124, 124}},
                      CopyCase{"OnACascade", {100, 100}, {{100, 100}, {124, 124}}, {148, 148}},
                      CopyCase{"AtTheBottomRight", {700, 600}, {{700, 600}}, {0, 0}},
                      CopyCase{"AtTheBottomRightWithTheCornerTaken", {700, 600}, {{700, 600}, {0, 0}}, {24, 24}},
                      CopyCase{"EveryStepTakenStopsAfterAsManySteps", {0, 0}, {{0, 0}, {24, 24}}, {48, 48}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, ItsAcceptedCloseEndsTheProgramAndNothingElseDoes)
{
    // Closing the last window must not end the program by itself; only the main window's accepted
    // close does.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    TForm main(nullptr);
    SetMainForm(&main);
    main.show();
    TForm other(nullptr);
    other.show();
    bool refuse = true;
    main.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = !refuse; };
    std::vector<QString> steps;
    // Runs only while the loop still runs after the last visible window closed.
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
        steps.push_back(QStringLiteral("running"));
        refuse = false;
        // Now accepted; "closed" is still recorded, so ending the program lets the handler finish
        // before the loop exits with 0.
        main.close();
        steps.push_back(QStringLiteral("closed"));
    });
    QTimer::singleShot(0, qApp, [&] {
        // Hiding main, closing other and a refused close of main together must leave the loop
        // running, which the "running" step shows.
        main.hide();
        other.close();
        main.close();
        later.start(20);
    });
    EXPECT_EQ(RunEventLoop(5000), 0);
    EXPECT_EQ(steps, std::vector<QString>({"running", "closed"}));
    SetMainForm(nullptr);
}

TEST(Close, ActionsOfTheCloseEvent)
{
    TForm form(nullptr);
    TCloseAction action = caNone;
    form.OnClose = [&](TObject*, TCloseAction& a) { a = action; };
    form.show();
    // With caNone the close is refused: close returns false and the form stays visible.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    action = caHide;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(Close, FreeOnClose)
{
    QPointer<TForm> form = new TForm(nullptr);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->show();
    form->close();
    // caFree deletes the form later, so the deferred deletion is run here before QPointer and
    // OnDestroy are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(destroyed);
}

TEST(Events, ShowAndResize)
{
    TForm form(nullptr);
    int shows = 0;
    int resizes = 0;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        ++shows;
    };
    form.OnResize = [&](TObject*) { ++resizes; };
    form.show();
    form.resize(321, 123);
    // The resize reaches the form through events, and it may arrive more than once, hence at least
    // one.
    QCoreApplication::processEvents();
    EXPECT_EQ(shows, 1);
    EXPECT_GE(resizes, 1);
    form.hide();
    form.show();
    // OnShow runs again on each show after a hide.
    EXPECT_EQ(shows, 2);
}

TEST(Names, AFurtherWindowOfANameGetsANumber)
{
    TForm first(nullptr);
    first.SetName(QStringLiteral("FormImpostazioni"));
    TForm second(nullptr);
    second.SetName(QStringLiteral("FormImpostazioni"));
    TForm third(nullptr);
    third.SetName(QStringLiteral("FormImpostazioni"));
    EXPECT_EQ(first.Name(), QStringLiteral("FormImpostazioni"));
    // A name already used by another form gets the next free suffix, _1 and then _2.
    EXPECT_EQ(second.Name(), QStringLiteral("FormImpostazioni_1"));
    EXPECT_EQ(third.Name(), QStringLiteral("FormImpostazioni_2"));
    // Setting a form's own current name again keeps it and does not give it _3.
    third.SetName(QStringLiteral("FormImpostazioni_2"));
    EXPECT_EQ(third.Name(), QStringLiteral("FormImpostazioni_2"));
}

TEST(Names, GetParentFormFindsTheWindowOfAControl)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    auto* button = new TButton(&form, panel);
    // The form is found even though the button is created with the panel as well; a null control
    // gives null.
    EXPECT_EQ(GetParentForm(button), &form);
    EXPECT_EQ(GetParentForm(nullptr), nullptr);
}

class KeyPreview : public ::testing::Test {
protected:
    TForm form{nullptr};
    TEdit* edit = new TEdit(&form);
    QList<int> keys;
    bool consume = false;

    KeyPreview()
    {
        form.OnKeyDown = [this](TObject*, int& key, Qt::KeyboardModifiers) {
            keys.append(key);
            // A handler eats a key by setting it to 0.
            if (consume)
                key = 0;
        };
    }
    void SetUp() override
    {
        form.show();
        // Asserted in SetUp rather than in the constructor, since a failed ASSERT returns from a
        // void function.
        ASSERT_TRUE(FocusForKeys(*edit));
    }
};

TEST_F(KeyPreview, OnTheWindowSeesKeysOfItsControlsFirstAndOnce)
{
    form.SetKeyPreview(true);
    QTest::keyClick(edit, Qt::Key_A);
    // With preview on, the form sees each key once before the edit, and the edit still gets the
    // key unless it is eaten.
    EXPECT_EQ(keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    consume = true;
    QTest::keyClick(edit, Qt::Key_B);
    // B was set to 0 by the form's handler, so the edit's text stays "a".
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F1}));
}

TEST_F(KeyPreview, OffTheControlKeepsItsKeys)
{
    // With preview off, the form's OnKeyDown does not run and the edit gets the key.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

} // namespace
