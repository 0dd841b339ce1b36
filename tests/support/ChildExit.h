#pragma once
// Ends a death test's child: 0 when its checks held, else 1 with what failed on its error
// output, which the parent shows. It leaves out the exit handlers, which could wait on what the
// child left hanging.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

[[noreturn]] inline void ExitTellingFailures()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i)
        std::fprintf(stderr, "%s\n", result->GetTestPartResult(i).message());
    std::fflush(stderr);
    std::_Exit(result->Failed() ? 1 : 0);
}
