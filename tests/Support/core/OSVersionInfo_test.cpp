// The system's name in the error report.

#include "Support/core/OSVersionInfo.h"
#include "support/ExternalTools.h"

#include <gtest/gtest.h>

namespace {

TEST(GetOSDescription, IsThePrettyNameOfOsReleaseABlankAndTheKernelRelease)
{
    // Must run before GetOSDescription.
    InitOSVersionInfo();
    // Python's own reader of the os-release file gives the reference pretty name, and uname gives
    // the kernel release.
    const ToolRun pretty = RunPython(
        QStringLiteral("import platform; print(platform.freedesktop_os_release()['PRETTY_NAME'])"), {});
    const ToolRun kernel = RunTool(QStringLiteral("uname"), {QStringLiteral("-r")});
    ASSERT_EQ(pretty.exitCode, 0) << pretty.errors.toStdString();
    EXPECT_EQ(GetOSDescription(), pretty.output.trimmed() + u' ' + kernel.output.trimmed());
}

struct PrettyNameCase {
    const char* name;
    const char* osRelease;
    const char* prettyName;
};

class PrettyName : public ::testing::TestWithParam<PrettyNameCase> {};

TEST_P(PrettyName, OfAnOsReleaseText)
{
    EXPECT_EQ(PrettyNameOfOsRelease(QString::fromUtf8(GetParam().osRelease)),
              QString::fromUtf8(GetParam().prettyName));
}

// Covers double quotes, single quotes, no quotes with CRLF line ends, backslash escapes of quote,
// backslash and dollar, a key that only ends in PRETTY_NAME, and a missing key, which gives an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrettyName,
    ::testing::Values(
        PrettyNameCase{"DoubleQuoted", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
                       "Debian GNU/Linux 12 (bookworm)"},
        PrettyNameCase{"SingleQuoted", "PRETTY_NAME='Fedora Linux 39'", "Fedora Linux 39"},
        PrettyNameCase{"Bare", "ID=arch\r\nPRETTY_NAME=Arch\r\n", "Arch"},
        PrettyNameCase{"Escapes", "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"", "Say \"hi\" \\ $HOME"},
        PrettyNameCase{"OnlyTheWholeKey", "OLD_PRETTY_NAME=\"no\"\nPRETTY_NAME=\"yes\"", "yes"},
        PrettyNameCase{"Missing", "NAME=Something\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
