#pragma once
// Native child windows that another library created in one of ours.

#include <QtGlobal>

// Maps every unmapped child of the X window: libmpv leaves the picture window it creates in a
// host window that is not shown yet unmapped for good. Nothing without an X display.
void MapChildWindows(quint64 window);
