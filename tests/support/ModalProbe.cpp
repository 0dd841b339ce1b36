/*
 * CurrentLook snapshots a window's frame, its parent window's frame and its screen's area.
 * LookAtNextModal starts a 10 ms timer owned by qApp that polls for a visible modal window,
 * records it into the caller's look, then answers or closes it. The caller's look must stay alive
 * until the probe fires or the arming test ends. CentredOnParentInsideScreen judges such a look,
 * and RunEventLoop runs exec under a give-up timer.
 */
#include "support/ModalProbe.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

ModalLook CurrentLook(const QWidget& window)
{
    ModalLook look;
    look.shown = window.isVisible();
    look.title = window.windowTitle();
    look.frame = window.frameGeometry();
    // Takes the frame of the parent's top-level window. Without a parent, parentFrame stays empty,
    // and that empty frame is how the check below recognises a missing parent.
    if (const QWidget* parent = window.parentWidget())
        look.parentFrame = parent->window()->frameGeometry();
    look.screenArea = window.screen()->availableGeometry();
    return look;
}

void LookAtNextModal(ModalLook& look, std::function<void(QWidget&)> answer)
{
    // Polled: the window shows inside a call the test is waiting in. A probe whose window never
    // showed ends with its test, so it can answer no window of a later one.
    const ::testing::TestInfo* armedIn = ::testing::UnitTest::GetInstance()->current_test_info();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, armedIn, &look, answer = std::move(answer)] {
        const bool testEnded = ::testing::UnitTest::GetInstance()->current_test_info() != armedIn;
        QWidget* window = QApplication::activeModalWidget();
        // Keeps polling while the arming test runs and no modal window is visible.
        if (!testEnded && (!window || !window->isVisible()))
            return;
        // deleteLater defers the deletion to the event loop, so this lambda can finish running on
        // the timer it belongs to.
        timer->deleteLater();
        timer->stop();
        // Once its test has ended, the probe stops without touching look, which may no longer
        // exist.
        if (testEnded)
            return;
        look = CurrentLook(*window);
        if (answer)
            answer(*window);
        else
            window->close();
    });
    timer->start(10);
}

::testing::AssertionResult CentredOnParentInsideScreen(const ModalLook& look)
{
    if (!look.shown)
        return ::testing::AssertionFailure() << "no modal window showed";
    if (look.parentFrame.isEmpty())
        return ::testing::AssertionFailure() << "'" << look.title.toStdString() << "' has no parent";
    const QPoint offset = look.frame.center() - look.parentFrame.center();
    // Allows 2 pixels in total: an offset of (1,1) passes, (2,1) fails.
    if (offset.manhattanLength() > 2)
        return ::testing::AssertionFailure() << "'" << look.title.toStdString() << "' is " << offset.x() << ","
                                             << offset.y() << " off its parent's centre";
    if (!look.screenArea.contains(look.frame))
        return ::testing::AssertionFailure() << "'" << look.title.toStdString() << "' leaves the screen";
    return ::testing::AssertionSuccess();
}

int RunEventLoop(int giveUpMs)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // exit(-1) makes the exec below return -1. giveUp lives on the stack, so it is gone once exec
    // returns.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(giveUpMs);
    return QApplication::exec();
}
