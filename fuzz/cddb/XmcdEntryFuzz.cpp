// An xmcd entry of any text: parsed, formed again and parsed back. The formed entry keeps to
// the line length of the format (in characters: the servers read ISO-8859-1) and parses without fault to the same revision and tracks.
// The first byte gives the number of tracks the entry is formed with.
#include "cddb/CddbText.h"
#include "cddb/XmcdEntry.h"
#include "vcl/core/TextCodec.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QStringList lines = TextCodec::SplitLines(TextCodec::Decode(FuzzBytes(data + 1, size - 1)));
    TCDInfo disc;
    disc.TOC.NumTracks = quint8(data[0] % MaxTocEntries);
    try {
        ParseXmcdEntry(lines, disc);
    } catch (const ECddbReplyError&) {
        return 0;
    }
    const QStringList formed = FormXmcdEntry(disc, QStringLiteral("fuzz"));
    for (const QString& line : formed)
        Require(line.size() <= MaxXmcdLineLength);
    TCDInfo again;
    ParseXmcdEntry(formed, again);
    Require(again.Revision == disc.Revision);
    for (int i = 0; i < disc.TOC.NumTracks; ++i)
        Require(again.TTitle[size_t(i)] == disc.TTitle[size_t(i)] && again.ExtT[size_t(i)] == disc.ExtT[size_t(i)]);
    Require(again.Year == disc.Year && again.Genre == disc.Genre && again.ExtD == disc.ExtD);
    return 0;
}
