#pragma once
// A look at a modal window as it shows, the way a user sees its place: its frame, its parent's
// and its screen's; and the program's event loop run as the program runs it. Widget tests only.

#include <QRect>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

class QWidget;

struct ModalLook {
    bool shown = false;
    QString title;
    QRect frame;
    // The frame of the window it belongs to; empty without one.
    QRect parentFrame;
    QRect screenArea;
};

// window's place as it is now, the way LookAtNextModal records it.
ModalLook CurrentLook(const QWidget& window);

// Once the next modal window (a form or a box) shows, records it in look and runs answer on it;
// without an answer the window is closed.
void LookAtNextModal(ModalLook& look, std::function<void(QWidget&)> answer = {});

// The window showed with a parent, centred on it, and inside its screen's available area.
::testing::AssertionResult CentredOnParentInsideScreen(const ModalLook& look);

// Runs the application's event loop until something ends it, and returns its exit code; -1
// when nothing ended it within giveUpMs.
int RunEventLoop(int giveUpMs);
