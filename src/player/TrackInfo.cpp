/*
 * Fills a TTrackInfo for a media file chosen by its upper-cased extension. MP3 tags come from
 * ID3v1 when present, else from ID3v2, and the bit rate, sample rate, layer and length come from
 * the frame analysis. WMA and Ogg take tags and stream values from their own readers. Other kinds
 * get only the extension text. ReadTitleOf makes the same reader choice but reads only the title.
 */
#include "player/TrackInfo.h"

#include "cdengine/mp3Tag.h"
#include "mediainfo/AudioInfo.h"
#include "mediainfo/Id3v2.h"
#include "mediainfo/OggVorbis.h"
#include "mediainfo/WMAfile.h"
#include "vcl/core/Exception.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString UpperSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toUpper();
}

QString BitRateText(qint64 kbits)
{
    return QString::number(kbits) + QStringLiteral(" kBit/s");
}

// The fields every reader has; the year only some.
template <class Tags>
void TakeTags(TTrackInfo& info, const Tags& tags)
{
    info.Title = tags.Title();
    info.Artist = tags.Artist();
    info.Album = tags.Album();
    info.Track = QString::number(tags.Track());
    info.Comment = tags.Comment();
    info.Genre = tags.Genre();
}

// The ID3v1 tag, or nothing when the file cannot be opened or has none.
bool ReadId3v1(const QString& path, Tmp3Tag& tag)
{
    // The read failure is caught so the MP3 path can fall back to ID3v2, which it also does for a
    // file read without a tag.
    try {
        tag.ReadFromFile(path);
    } catch (const Exception&) {
        return false;
    }
    return tag.TagPresent();
}

} // namespace

bool Id3v1CanHold(const QString& text)
{
    // Compares UCS-4 code points, so a character outside the BMP counts as one value above 0xFF,
    // not two surrogates.
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.begin(), characters.end(), [](uint character) { return character <= 0xFF; });
}

QString FrequencyText(int hertz)
{
    // Dividing as a double gives 44100 → "44.1 kHz" and 48000 → "48 kHz", since QString::number
    // drops trailing zeros.
    return QString::number(hertz / 1000.0) + QStringLiteral(" kHz");
}

QString ExtensionText(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the last dot of the file name counts: "a.tar.gz" gives "( .gz file )", and a name with
    // no dot gives "(  file )".
    const int dot = name.lastIndexOf(u'.');
    return QStringLiteral("( ") + (dot >= 0 ? name.mid(dot) : QString()) + QStringLiteral(" file )");
}

TTrackInfo ReadMp3TrackInfo(const QString& path)
{
    TTrackInfo info;
    Tmp3Tag v1;
    if (ReadId3v1(path, v1)) {
        TakeTags(info, v1);
        // The year comes from the same tag as the other fields.
        info.Year = v1.Year();
    } else {
        TID3v2 v2;
        v2.ReadFromFile(path);
        TakeTags(info, v2);
        info.Year = v2.Year();
    }
    TAudioInfo analysis;
    try {
        analysis.ReadFromFile(path);
    } catch (const Exception&) {
        // An unreadable file shows zero values, as one without a frame does; it may still play.
    }
    const TMpegFrameHdr& header = analysis.FrameHeader();
    // A VBR file has no single rate, so the frame header's bit rate is not shown.
    info.BitRate = analysis.IsVBR() ? QStringLiteral("VBR bitrate") : BitRateText(header.Bitrate);
    info.Frequency = FrequencyText(header.SampleRate);
    info.Extension = QStringLiteral("(mpeg layer ") + header.GetLayerName() + u')';
    info.Duration = analysis.Duration();
    return info;
}

TTrackInfo ReadWmaTrackInfo(const QString& path)
{
    TWMAfile wma;
    wma.ReadFromFile(path);
    TTrackInfo info;
    TakeTags(info, wma);
    info.Year = wma.Year();
    info.BitRate = BitRateText(wma.BitRate());
    info.Frequency = FrequencyText(wma.SampleRate());
    info.Extension = ExtensionText(path);
    return info;
}

TTrackInfo ReadOggTrackInfo(const QString& path)
{
    TOggVorbis ogg;
    ogg.ReadFromFile(path);
    TTrackInfo info;
    // The date comment is not a year.
    TakeTags(info, ogg);
    info.BitRate = BitRateText(ogg.GetBitRate());
    info.Frequency = FrequencyText(ogg.SampleRate());
    info.Extension = ExtensionText(path);
    return info;
}

TTrackInfo ReadTrackInfoOf(const QString& path)
{
    // Comparing the upper-cased suffix ignores case, so "song.Mp3" goes to the MP3 reader.
    const QString suffix = UpperSuffix(path);
    if (suffix == QLatin1String("MP3"))
        return ReadMp3TrackInfo(path);
    if (suffix == QLatin1String("WMA"))
        return ReadWmaTrackInfo(path);
    if (suffix == QLatin1String("OGG"))
        return ReadOggTrackInfo(path);
    // Unknown kinds keep the defaults "0 kBit/s", "0 kHz" and duration -1.
    TTrackInfo info;
    info.Extension = ExtensionText(path);
    return info;
}

QString ReadTitleOf(const QString& path)
{
    // A FIFO or a device would block the window.
    if (!QFileInfo(path).isFile())
        return {};
    const QString suffix = UpperSuffix(path);
    if (suffix == QLatin1String("MP3")) {
        Tmp3Tag v1;
        if (ReadId3v1(path, v1))
            return v1.Title();
        TID3v2 v2;
        v2.ReadFromFile(path);
        return v2.Title();
    }
    if (suffix == QLatin1String("OGG")) {
        TOggVorbis ogg;
        ogg.ReadFromFile(path);
        return ogg.Title();
    }
    if (suffix == QLatin1String("WMA")) {
        TWMAfile wma;
        wma.ReadFromFile(path);
        return wma.Title();
    }
    return {};
}
