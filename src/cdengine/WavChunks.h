#pragma once
// Where the audio of a RIFF/WAVE file lies and how it is laid out, found by walking the
// file's chunks rather than trusting a fixed header size. Plain values; no state.

#include <QIODevice>
#include <QtGlobal>

struct TWavAudio {
    quint16 FormatTag = 0; // 1: integer PCM
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    quint16 BlockAlign = 0;
    quint16 BitsPerSample = 0;
    qint64 DataOffset = 0;
    // Bytes of audio, cut to what the file really holds.
    qint64 DataSize = 0;
};

// The format chunk as it stands and where the audio lies.
struct TWavChunks {
    QByteArray Format; // the whole "fmt " chunk, 14 bytes or more
    qint64 DataOffset = 0;
    // Bytes of audio, cut to what the file really holds.
    qint64 DataSize = 0;
};

// True when the file starts as a RIFF file of the WAVE kind.
bool IsWavFile(QIODevice& file);
// Walks the chunks after the RIFF header; false when no format chunk of at least 16 bytes comes
// before a data chunk.
bool FindWavAudio(QIODevice& file, TWavAudio& audio);
// The same walk; false when no format chunk of at least 14 bytes comes before a data chunk.
bool FindWavChunks(QIODevice& file, TWavChunks& chunks);
