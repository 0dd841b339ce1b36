/*
 * Both functions go through the same SeamOf<IClock, SystemClock> instance, so Clock() returns
 * whatever InstallClock last put there.
 */
#include "vcl/core/Clock.h"

#include "vcl/core/Seam.h"

IClock& Clock()
{
    return SeamOf<IClock, SystemClock>().Get();
}

std::unique_ptr<IClock> InstallClock(std::unique_ptr<IClock> clock)
{
    return SeamOf<IClock, SystemClock>().Install(std::move(clock));
}
