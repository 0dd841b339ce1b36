/*
 * Writes the Files list into a new ZIP named ArcName with libzip. Compress opens the archive,
 * creating it and either truncating it or refusing an existing one, adds each file under its bare
 * name in UTF-8, and commits everything in zip_close. Every failure goes through Fail, and
 * ArchivePtr then discards the unfinished archive.
 */
#include "platform/zip/Zip.h"

#include "vcl/core/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace {

struct ArchiveDiscarder {
    // zip_discard frees the handle without writing, so an archive abandoned on an error path
    // leaves no file.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscarder>;

QString LibzipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

// Used when zip_open fails, because no archive handle then exists to carry the error.
QString LibzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

bool TZip::Fail(const QString& error)
{
    m_error = error;
    return false;
}

bool TZip::Compress()
{
    m_error.clear();
    if (Files.isEmpty())
        return Fail(QStringLiteral("No files to compress into %1").arg(ArcName));
    // ZIP_EXCL makes zip_open fail when ArcName already exists.
    const int mode = ZIP_CREATE | (Overwrite ? ZIP_TRUNCATE : ZIP_EXCL);
    int code = 0;
    ArchivePtr archive(zip_open(QFile::encodeName(ArcName).constData(), mode, &code));
    if (!archive)
        return Fail(QStringLiteral("Cannot create %1: %2").arg(ArcName, LibzipError(code)));

    for (const QString& path : Files) {
        if (!QFileInfo(path).isFile())
            return Fail(QStringLiteral("Cannot read %1").arg(path));
        // Start 0 and length -1 take the whole file. libzip reads the file only when zip_close
        // writes the archive.
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, -1);
        if (source == nullptr)
            return Fail(QStringLiteral("Cannot read %1: %2").arg(path, LibzipError(archive.get())));
        const QByteArray name = ExtractFileName(path).toUtf8();
        // Without ZIP_FL_OVERWRITE, libzip refuses a second entry of the same name. On failure the
        // source still belongs to the caller, so it is freed here.
        if (zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return Fail(QStringLiteral("Cannot add %1: %2").arg(path, LibzipError(archive.get())));
        }
    }
    // libzip writes everything to a temporary file and renames it over the archive here.
    if (zip_close(archive.get()) != 0)
        return Fail(QStringLiteral("Cannot write %1: %2").arg(ArcName, LibzipError(archive.get())));
    // A successful zip_close has already freed the handle, so release keeps ArchiveDiscarder off
    // it.
    archive.release();
    return true;
}
