#pragma once
// Runs a test's checks in a child under an alarm, where what they wait for may hang (a sound
// server stopped): a hang ends the child and not the suite. The child is a fresh run of the test
// program ("threadsafe" death tests), so that it reads ALSA's configuration itself.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

// Ends a death test's child: 0 when its checks held, else 1 with what failed on its error
// output, which the parent shows.
[[noreturn]] inline void ExitTellingFailures()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i)
        std::fprintf(stderr, "%s\n", result->GetTestPartResult(i).message());
    std::fflush(stderr);
    std::_Exit(result->Failed() ? 1 : 0);
}

inline void RunInAChildUnderAnAlarm(const std::function<void()>& checks, unsigned seconds = 120)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(seconds);
            checks();
            ExitTellingFailures();
        },
        ::testing::ExitedWithCode(0), "");
}
