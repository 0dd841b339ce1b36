/*
 * Loads the local CDDB library and resolves its six exports, and it refuses to build if any one is
 * missing. Each database call follows the same order: reset the owned record, convert a TCDInfo
 * into it, call the library with the database folder and m_option, and reset the record again.
 * Reads and parses load only the disc's TOC into the record. A non-negative result then converts
 * the record back into the caller's TCDInfo.
 */
#include "cddb/LocalCddb.h"

#include "vcl/core/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <array>
#include <vector>

namespace {

constexpr int EntryBufferSizes[] = {4096, 8192, 16384};

QByteArray FolderBytes(const QString& folder)
{
    return QFile::encodeName(folder);
}

// A disc that holds nothing but the TOC.
TCDInfo DiscOfToc(const TCdToc& toc)
{
    TCDInfo info;
    info.TOC = toc;
    return info;
}

} // namespace

TLocalCDDB::TLocalCDDB(const QString& libraryPath)
    : m_library(libraryPath), m_record(std::make_unique<LibCDInfoRecord>())
{
    if (!m_library.isLoaded())
        throw Exception(QStringLiteral("Dll not found"));
    m_writeCDData = m_library.function<decltype(m_writeCDData)>("WriteCDData");
    m_setVersion = m_library.function<decltype(m_setVersion)>("SetVersion");
    m_readCDData = m_library.function<decltype(m_readCDData)>("ReadCDData");
    m_createCDDBString = m_library.function<decltype(m_createCDDBString)>("CreateCDDBString");
    m_parseCDDBString = m_library.function<decltype(m_parseCDDBString)>("ParseCDDBString");
    m_findMatches = m_library.function<decltype(m_findMatches)>("FindMatches");
    if (!m_writeCDData || !m_setVersion || !m_readCDData || !m_createCDDBString || !m_parseCDDBString
        || !m_findMatches)
        throw Exception(QStringLiteral("Dll is invalid. Maybe a wrong version?"));
    // Example: "/opt/cddb/lib.so" gives "/opt/cddb/". A path with no "/" gives an empty folder.
    const qsizetype folderEnd = libraryPath.lastIndexOf(QLatin1Char('/'));
    DatabaseFolder = libraryPath.left(folderEnd + 1);
    m_record->Reset();
    // The version text goes in as soon as the library is ready, before any database call.
    SetVersion(QString::fromLatin1(LocalCddbVersionText), LIBCDINFO_TEXT_SIZE);
}

TLocalCDDB::~TLocalCDDB() = default;

void TLocalCDDB::ConvertInfoPtoCpp(const TCDInfo& info)
{
    CopyInfoToLib(info, *m_record->get());
}

TCDInfo TLocalCDDB::ConvertInfoCpptoP() const
{
    return CopyInfoFromLib(*m_record->get());
}

int TLocalCDDB::SetVersion(const QString& text, int size)
{
    return m_setVersion(text.toUtf8().constData(), size);
}

int TLocalCDDB::WriteCDData(const TCDInfo& info)
{
    m_record->Reset();
    ConvertInfoPtoCpp(info);
    const int32_t result = m_writeCDData(m_record->get(), FolderBytes(DatabaseFolder).constData(), m_option);
    m_record->Reset();
    return result;
}

int TLocalCDDB::ReadCDData(TCDInfo& info)
{
    m_record->Reset();
    // The TOC of the disc in hand stays unless the library has one.
    ConvertInfoPtoCpp(DiscOfToc(info.TOC));
    const int32_t result = m_readCDData(m_record->get(), FolderBytes(DatabaseFolder).constData(),
                                        info.DiscId.trimmed().toUtf8().constData(), m_option);
    // A negative result leaves info untouched.
    if (result >= 0)
        info = ConvertInfoCpptoP();
    m_record->Reset();
    return result;
}

int TLocalCDDB::ParseCDDBString(TCDInfo& info, std::span<const QString> lines)
{
    QByteArray entry;
    for (const QString& line : lines) {
        // The entry ends at the first empty line, and later lines are never sent. Every line sent
        // ends in CR LF.
        if (line.isEmpty())
            break;
        entry += line.toUtf8() + "\r\n";
    }
    m_record->Reset();
    ConvertInfoPtoCpp(DiscOfToc(info.TOC));
    const int32_t result = m_parseCDDBString(m_record->get(), entry.constData());
    if (result >= 0)
        info = ConvertInfoCpptoP();
    m_record->Reset();
    return result;
}

int TLocalCDDB::CreateCDDBString(const TCDInfo& info, std::span<QString> lines)
{
    m_record->Reset();
    ConvertInfoPtoCpp(info);
    std::vector<char> buffer;
    int32_t result = -1;
    // A result of -1 moves on to the next larger buffer. If 16384 bytes also give -1, that -1 is
    // returned with whatever text the last buffer holds.
    for (const int size : EntryBufferSizes) {
        buffer.assign(size_t(size), '\0');
        result = m_createCDDBString(m_record->get(), buffer.data(), size);
        if (result != -1)
            break;
    }
    m_record->Reset();
    // Whatever the library wrote, the text ends inside the buffer.
    buffer.back() = '\0';
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    // Any of CR LF, CR or LF ends a line. A text ending in a break therefore yields a final empty
    // line.
    const QStringList text = QString::fromUtf8(buffer.data()).split(lineBreaks);
    // Lines past the text's line count keep their old values, and text past lines.size() is
    // dropped.
    for (size_t i = 0; i < lines.size() && i < size_t(text.size()); ++i)
        lines[i] = text[qsizetype(i)];
    return result;
}

int TLocalCDDB::FindMatches(const TCDInfo& info, TMatches& matches)
{
    m_record->Reset();
    ConvertInfoPtoCpp(info);
    std::array<std::array<char, LIBCDINFO_MATCH_SIZE>, LIBCDINFO_MATCHES> found{};
    std::array<char*, LIBCDINFO_MATCHES> pointers{};
    for (size_t i = 0; i < found.size(); ++i)
        pointers[i] = found[i].data();
    const int32_t result = m_findMatches(m_record->get(), FolderBytes(DatabaseFolder).constData(), m_option,
                                         pointers.data());
    m_record->Reset();
    // Matches are cleared before the result is checked, so any non-zero result leaves them all
    // empty.
    matches.fill(TMatch{});
    if (result != 0)
        return result;
    for (size_t i = 0; i < found.size(); ++i) {
        found[i].back() = '\0';
        const QString match = QString::fromUtf8(found[i].data());
        // The first entry shorter than two characters ends the list.
        if (match.size() < 2)
            break;
        const qsizetype blank = match.indexOf(QLatin1Char(' '));
        // Example: "rock 0c016602" becomes category "rock" and disc id "0c016602". An entry
        // without a blank is all category.
        matches[i] = blank < 0 ? TMatch{match, {}} : TMatch{match.left(blank), match.mid(blank + 1)};
    }
    return result;
}
