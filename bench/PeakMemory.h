#pragma once
// The peak resident size of this process so far, in KiB.

#include <sys/resource.h>

inline long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
