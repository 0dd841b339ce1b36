// Bytes of any kind as a WAVE file: the chunk walk, and the images the recorder's storage makes
// of them, in memory and on a stream of their own, described, read and edited. The audio found
// lies inside the bytes.
#include "capture/WaveStorage.h"
#include "cdengine/WavChunks.h"

#include "FuzzFile.h"

#include <QBuffer>
#include <array>

namespace {

void CheckChunks(const QByteArray& bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    TWavChunks chunks;
    if (FindWavChunks(file, chunks))
        Require(chunks.DataOffset >= 0 && chunks.DataSize >= 0 && chunks.DataOffset + chunks.DataSize <= bytes.size());
    TWavAudio audio;
    FindWavAudio(file, audio);
    IsWavFile(file);
}

void Describe(TWaveStreamAdapter& wave)
{
    if (!wave.Valid())
        return;
    wave.GetPCMFormat();
    wave.Length();
    wave.BitRate();
    wave.AudioFormat();
    wave.PeakLevel();
    Require(wave.DataSize() >= 0 && wave.DataOffset() + wave.DataSize() <= wave.Stream()->size());
    if (wave.BeginRead()) {
        std::array<char, 4096> buffer;
        qint64 total = 0;
        for (qint64 read; (read = wave.Read(buffer.data(), qint64(buffer.size()))) > 0;)
            total += read;
        Require(total <= wave.DataSize());
        wave.EndRead();
    }
}

// Not InsertSilence: the silence it makes is as long as asked at the rate the header declares.
void Edit(TWave& wave)
{
    if (!wave.Valid())
        return;
    wave.Invert();
    wave.ChangeVolume(150);
    wave.Delete(0, 5);
    wave.Crop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    CheckChunks(bytes);
    TWave wave;
    wave.LoadFromFile(WriteFuzzFile(bytes, QStringLiteral("in.wav")));
    Describe(wave);
    Edit(wave);
    // An adapter on a stream it does not own, as the recorder writes through.
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadWrite);
    TWaveStreamAdapter adapter(&stream, soReference);
    Describe(adapter);
    return 0;
}
