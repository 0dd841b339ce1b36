/*
 * Destroys libmpv handles on detached threads with a bounded wait, counting unfinished ones so the
 * program can skip exit handlers while any remain.
 */
#include "platform/mci/MpvTeardown.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mpv/client.h>
#include <thread>

namespace {

std::atomic<int> teardownsUnderWay = 0;

} // namespace

void TerminateMpv(mpv_handle* handle)
{
    auto done = std::make_shared<std::promise<void>>();
    const std::future<void> finished = done->get_future();
    ++teardownsUnderWay;
    std::thread([handle, done] {
        mpv_terminate_destroy(handle);
        --teardownsUnderWay;
        done->set_value();
    }).detach();
    // Past the deadline the thread runs on; the shared promise stays alive for its set_value.
    finished.wait_for(std::chrono::milliseconds(MpvTeardownDeadlineMs));
}

int ExitStatusOnceMpvIsDown(int status)
{
    if (teardownsUnderWay == 0)
        return status;
    std::fflush(nullptr);
    std::_Exit(status);
}
