#pragma once
// The seam through which the programs read the wall clock, so that tests can set the time
// (a report written just before and just after midnight, an alarm that falls due). The
// system clock serves unless a test installed another.

#include <QDateTime>
#include <memory>

class IClock {
public:
    virtual ~IClock() = default;
    // The local date and time now.
    virtual QDateTime Now() const = 0;
};

class SystemClock : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

IClock& Clock();
// Returns the clock installed before, so it can be put back.
std::unique_ptr<IClock> InstallClock(std::unique_ptr<IClock> clock);
