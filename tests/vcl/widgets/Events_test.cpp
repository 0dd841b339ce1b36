/*
 * Checks that the widget classes' events run when their Qt signals fire, each getting the widget
 * as sender, and that an exception thrown from a handler or from a queued call is shown in an
 * error box and not passed on to the caller. The fixture swaps real dialogs for
 * ScopedFakeMessageBoxes, which records every box shown. It also sets a known application title so
 * the box caption can be checked. Each TEST_F builds its widgets on the fixture's form, triggers
 * them, and then reads what the handlers collected or what boxes were recorded.
 */
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"
#include "support/FakeMessageBoxes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class EventsTest : public ::testing::Test {
protected:
    // Records the boxes shown while the fixture lives, so tests read them from boxes->boxes and no
    // real dialog opens.
    ScopedFakeMessageBoxes boxes;
    TForm form{nullptr};

    // Sets a known title for the caption checks; the destructor clears it so later tests start
    // without one.
    EventsTest() { SetApplicationTitle(QStringLiteral("Sorvik")); }
    ~EventsTest() override { SetApplicationTitle(QString()); }
};

TEST_F(EventsTest, QtSignalsFireTheEventsWithTheirSender)
{
    auto* button = new TBitBtn(&form);
    auto* edit = new TEdit(&form);
    auto* check = new TCheckBox(&form);
    auto* combo = new TComboBox(&form);
    auto* item = new TMenuItem(&form);
    QList<TObject*> senders;
    const TNotifyEvent record = [&](TObject* sender) { senders.append(sender); };
    button->OnClick = record;
    edit->OnChange = record;
    check->OnClick = record;
    combo->OnChange = record;
    item->OnClick = record;

    button->click();
    edit->setText(QStringLiteral("x"));
    check->setChecked(true);
    combo->Items().Add(QStringLiteral("a"));
    // A combo box reports a pick through activated; the item is added first so that index 0
    // exists.
    emit combo->activated(0);
    item->trigger();
    EXPECT_EQ(senders, (QList<TObject*>{button, edit, check, combo, item}));
}

TEST_F(EventsTest, AnEmptyEventDoesNothing)
{
    auto* button = new TButton(&form);
    button->click();
    // With no handler assigned, a click must neither fail nor show a box.
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(EventsTest, ReplacingAnEventChangesWhatRuns)
{
    auto* button = new TButton(&form);
    int first = 0;
    int second = 0;
    button->OnClick = [&](TObject*) { ++first; };
    button->click();
    // Assigning replaces the handler and does not add a second one, so each counter ends at
    // exactly 1.
    button->OnClick = [&](TObject*) { ++second; };
    button->click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// One kind of thrown value: name labels the test instance, raise throws it, and shown is the box
// text expected for it.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    const char* shown;
};

class ExceptionDisplay : public EventsTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ExceptionDisplay, AnExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    auto* button = new TButton(&form);
    bool after = false;
    button->OnClick = [&](TObject*) { GetParam().raise(); };
    button->click();
    // Reached only because click returned normally after the handler threw.
    after = true;
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Sorvik"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::Ok | MessageBoxFlags::IconError);
    EXPECT_TRUE(after);
}

// The library's own Exception keeps its non-ASCII message, a std::runtime_error shows its what()
// text, and a thrown int shows a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionDisplay,
    ::testing::Values(ThrowCase{"OwnException", [] { throw Exception(QStringLiteral("Drive not ready: città")); },
                                "Drive not ready: città"},
                      ThrowCase{"StandardException", [] { throw std::runtime_error("bad thing"); }, "bad thing"},
                      ThrowCase{"AnythingElse", [] { throw 42; }, "Unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventsTest, AnExceptionReachingTheEventLoopIsShownToo)
{
    QObject target;
    // The lambda runs from processEvents as a queued call, not from a widget event, and its
    // exception still ends in one box.
    QMetaObject::invokeMethod(
        &target, [] { throw Exception(QStringLiteral("From a queued call")); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("From a queued call"));
}

} // namespace
