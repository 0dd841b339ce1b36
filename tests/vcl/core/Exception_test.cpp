#include "vcl/core/Exception.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

std::exception_ptr Raised(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

struct MessageCase {
    const char* name;
    std::function<void()> raise;
    const char* shown;
};

class ExceptionMessageOf : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ExceptionMessageOf, ACaughtException)
{
    EXPECT_EQ(ExceptionMessage(Raised(GetParam().raise)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionMessageOf,
    ::testing::Values(MessageCase{"OwnException", [] { throw Exception(QStringLiteral("Drive not ready: città")); },
                                  "Drive not ready: città"},
                      MessageCase{"FileError", [] { throw EFCreateError(QStringLiteral("/x/è.wav")); },
                                  "Cannot create file \"/x/è.wav\""},
                      MessageCase{"StandardException", [] { throw std::runtime_error("bad thing: città"); },
                                  "bad thing: città"},
                      MessageCase{"AnythingElse", [] { throw 42; }, "Unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExceptionMessage, OfAnExceptionTakesTheOwnMessageThroughABaseReference)
{
    const EFOpenError error(QStringLiteral("/ünï.ogg"));
    const std::exception& base = error;
    EXPECT_EQ(ExceptionMessage(base), QStringLiteral("Cannot open file \"/ünï.ogg\""));
    EXPECT_EQ(ExceptionMessage(std::logic_error("plain")), QStringLiteral("plain"));
}

} // namespace
