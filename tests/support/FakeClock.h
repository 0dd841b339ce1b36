#pragma once
// A clock that shows the time the test sets. Install with ScopedFakeClock.

#include "support/ScopedFake.h"
#include "vcl/core/Clock.h"

class FakeClock : public IClock {
public:
    QDateTime Now() const override { return now; }
    QDateTime now = QDateTime(QDate(2011, 6, 7), QTime(10, 20, 30));
};

using ScopedFakeClock = ScopedFake<FakeClock, IClock, &InstallClock>;
