/*
 * Parses a cue sheet into files, tracks and index points, then lays these out as a disc made of
 * sector extents. ParseCueSheet feeds each line to CueParser, which checks order and ranges as it
 * goes. It throws CueLineError for a fault in one line or runtime_error for a fault of the whole
 * sheet, and either becomes the sheet's error text. LayOutCueDisc takes the parsed sheet and the
 * byte size of each file, maps the files and each PREGAP's silence onto consecutive disc sectors,
 * and finds each track's start from its INDEX 01.
 */
#include "platform/cdrom/CueSheet.h"

#include "platform/cdrom/CdDevice.h"
#include "vcl/core/TextCodec.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kMaxTrackNumber = 99;
constexpr int kMaxIndexNumber = 99;
constexpr int kMaxMinutes = 99;
// The last address a TOC can hold, 99:59:74, as a logical sector.
constexpr int kMaxDiscSectors = (kMaxMinutes * 60 + 59) * CdFramesPerSecond + 74 - CdLeadInSectors;

// A fault of one line; ParseCueSheet adds the line number.
class CueLineError : public std::runtime_error {
public:
    explicit CueLineError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Blank-separated words; a word in double quotes may hold blanks.
QStringList Words(const QString& line)
{
    QStringList words;
    qsizetype at = 0;
    const qsizetype size = line.size();
    while (at < size) {
        if (line[at].isSpace()) {
            ++at;
            continue;
        }
        // A quoted word ends at the next quote, so a name cannot hold a quote. Text right after
        // the closing quote starts a new word: "a"b gives a and b.
        if (line[at] == u'"') {
            const qsizetype close = line.indexOf(u'"', at + 1);
            if (close < 0)
                throw CueLineError(QStringLiteral("a quoted name has no closing quote"));
            words << line.mid(at + 1, close - at - 1);
            at = close + 1;
            continue;
        }
        qsizetype end = at;
        while (end < size && !line[end].isSpace())
            ++end;
        words << line.mid(at, end - at);
        at = end;
    }
    return words;
}

void RequireWords(const QStringList& words, int count, const char* form)
{
    if (words.size() != count)
        throw CueLineError(QStringLiteral("expected \"%1\"").arg(QLatin1String(form)));
}

int Number(const QString& word, int maximum, const char* what)
{
    // Allows one or two digits only, so signs, blanks and three-digit forms are refused before
    // toInt.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    if (!digits.match(word).hasMatch() || word.toInt() > maximum)
        throw CueLineError(QStringLiteral("\"%1\" is not a %2 number (0-%3)").arg(word, QLatin1String(what)).arg(maximum));
    return word.toInt();
}

int Sectors(const QString& word)
{
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch match = time.match(word);
    // Minutes are bounded only by their two digits. 01:02:03 gives (60 + 2) × 75 + 3 = 4653
    // sectors.
    if (!match.hasMatch() || match.captured(2).toInt() > 59 || match.captured(3).toInt() >= CdFramesPerSecond)
        throw CueLineError(
            QStringLiteral("\"%1\" is not a time mm:ss:ff (minutes 0-99, seconds 0-59, frames 0-74)").arg(word));
    return (match.captured(1).toInt() * 60 + match.captured(2).toInt()) * CdFramesPerSecond + match.captured(3).toInt();
}

// Only a plain file name: the sheet may not reach outside its own folder.
QString FileName(const QString& word)
{
    const bool hasControl = std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (word.isEmpty() || word == QLatin1String(".") || word == QLatin1String("..") || word.contains(u'/')
        || word.contains(u'\\') || hasControl)
        throw CueLineError(QStringLiteral("the file \"%1\" does not lie beside the cue sheet").arg(word));
    return word;
}

// These lines carry only text or flags. They are skipped whole and their words are not checked.
bool IsTextOnly(const QString& keyword)
{
    static const QSet<QString> keywords{QStringLiteral("CATALOG"),   QStringLiteral("CDTEXTFILE"),
                                        QStringLiteral("FLAGS"),     QStringLiteral("ISRC"),
                                        QStringLiteral("PERFORMER"), QStringLiteral("SONGWRITER"),
                                        QStringLiteral("TITLE")};
    return keywords.contains(keyword);
}

class CueParser {
public:
    void Line(const QString& text)
    {
        const QStringList words = Words(text);
        if (words.isEmpty())
            return;
        // Keywords match in any case.
        const QString keyword = words[0].toUpper();
        if (keyword == QLatin1String("REM") || IsTextOnly(keyword))
            return;
        if (keyword == QLatin1String("FILE"))
            File(words);
        else if (keyword == QLatin1String("TRACK"))
            Track(words);
        else if (keyword == QLatin1String("INDEX"))
            Index(words);
        else if (keyword == QLatin1String("PREGAP"))
            Pregap(words);
        else
            throw CueLineError(QStringLiteral("unknown keyword \"%1\"").arg(words[0]));
    }

