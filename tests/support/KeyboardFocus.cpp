/*
 * Waits for the widget's window to become active, then sets the focus and waits until the
 * application reports it, returning a failure that names the widget and which step never happened.
 */
#include "support/KeyboardFocus.h"

#include "support/WaitFor.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

::testing::AssertionResult FocusForKeys(QWidget& widget)
{
    if (!QTest::qWaitForWindowActive(widget.window(), GenerousWaitMs))
        return ::testing::AssertionFailure() << "the window of '" << widget.objectName().toStdString()
                                             << "' never became active";
    widget.setFocus();
    if (!WaitFor([&] { return QApplication::focusWidget() == &widget; }))
        return ::testing::AssertionFailure() << "'" << widget.objectName().toStdString() << "' never got the focus";
    return ::testing::AssertionSuccess();
}
