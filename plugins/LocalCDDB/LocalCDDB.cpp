// LocalCDDB.so: a local CDDB database in a folder tree <folder>/<category>/<disc id> of xmcd
// files, written and read by the project's xmcd writer and reader. Files are UTF-8, written
// through a temporary file and renamed into place. Calls may come from one thread at a time.

#include "LocalCDDB/LocalCDDB.h"

#include "cddb/CddbText.h"
#include "cddb/LibCDInfo.h"
#include "cddb/XmcdEntry.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstring>

// Exported with C linkage and default visibility so a loader can find each call by its plain name.
#define LOCALCDDB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Goes into each entry the library forms; SetVersion replaces it.
QString g_version = QStringLiteral("LocalCDDB");

// One name inside a folder: nothing that climbs out of it or into another.
bool IsPlainPathPart(const QString& part)
{
    // Keeps a category or disc id to a single path part, so EntryPath stays inside the database
    // folder. For example, "rock" passes, while "..", "a/b", "a\\b" and any name holding a control
    // character are refused.
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")
        && std::ranges::none_of(part, [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < u' '; });
}

QString FolderOf(const char* folder)
{
    // A null folder becomes an empty string, which every caller refuses with -1.
    return folder ? QFile::decodeName(folder) : QString();
}

// The category folders of the database, in name order.
QStringList Categories(const QString& folder)
{
    // Name order decides which category wins in ReadCDData when an id is stored in more than one,
    // and the order of FindMatches.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString EntryPath(const QString& folder, const QString& category, const QString& discId)
{
    return QDir(folder).filePath(category + QLatin1Char('/') + discId);
}

QStringList EntryLines(const TCDInfo& info)
{
    return FormXmcdEntry(info, g_version);
}

QString DiscIdLine(const QStringList& lines)
{
    for (const QString& line : lines) {
        // The first DISCID line, in any case, wins; "discid= 0c01a302 " gives "0c01a302", and an
        // entry without one gives an empty id.
        if (line.startsWith(QLatin1String("DISCID="), Qt::CaseInsensitive))
            return line.mid(7).trimmed();
    }
    return {};
}

// The disc of an entry's lines, over what the record held; false for a corrupt entry.
bool ParseEntryLines(const QStringList& text, const TLibCDInfo& record, TCDInfo& disc)
{
    QStringList lines;
    for (const QString& line : text)
        lines.append(TrimControls(line));
    // The disc starts empty but keeps the record's table of contents, so the number of tracks
    // comes from the caller's record and not from the entry.
    disc = TCDInfo{};
    disc.TOC = CopyInfoFromLib(record).TOC;
    try {
        ParseXmcdEntry(lines, disc);
    } catch (const ECddbReplyError&) {
        // A parse error becomes false, which callers report as -4 (corrupt).
        return false;
    }
    disc.DiscId = DiscIdLine(lines);
    return true;
}

} // namespace

LOCALCDDB_EXPORT int32_t SetVersion(const char* version, int32_t size)
{
    if (!version || size <= 0)
        return -1;
    // At most size bytes are read, ending early at a NUL; "v1" followed by a NUL with a size of 10
    // gives "v1".
    g_version = QString::fromUtf8(version, qstrnlen(version, size_t(size)));
    return 0;
}

LOCALCDDB_EXPORT int32_t WriteCDData(TLibCDInfo* info, const char* folder, int32_t /*option*/)
{
    const QString database = FolderOf(folder);
    if (!info || !HasAllTexts(*info) || database.isEmpty())
        return -1;
    const TCDInfo disc = CopyInfoFromLib(*info);
    if (!IsPlainPathPart(disc.Category) || !IsPlainPathPart(disc.DiscId))
        return -1;
    // mkpath also succeeds when the category folder already exists.
    if (!QDir().mkpath(QDir(database).filePath(disc.Category)))
        return -2;
    TFileReplacement file(EntryPath(database, disc.Category, disc.DiscId));
    // Until Commit, an entry already stored under that path stays as it was.
    if (!file.IsGood())
        return -3;
    // The lines are joined by LF with a final line break, unlike the CR LF text of
    // CreateCDDBString.
    const QByteArray text = TextCodec::Encode(EntryLines(disc).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (!file.Write(text) || !file.Commit())
        return -4;
    return 0;
}

LOCALCDDB_EXPORT int32_t ReadCDData(TLibCDInfo* info, const char* folder, const char* discId, int32_t /*option*/)
{
    const QString database = FolderOf(folder);
    const QString id = discId ? QString::fromUtf8(discId) : QString();
    if (!info || !HasAllTexts(*info) || database.isEmpty() || !IsPlainPathPart(id))
        return -1;
    const QStringList categories = Categories(database);
    const auto category = std::ranges::find_if(
        categories, [&](const QString& name) { return QFile::exists(EntryPath(database, name, id)); });
    // No category folder holds a file named by this id.
    if (category == categories.end())
        return -2;
    QString text;
    if (!TextCodec::ReadTextFile(EntryPath(database, *category, id), text))
        return -3;
    const QStringList lines = TextCodec::SplitLines(text);
    TCDInfo disc;
    // A file whose first line is not the xmcd marker counts as corrupt, just as a parse failure
    // does.
    if (lines.value(0).trimmed() != QLatin1String("# xmcd") || !ParseEntryLines(lines, *info, disc))
        return -4;
    // The id asked for and the folder it was found in override whatever the entry's own lines say.
    disc.DiscId = id;
    disc.Category = *category;
    CopyInfoToLib(disc, *info);
    return 0;
}

LOCALCDDB_EXPORT int32_t ParseCDDBString(TLibCDInfo* info, const char* entry)
{
    if (!info || !HasAllTexts(*info) || !entry)
        return -1;
    TCDInfo disc;
    if (!ParseEntryLines(TextCodec::SplitLines(TextCodec::Decode(QByteArray(entry))), *info, disc))
        return -4;
    CopyInfoToLib(disc, *info);
    return 0;
}

LOCALCDDB_EXPORT int32_t CreateCDDBString(TLibCDInfo* info, char* buffer, int32_t size)
{
    if (!info || !HasAllTexts(*info) || !buffer || size <= 0)
        return -1;
    const QByteArray text = EntryLines(CopyInfoFromLib(*info)).join(QStringLiteral("\r\n")).toUtf8();
    // The text needs a byte left for the terminating NUL; a 100-byte text fails with a size of 100
    // and fits with a size of 101.
    if (text.size() >= size)
        return -1;
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    buffer[text.size()] = '\0';
    return 0;
}

LOCALCDDB_EXPORT int32_t FindMatches(TLibCDInfo* info, const char* folder, int32_t /*option*/,
                                     char* matches[LIBCDINFO_MATCHES])
{
    const QString database = FolderOf(folder);
    if (!info || !info->DiscId || !matches || database.isEmpty())
        return -1;
    // The record's id is read only up to the length of its text buffer, even without a NUL.
    const QString id = QString::fromUtf8(info->DiscId, qstrnlen(info->DiscId, LIBCDINFO_TEXT_SIZE));
    if (!IsPlainPathPart(id))
        return -1;
    int found = 0;
    for (const QString& category : Categories(database)) {
        // Stops once every slot of the caller's matches array is filled.
        if (found == LIBCDINFO_MATCHES)
            break;
        if (QFile::exists(EntryPath(database, category, id)))
            CopyText(category + QLatin1Char(' ') + id, matches[found++], LIBCDINFO_MATCH_SIZE);
    }
    // Any match counts as success; the caller cannot tell how many slots were filled from the
    // result.
    return found > 0 ? 0 : -1;
}