    void SetLine(int line) { m_line = line; }

    CueSheet Finish()
    {
        // The empty check must come first because EndTrack reads tracks.back(). EndTrack and
        // EndFile then check the last track and file, which no later TRACK or FILE line has
        // checked.
        if (m_sheet.tracks.empty())
            throw std::runtime_error("The cue sheet names no track");
        EndTrack();
        EndFile();
        return std::move(m_sheet);
    }

private:
    void File(const QStringList& words)
    {
        RequireWords(words, 3, "FILE \"name\" BINARY");
        if (words[2].toUpper() != QLatin1String("BINARY"))
            throw CueLineError(QStringLiteral("file type \"%1\" cannot be read: only BINARY").arg(words[2]));
        // Runs before the new file is pushed, so it judges the previous file. The counters then
        // restart, so index sectors need only rise within one file.
        EndFile();
        m_sheet.files.push_back({FileName(words[1]), m_line});
        m_pointsInFile = 0;
        m_lastSector = -1;
    }

    void Track(const QStringList& words)
    {
        RequireWords(words, 3, "TRACK nn AUDIO");
        if (m_sheet.files.empty())
            throw CueLineError(QStringLiteral("TRACK before any FILE"));
        const int number = Number(words[1], kMaxTrackNumber, "track");
        const int expected = int(m_sheet.tracks.size()) + 1;
        // Tracks must run 1, 2, 3 with no gap: a sheet with track 1 and then track 3 fails at 3.
        if (number != expected)
            throw CueLineError(QStringLiteral("track %1 where track %2 should be: tracks are numbered from 1 in order")
                                   .arg(number)
                                   .arg(expected));
        const QString type = words[2].toUpper();
        const bool audio = type == QLatin1String("AUDIO");
        // MODE1/2352 and MODE2/2352 are taken as data tracks. Any other type or sector size is
        // refused.
        if (!audio && type != QLatin1String("MODE1/2352") && type != QLatin1String("MODE2/2352"))
            throw CueLineError(QStringLiteral("track type \"%1\" cannot be read: AUDIO, MODE1/2352 or MODE2/2352").arg(words[2]));
        if (!m_sheet.tracks.empty())
            EndTrack();
        m_sheet.tracks.push_back({number, audio, m_line, {}, {}, 0});
        m_lastIndexNumber = -1;
    }

    void Index(const QStringList& words)
    {
        RequireWords(words, 3, "INDEX nn mm:ss:ff");
        if (m_sheet.tracks.empty())
            throw CueLineError(QStringLiteral("INDEX before any TRACK"));
        const int number = Number(words[1], kMaxIndexNumber, "index");
        const int sector = Sectors(words[2]);
        CueTrack& track = m_sheet.tracks.back();
        // Index numbers rise within a track, and none above 1 may come before INDEX 01.
        // m_lastIndexNumber restarts at -1 with each TRACK.
        if (number <= m_lastIndexNumber || (number > 1 && !track.index01))
            throw CueLineError(QStringLiteral("index %1 out of order").arg(number));
        // Sectors rise strictly across all index points of one file, even from one track to the
        // next, because m_lastSector resets only on FILE.
        if (sector <= m_lastSector)
            throw CueLineError(QStringLiteral("%1 does not lie after the index before it in this file").arg(words[2]));
        const CuePoint point{int(m_sheet.files.size()) - 1, sector};
        // Index points above 01 are checked and counted but not stored.
        if (number == 0)
            track.index00 = point;
        else if (number == 1)
            track.index01 = point;
        m_lastIndexNumber = number;
        m_lastSector = sector;
        ++m_pointsInFile;
    }

    void Pregap(const QStringList& words)
    {
        RequireWords(words, 2, "PREGAP mm:ss:ff");
        // A non-negative m_lastIndexNumber means this track has already had an INDEX line.
        if (m_sheet.tracks.empty() || m_lastIndexNumber >= 0 || m_sheet.tracks.back().pregapSectors > 0)
            throw CueLineError(QStringLiteral("PREGAP belongs once to a track, before its INDEX lines"));
        m_sheet.tracks.back().pregapSectors = Sectors(words[1]);
    }

    void EndTrack() const
    {
        const CueTrack& track = m_sheet.tracks.back();
        if (!track.index01)
            throw std::runtime_error(QStringLiteral("Line %1: track %2 has no INDEX 01").arg(track.line).arg(track.number).toStdString());
    }

    void EndFile() const
    {
        // A FILE line with no INDEX under it fails when the next FILE line or the end of the sheet
        // is reached.
        if (!m_sheet.files.empty() && m_pointsInFile == 0)
            throw std::runtime_error(
                QStringLiteral("Line %1: the file \"%2\" holds no INDEX").arg(m_sheet.files.back().line).arg(m_sheet.files.back().name).toStdString());
    }

