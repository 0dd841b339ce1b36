/*
 * Checks PosixProcessLauncher::StartDetached: each argument reaches the program as it stands, with
 * no shell in between, and a program that cannot start yields its errno and process id 0.
 */
#include "platform/desktop/PosixProcessLauncher.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

bool WaitForFile(const QString& path)
{
    // The child is detached, so its output is polled for instead of waited on.
    return WaitFor([&] { return QFile::exists(path); });
}

TEST(PosixProcessLauncher, PassesArgumentsAsTheyStandWithoutAShell)
{
    TempFolder folder;
    const QString out = folder.File(QStringLiteral("out.txt"));
    PosixProcessLauncher launcher;
    // The argument would run a command if a shell ever saw it.
    const LaunchResult result = launcher.StartDetached(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""),
                                    QStringLiteral("sh"), QStringLiteral("$(touch pwned); a b"), out});
    EXPECT_GT(result.processId, 0);
    EXPECT_EQ(result.errorCode, 0);
    // The script writes a .tmp file and renames it, so out exists only once its content is whole.
    ASSERT_TRUE(WaitForFile(out));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("$(touch pwned); a b"));
}

TEST(PosixProcessLauncher, ReportsWhyAProgramCannotStart)
{
    PosixProcessLauncher launcher;
    EXPECT_EQ(launcher.StartDetached(QStringLiteral("/no/such/program"), {}).errorCode, ENOENT);
    EXPECT_EQ(launcher.StartDetached(QStringLiteral("/no/such/program"), {}).processId, 0);
    TempFolder folder;
    const QString notExecutable = folder.Write(QStringLiteral("data.txt"), "x");
    // A file that exists but is not executable gives EACCES, not ENOENT.
    EXPECT_EQ(launcher.StartDetached(notExecutable, {}).errorCode, EACCES);
}

} // namespace
