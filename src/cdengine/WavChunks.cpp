#include "cdengine/WavChunks.h"

#include <QtEndian>

namespace {

constexpr qint64 RiffHeaderSize = 12;
constexpr qint64 ChunkHeaderSize = 8;
constexpr qint64 PcmFormatSize = 16;
constexpr qint64 ShortestFormatSize = 14;
// A format record holds at most 18 bytes and 65535 bytes of extra data.
constexpr qint64 LongestFormatSize = 18 + 65535;

bool ReadAt(QIODevice& file, qint64 offset, char* buffer, qint64 size)
{
    return file.seek(offset) && file.read(buffer, size) == size;
}

quint16 Word(const char* bytes) { return qFromLittleEndian<quint16>(bytes); }
quint32 DWord(const char* bytes) { return qFromLittleEndian<quint32>(bytes); }

void TakeFormat(const char* format, TWavAudio& audio)
{
    audio.FormatTag = Word(format);
    audio.Channels = Word(format + 2);
    audio.SampleRate = DWord(format + 4);
    audio.BlockAlign = Word(format + 12);
    audio.BitsPerSample = Word(format + 14);
}

} // namespace

bool IsWavFile(QIODevice& file)
{
    char header[RiffHeaderSize];
    return ReadAt(file, 0, header, RiffHeaderSize) && QByteArray(header, 4) == "RIFF"
        && QByteArray(header + 8, 4) == "WAVE";
}

bool FindWavAudio(QIODevice& file, TWavAudio& audio)
{
    TWavChunks chunks;
    if (!FindWavChunks(file, chunks) || chunks.Format.size() < PcmFormatSize)
        return false;
    TakeFormat(chunks.Format.constData(), audio);
    audio.DataOffset = chunks.DataOffset;
    audio.DataSize = chunks.DataSize;
    return true;
}

bool FindWavChunks(QIODevice& file, TWavChunks& chunks)
{
    const qint64 fileSize = file.size();
    bool formatFound = false;
    qint64 position = RiffHeaderSize;
    char header[ChunkHeaderSize];
    // A seek past the end of a buffer grows it: the walk reads only inside the stream.
    while (position + ChunkHeaderSize <= fileSize && ReadAt(file, position, header, ChunkHeaderSize)) {
        const QByteArray id(header, 4);
        const qint64 size = DWord(header + 4);
        const qint64 body = position + ChunkHeaderSize;
        if (id == "fmt ") {
            if (size < ShortestFormatSize || !file.seek(body))
                return false;
            // A cut chunk gives what the file holds of it.
            chunks.Format = file.read(qMin(size, LongestFormatSize));
            if (chunks.Format.size() < ShortestFormatSize)
                return false;
            formatFound = true;
        } else if (id == "data") {
            if (!formatFound)
                return false;
            chunks.DataOffset = body;
            chunks.DataSize = qMin(size, fileSize - body);
            return true;
        }
        // A chunk that would end past the stream is the stream's last.
        if (body + size > fileSize)
            return false;
        // Chunks are padded to an even size.
        position = body + size + (size & 1);
    }
    return false;
}
