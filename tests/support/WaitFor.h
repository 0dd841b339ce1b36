#pragma once
// Waits, processing events, for the state a test checks instead of assuming when it arrives:
// on a busy machine a window is shown, placed and drawn, and a thread or process gets where it
// is going, seconds later than on an idle one. The limit only bounds a test that fails.

#include <QtCore/qtestsupport_core.h>

inline constexpr int GenerousWaitMs = 60000;

template <typename Predicate>
bool WaitFor(Predicate predicate, int limitMs = GenerousWaitMs)
{
    return QTest::qWaitFor(predicate, limitMs);
}
