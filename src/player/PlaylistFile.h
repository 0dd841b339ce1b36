#pragma once
// Playlist files (.pvl and .m3u): one path a line, every line ended by CR LF, written as UTF-8
// through an atomic replace. Reading follows the text rules, resolves relative entries against
// the file's folder, takes file addresses as paths and leaves out other addresses (and those
// whose path holds a line break or a NUL) and, in .m3u files, comment lines. Any thread.

#include "vcl/core/RegularFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// The bound above which a file is no playlist, for the reader and the writer alike.
constexpr qint64 kMaxPlaylistBytes = qint64(64) << 20;

// The entries of a playlist file; nothing, with the reason in refusal, when it is missing,
// cannot be read, is not text, or is no regular file of a playlist's size (a FIFO, a device, a
// file of over kMaxPlaylistBytes).
std::optional<QStringList> ReadPlaylistFile(const QString& path, TFileRefusal* refusal = nullptr);
// False, with the reason in refusal, when the file cannot be written or would be larger than
// the reader takes (Reason::TooLarge); the previous file then stays whole.
bool WritePlaylistFile(const QString& path, const QStringList& entries, TFileRefusal* refusal = nullptr);
// The name a playlist is saved under: ".PVL" (filter 1) or ".M3U" (other filters) appended
// unless the name already ends with one of them.
QString PlaylistSaveName(const QString& chosen, int filterIndex);
// The upper-cased extension is M3U or PVL.
bool IsPlaylistFileName(const QString& path);
// A line break in a path would make two entries of it.
bool IsStorablePath(const QString& path);
