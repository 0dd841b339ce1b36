#pragma once
// Puts the keyboard focus where a test's keys are to go, as a user's keys find it: in the
// focus widget of the active window. A window is active, and a focus set in it is the
// application's, only once the window system has said so, which on a busy machine comes late.
// Widget tests only.

#include <gtest/gtest.h>

class QWidget;

// Waits for widget's window to be active, gives widget the focus and waits until it has it.
::testing::AssertionResult FocusForKeys(QWidget& widget);
