#pragma once
// What Debian's MP3 tools (python3-mutagen, mpg123, lame) say of an MP3 file we wrote.

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct Mp3Info {
    int version = 0;
    int layer = 0;
    int mode = -1;
    int sampleRate = 0;
    int bitrate = 0;
    int bitrateMode = 0; // mutagen's: 1 CBR, 2 VBR
    bool crc = false;
    double length = 0;
};

// The stream's properties as mutagen reads them.
Mp3Info ReadMp3Info(const QString& path);
// The copyright and original bits as mpg123 prints them ("copyright: No, original: Yes").
QString Mpg123Flags(const QString& path);
bool PrivateBitOfFirstFrame(const QString& path);
// Decodes mp3 with lame into decodedWav and returns its path.
QString DecodeMp3(const QString& mp3, const QString& decodedWav);
// Decodes mp3 into decodedWav; the source was sourceFrames frames at 44100 Hz with a
// tone in the right channel only. The decoded audio must have the output rate, the tone in the
// right channel only, and the source's length plus at most the encoder delay and padding.
void ExpectToneSurvives(const QString& mp3, qint64 sourceFrames, int outputRate, const QString& decodedWav);
// The ID3v1 fields at the end of a file as mutagen reads them, one NAME=value line each in the
// order TIT2, TPE1, TALB, TDRC, COMM, TRCK, TCON (the genre by name).
QStringList Id3v1Fields(const QString& path);
