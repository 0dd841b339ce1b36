#include "vcl/core/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, TFileRefusal& refusal)
{
    using Reason = TFileRefusal::Reason;
    const auto refuse = [&refusal, maxBytes](Reason why, const QString& words = QString()) {
        refusal = {why, words, maxBytes};
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat facts {};
    if (stat(name.constData(), &facts) != 0) {
        const int error = errno;
        return refuse(error == ENOENT ? Reason::Missing : Reason::System, qt_error_string(error));
    }
    if (!S_ISREG(facts.st_mode))
        return refuse(Reason::NotRegular);
    if (facts.st_size > maxBytes)
        return refuse(Reason::TooLarge);
    // Opened without waiting and read no further than the bound, should something else have
    // taken the file's place since.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return refuse(Reason::System, qt_error_string(errno));
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refuse(Reason::System, file.errorString());
    }
    // Read in pieces: a single read of the bound would reserve all of it for every file.
    constexpr qint64 kPieceBytes = qint64(64) << 10;
    QByteArray bytes;
    bytes.reserve(facts.st_size);
    for (QByteArray piece = file.read(kPieceBytes); !piece.isEmpty(); piece = file.read(kPieceBytes)) {
        bytes += piece;
        if (bytes.size() > maxBytes)
            return refuse(Reason::TooLarge);
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(Reason::System, file.errorString());
    return bytes;
}
