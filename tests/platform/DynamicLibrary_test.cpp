/*
 * Checks DynamicLibrary: a name that is not an absolute path is refused with a fixed message, a
 * failed load names the path and yields null symbols, and the library at LIBRARY_WITH_EXPORTS
 * resolves a real export while a missing one returns null.
 */
#include "platform/dynlib/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibraryTest, LoadsByAbsolutePathOnly)
{
    DynamicLibrary relative(QStringLiteral("libc.so.6"));
    EXPECT_FALSE(relative.isLoaded());
    EXPECT_EQ(relative.errorString(), QStringLiteral("libc.so.6: not an absolute path"));

    DynamicLibrary missing(QStringLiteral("/nonexistent/library.so"));
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.errorString().contains(QStringLiteral("/nonexistent/library.so")));
    EXPECT_EQ(missing.symbol("anything"), nullptr);
}

TEST(DynamicLibraryTest, FindsExportsAndSaysWhichAreMissing)
{
    DynamicLibrary library(QStringLiteral(LIBRARY_WITH_EXPORTS));
    ASSERT_TRUE(library.isLoaded()) << library.errorString().toStdString();
    EXPECT_NE(library.function<void (*)()>("SetVersion"), nullptr);
    EXPECT_EQ(library.symbol("NoSuchExport"), nullptr);
    // A failed lookup leaves the symbol's name in errorString.
    EXPECT_TRUE(library.errorString().contains(QStringLiteral("NoSuchExport")));
}

} // namespace
