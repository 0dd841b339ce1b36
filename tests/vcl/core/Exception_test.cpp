/*
 * Tests how thrown values are described: the message shown for the project's own, standard and
 * foreign exceptions, their class names, and, for the project's own exceptions, the source file
 * and line where they were raised.
 */
#include "vcl/core/Exception.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs raise and returns what it threw as an exception_ptr, or a null one if it threw nothing.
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

// The last lambda names each case after its name field, so each case is reported by that name.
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
    // The message must come from the file error itself even when it is reached only as a
    // std::exception.
    const EFOpenError error(QStringLiteral("/ünï.ogg"));
    const std::exception& base = error;
    EXPECT_EQ(ExceptionMessage(base), QStringLiteral("Cannot open file \"/ünï.ogg\""));
    EXPECT_EQ(ExceptionMessage(std::logic_error("plain")), QStringLiteral("plain"));
}

// Takes the base constructors, yet its reported class name and raise site must still be its own.
class ERaisedHere : public Exception {
public:
    using Exception::Exception;
};

struct Raise {
    const char* name;
    std::function<void()> raise;
    const char* className;
    const char* file; // where the project's own exceptions were raised; empty for others
    int line;
};

class RaisedAt : public ::testing::TestWithParam<Raise> {};
// Each raise stands on the line that __LINE__ names.
const Raise Raises[] = {
    {"Own", [] { throw Exception(QStringLiteral("x")); }, "Exception", "Exception_test.cpp", __LINE__},
    {"InheritedConstructor", [] { throw ERaisedHere(QStringLiteral("x")); }, "(anonymous namespace)::ERaisedHere", "Exception_test.cpp", __LINE__},
    {"FileError", [] { throw EFCreateError(QStringLiteral("/x")); }, "EFCreateError", "Exception_test.cpp", __LINE__},
    {"Standard", [] { throw std::out_of_range("x"); }, "std::out_of_range", "", 0},
    {"NoException", [] { throw 42; }, "int", "", 0},
};

TEST_P(RaisedAt, TellsItsClassAndWhereTheProjectsOwnWereRaised)
{
    const std::exception_ptr error = Raised(GetParam().raise);
    EXPECT_EQ(ExceptionClassName(error), QString::fromUtf8(GetParam().className));
    // Only the project's exceptions reach the first handler; anything else must be a case whose
    // file is empty.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& own) {
        EXPECT_EQ(own.ClassName(), QString::fromUtf8(GetParam().className));
        EXPECT_EQ(own.SourceFile(), QString::fromUtf8(GetParam().file));
        EXPECT_EQ(own.SourceLine(), GetParam().line);
        EXPECT_NE(own.Address(), nullptr);
    } catch (...) {
        EXPECT_STREQ(GetParam().file, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RaisedAt, ::testing::ValuesIn(Raises),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExceptionClassName, OfNothingIsEmpty)
{
    // A null exception_ptr yields an empty class name.
    EXPECT_EQ(ExceptionClassName(std::exception_ptr()), QString());
}

} // namespace
