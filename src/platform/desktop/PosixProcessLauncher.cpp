/*
 * Starts a program with a double fork so that the started process is not the caller's child, and
 * returns either its process id or the errno that stopped it. The first child starts a new
 * session, forks the grandchild that runs the program, writes the grandchild's id into one pipe
 * and exits at once. The grandchild writes into a second pipe only when exec fails; both pipes are
 * close-on-exec, so end of file on that pipe with nothing read means the exec went through.
 * ProcessLauncher and InstallProcessLauncher both go through one function-local slot that starts
 * out holding a PosixProcessLauncher.
 */
#include "platform/desktop/PosixProcessLauncher.h"

#include "vcl/core/Seam.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Retries a read interrupted by a signal; returns the bytes read (0 at end of file).
ssize_t ReadFully(int fd, void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Any error other than EINTR, or end of file, ends the loop, so a short count tells the
        // caller the writer closed early.
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Makes one write and repeats it only while it fails with EINTR; the only data written here is a
// qint64 or an int.
void WriteAll(int fd, const void* buffer, size_t size)
{
    while (::write(fd, buffer, size) < 0 && errno == EINTR) {
    }
}

// Owns both ends of a pipe, with -1 meaning closed, so every return path of StartDetached closes
// whatever is still open.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe()
    {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
    }
};

} // namespace

LaunchResult PosixProcessLauncher::StartDetached(const QString& program, const QStringList& arguments)
{
    // Everything the children need is prepared before fork: after it only exec-safe calls.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // argv points into storage's buffers, so storage must live until the exec; execvp needs the
    // closing null.
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    // The middle child reports the grandchild's id on one pipe; the grandchild reports its
    // exec errno on the other, which a successful exec closes (both are close-on-exec).
    Pipe idReport;
    Pipe errorReport;
    for (Pipe* pipe : {&idReport, &errorReport}) {
        int fds[2];
        // If the second pipe2 fails, the first pipe's destructor closes it on return.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {0, errno};
        pipe->read = fds[0];
        pipe->write = fds[1];
    }

    const pid_t child = ::fork();
    if (child < 0)
        return {0, errno};
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        // After setsid this process leads a new session. It reports the grandchild's id, even the
        // -1 of a failed fork, and exits, which leaves the grandchild orphaned.
        if (grandchild != 0) {
            const qint64 pid = grandchild;
            WriteAll(idReport.write, &pid, sizeof pid);
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        ::execvp(argv[0], argv.data());
        // Reached only when execvp fails; errno is saved before the write can change it.
        const int error = errno;
        WriteAll(errorReport.write, &error, sizeof error);
        ::_exit(127);
    }
    // The parent closes its write ends, or the reads below would never see end of file after the
    // children exit or exec.
    for (Pipe* pipe : {&idReport, &errorReport}) {
        ::close(pipe->write);
        pipe->write = -1;
    }
    int status = 0;
    // Reaps the middle child, which exits right after reporting, so it leaves no zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    qint64 pid = 0;
    // A short read, or an id of 0 or less from a failed second fork, is reported as EAGAIN.
    if (ReadFully(idReport.read, &pid, sizeof pid) != sizeof pid || pid <= 0)
        return {0, EAGAIN};
    int error = 0;
    // A full int here means exec failed and carries its errno; end of file with nothing read means
    // exec closed the pipe.
    if (ReadFully(errorReport.read, &error, sizeof error) == sizeof error)
        return {0, error};
    return {pid, 0};
}

namespace {

SeamSlot<IProcessLauncher>& Slot()
{
    static SeamSlot<IProcessLauncher> slot(std::make_unique<PosixProcessLauncher>());
    return slot;
}

} // namespace

IProcessLauncher& ProcessLauncher()
{
    return Slot().Get();
}

std::unique_ptr<IProcessLauncher> InstallProcessLauncher(std::unique_ptr<IProcessLauncher> launcher)
{
    return Slot().Install(std::move(launcher));
}