    CueSheet m_sheet;
    int m_line = 0;
    int m_pointsInFile = 0;
    int m_lastSector = -1;      // of the last index point in the current file
    int m_lastIndexNumber = -1; // in the current track
};

// Where the silence of each PREGAP goes: before the track's first index point.
struct Insertion {
    CuePoint at;
    int sectors = 0;
};

qint64 SectorsOfBytes(qint64 bytes)
{
    // Rounds a partial last sector up: 2353 bytes give 2 sectors, and 0 or a negative size gives
    // 0.
    return bytes <= 0 ? 0 : bytes / CdSectorBytes + (bytes % CdSectorBytes != 0);
}

} // namespace

CueSheet ParseCueSheet(const QString& text)
{
    CueParser parser;
    const QStringList lines = TextCodec::SplitLines(text);
    int line = 0;
    try {
        for (; line < lines.size(); ++line) {
            parser.SetLine(line + 1);
            parser.Line(lines[line]);
        }
        return parser.Finish();
    } catch (const CueLineError& error) {
        CueSheet failed;
        failed.error = QStringLiteral("Line %1: %2").arg(line + 1).arg(QString::fromStdString(error.what()));
        return failed;
    } catch (const std::runtime_error& error) {
        CueSheet failed;
        failed.error = QString::fromStdString(error.what());
        return failed;
    }
}

CueDisc LayOutCueDisc(const CueSheet& sheet, const std::vector<qint64>& fileBytes)
{
    CueDisc disc;
    // A failed sheet passes its error on. A size list that does not match the files gets its own
    // message.
    if (!sheet.Ok() || fileBytes.size() != sheet.files.size()) {
        disc.error = sheet.Ok() ? QStringLiteral("The sizes of the image's files are not known") : sheet.error;
        return disc;
    }
    std::vector<qint64> spans(sheet.files.size());
    std::vector<std::vector<Insertion>> insertions(sheet.files.size());
    for (size_t f = 0; f < spans.size(); ++f)
        spans[f] = SectorsOfBytes(fileBytes[f]);
    // Keeps the last file's true size, to tell later whether an index point lay past its end.
    const qint64 lastFileSectors = spans.back();
    for (const CueTrack& track : sheet.tracks) {
        for (const std::optional<CuePoint>& point : {track.index00, track.index01}) {
            if (point)
                spans[size_t(point->file)] = std::max<qint64>(spans[size_t(point->file)], point->sector + 1);
        }
        if (track.pregapSectors > 0) {
            // The silence goes before INDEX 00 when the track has one, else before INDEX 01.
            // EndTrack has ensured that INDEX 01 exists.
            const CuePoint first = track.index00 ? *track.index00 : *track.index01;
            insertions[size_t(first.file)].push_back({first, track.pregapSectors});
        }
    }

    qint64 discSector = 0;
    // Lengths of zero or less append nothing. Extents therefore tile the disc from sector 0 with
    // no gaps and no empty pieces.
    const auto append = [&disc, &discSector](int file, qint64 fileSector, qint64 sectors) {
        if (sectors <= 0)
            return;
        if (discSector + sectors > kMaxDiscSectors)
            throw std::runtime_error("The image is longer than a CD can be (99:59:74)");
        disc.extents.push_back({file, fileSector, int(discSector), int(sectors)});
        discSector += sectors;
    };
    try {
        // For each file, the data up to each pregap point is followed by its silence (file -1,
        // read as zeros), then the data from that point on. A 1000-sector file with a 150-sector
        // PREGAP at sector 400 gives 400 data sectors, 150 of silence, then 600 data sectors: 1150
        // disc sectors.
        for (size_t f = 0; f < spans.size(); ++f) {
            qint64 cursor = 0;
            for (const Insertion& insertion : insertions[f]) {
                append(int(f), cursor, insertion.at.sector - cursor);
                append(-1, 0, insertion.sectors);
                cursor = insertion.at.sector;
            }
            append(int(f), cursor, spans[f] - cursor);
        }
    } catch (const std::runtime_error& error) {
        disc.error = QString::fromLatin1(error.what());
        disc.extents.clear();
        return disc;
    }
    disc.leadOut = int(discSector);
    // The lead-out counts as known only when no index point stretched the last file beyond its
    // bytes.
    disc.leadOutKnown = spans.back() == lastFileSectors;
    for (const CueTrack& track : sheet.tracks) {
        const CuePoint start = *track.index01;
        // Finds the extent of INDEX 01's file that holds its sector, which the stretch above
        // guarantees exists. Its disc sector plus the offset within it gives the track start, with
        // any earlier silence included.
        const auto extent = std::find_if(disc.extents.begin(), disc.extents.end(), [&start](const CueExtent& e) {
            return e.file == start.file && e.fileSector <= start.sector && start.sector < e.fileSector + e.sectors;
        });
        disc.trackStarts.push_back(extent->discSector + int(start.sector - extent->fileSector));
        disc.dataTracks.push_back(!track.audio);
    }
    return disc;
}
