#pragma once
// What the information and tag panels show for one media file, read by the media readers:
// the tags, the bit rate, sample rate and stream kind texts and, for MPEG files, the length.
// Any thread; the readers never raise.

#include <QString>

struct TTrackInfo {
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Track;
    QString Comment;
    QString Genre;
    QString BitRate = QStringLiteral("0 kBit/s");
    QString Frequency = QStringLiteral("0 kHz");
    // Empty: the kind is not known and the label keeps what it shows.
    QString Extension;
    // The length in milliseconds, or -1 when the back end has to tell it.
    qint64 Duration = -1;
};

// By the upper-cased extension: MP3, WMA and Ogg through their readers, anything else empty
// with "( .ext file )".
TTrackInfo ReadTrackInfoOf(const QString& path);
TTrackInfo ReadMp3TrackInfo(const QString& path);
TTrackInfo ReadWmaTrackInfo(const QString& path);
TTrackInfo ReadOggTrackInfo(const QString& path);
// The title the playlist shows: ID3v1 before ID3v2 for MP3, the Ogg and WMA titles, empty for
// other kinds and for anything that is not a regular file.
QString ReadTitleOf(const QString& path);

// An ID3v1 text field holds ISO-8859-1 only: false when text has characters it would lose.
bool Id3v1CanHold(const QString& text);

// Sample rate in Hz as the label shows it: "44.1 kHz", "48 kHz".
QString FrequencyText(int hertz);
// "( .ogg file )": the extension as written in the path.
QString ExtensionText(const QString& path);
