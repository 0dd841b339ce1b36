/*
 * Turns the reader's TOC into the CDDB query arguments and into the length text of each track.
 */
#include "ripper/DiscScan.h"

#include "Support/core/Supportstring.h"
#include "cddb/DiscId.h"
#include "cdengine/CdReader.h"

namespace {

const QString kUnknownLength = QStringLiteral("??:??");

int SecondsOf(const THms& time)
{
    return time.Hours * 3600 + time.Minutes * 60 + time.Seconds;
}

QString TwoDigits(int value)
{
    return PadLeft(QString::number(value), 2, QStringLiteral("0"));
}

} // namespace

THms MsfToHms(const TTrackData& entry)
{
    const int minutes = entry.Address[1];
    // Minutes above 59 move into hours: 75 minutes and 20 seconds give 1:15:20.
    return {minutes / 60, minutes % 60, entry.Address[2]};
}

TCdToc TocOf(const TCdReader& reader)
{
    return reader.Toc();
}

QString DiscQueryText(const TCdReader& reader)
{
    // The CDDB client's query command without its verb, the identifier in capitals.
    static const QString verb = QStringLiteral("cddb query ");
    const TCdToc toc = TocOf(reader);
    const QString id = CddbDiscIdText(toc);
    // Drops the verb and the identifier as the query text spells it, then puts the capitalised
    // identifier back in front.
    return id.toUpper() + CddbQueryText(toc).mid(verb.size() + id.size());
}

QString TrackLengthText(const TCdReader& reader, int track)
{
    // Entry track is the start of the next track, or the lead-out, so the last track needs a known
    // lead-out.
    if (track < 1 || track > reader.TrackCount() || (track == reader.TrackCount() && !reader.LeadOutKnown()))
        return kUnknownLength;
    // Whole seconds only: starts at 3:20 and 7:05 give 225 seconds, "03:45"; 3725 seconds give
    // "1:02:05".
    const int length = SecondsOf(MsfToHms(reader.TrackEntry(track))) - SecondsOf(MsfToHms(reader.TrackEntry(track - 1)));
    if (length < 0)
        return kUnknownLength;
    const int hours = length / 3600;
    const QString minutesAndSeconds = TwoDigits(length / 60 % 60) + QLatin1Char(':') + TwoDigits(length % 60);
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}
