/*
 * Computes the freedb disc identifier and the "cddb query" command line from a table of contents.
 * Both read the same track count, capped at the TOC's capacity, and the same whole-second starts,
 * so the identifier and the query always describe the same tracks.
 */
#include "cddb/DiscId.h"

#include <algorithm>

namespace {

// A TOC holds at most 100 entries whatever its count says.
int TrackCount(const TCdToc& toc)
{
    return std::min<int>(toc.NumTracks, MaxTocEntries);
}

int DigitSum(int value)
{
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

} // namespace

qint64 FrameOffset(const TTocEntry& entry)
{
    return qint64(EntrySeconds(entry)) * 75 + entry.Frame;
}

int EntrySeconds(const TTocEntry& entry)
{
    return entry.Minute * 60 + entry.Second;
}

// Example: tracks at 0:02 and 3:10 with the lead-out at 6:00 give digit sums 2 and 1+9+0=10, so a
// total of 12, a length of 360-2=358 (0x166) and 2 tracks. That is 0x0C016602, or "0c016602".
quint32 CddbDiscId(const TCdToc& toc)
{
    const int trackCount = TrackCount(toc);
    int digitTotal = 0;
    for (int i = 0; i < trackCount; ++i)
        digitTotal += DigitSum(EntrySeconds(toc.Tracks[i]));
    const quint32 length = quint32(EntrySeconds(toc.LeadOut) - EntrySeconds(toc.Tracks[0]));
    return (quint32(digitTotal % 255) << 24) | (length << 8) | quint32(trackCount);
}

QString CddbDiscIdText(const TCdToc& toc)
{
    return QStringLiteral("%1").arg(CddbDiscId(toc), 8, 16, QLatin1Char('0'));
}

QString CddbQueryText(const TCdToc& toc)
{
    // For that disc the text is "cddb query 0c016602 2 150 14250 360": the track starts are in
    // frames, but the disc's end is in seconds.
    QString text = QStringLiteral("cddb query %1 %2").arg(CddbDiscIdText(toc)).arg(TrackCount(toc));
    for (int i = 0; i < TrackCount(toc); ++i)
        text += QLatin1Char(' ') + QString::number(FrameOffset(toc.Tracks[i]));
    text += QLatin1Char(' ') + QString::number(EntrySeconds(toc.LeadOut));
    return text;
}
