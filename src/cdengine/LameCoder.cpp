/*
 * Encodes each input file in turn through the encoder's stream interface. LocateAudio finds the
 * 16-bit samples: a WAV's data chunk, or the whole file as raw PCM in the configured rate and
 * channels. InitStream opens a stream configured by MakeConfig and sizes the output buffer, and
 * EncodeAudio feeds it chunks the size the stream takes. Flush then writes the tail and rewrites
 * the header frame at the file's start. The stream and output buffer are member state that lives
 * for one file, and a scope guard closes them even when a step raises.
 */
#include "cdengine/LameCoder.h"

#include "cdengine/WavChunks.h"
#include "vcl/core/Paths.h"
#include "vcl/core/WriteAll.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

// offset and size are byte positions of the samples inside the input file.
struct TLameCoder::Audio {
    qint64 offset = 0;
    qint64 size = 0;
    int sampleRate = 0;
    int channels = 2; // interleaved 16-bit values
};

namespace {

constexpr quint16 WavePcm = 1;
// The extensible layout; at 16 bits its samples are integers.
constexpr quint16 WaveExtensible = 0xFFFE;

// Averages each pair of interleaved values into one, in place; frames pairs are read.
void DownMix(int16_t* samples, qint64 frames)
{
    // This works in place because the write index frame never passes the read indexes 2*frame and
    // 2*frame+1. For example, left 100 and right -50 give 25; the division truncates toward zero.
    for (qint64 frame = 0; frame < frames; ++frame)
        samples[frame] = int16_t((int(samples[2 * frame]) + int(samples[2 * frame + 1])) / 2);
}

} // namespace

TLameVersion::TLameVersion()
{
    beVersion(&m_version);
}

void TLameVersion::Assign(const TLameVersion& other)
{
    m_version.DLLMajorVersion = other.m_version.DLLMajorVersion;
    m_version.DLLMinorVersion = other.m_version.DLLMinorVersion;
    m_version.MajorVersion = other.m_version.MajorVersion;
    m_version.MinorVersion = other.m_version.MinorVersion;
}

TLameCoder::TLameCoder(QObject* owner) : QObject(owner) {}

TLameCoder::~TLameCoder() = default;

void TLameCoder::SetInputFiles(const TStrings& files)
{
    m_inputFiles.Assign(files);
    m_outputFiles.Clear();
    for (int i = 0; i < files.Count(); ++i) {
        const QString name = files[i];
        // The extension is replaced using the DefaultExt current at this call, e.g. "track01.wav"
        // becomes "track01.mp3". Changing DefaultExt later does not rename the list.
        m_outputFiles.Add(name.left(name.size() - ExtractFileExt(name).size()) + m_defaultExt);
    }
}

void TLameCoder::Assign(const TLameCoder& other)
{
    m_settings = other.m_settings;
    m_defaultExt = other.m_defaultExt;
}

BE_CONFIG TLameCoder::MakeConfig(int inputRate, int inputChannels) const
{
    BE_CONFIG config;
    config.ConfigKind = BE_CONFIG_LAME;
    config.StructVersion = BE_CONFIG_STRUCT_VERSION;
    config.StructSize = BE_CONFIG_STRUCT_SIZE;
    config.SampleRate = uint32_t(inputRate);
    // The chosen rate is the rate of the MP3 file, whatever the rate of the audio handed in.
    config.ReSampleRate = uint32_t(m_settings.resampleRate != 0 ? m_settings.resampleRate : m_settings.sampleRate);
    // The stream takes one channel in MONO mode and two in the others.
    config.Mode = uint32_t(inputChannels == 1 ? MONO : m_settings.mode);
    config.Bitrate = uint32_t(m_settings.bitrate);
    config.MaxBitrate = uint32_t(m_settings.maxBitrate);
    config.Preset = uint32_t(m_settings.quality);
    config.MpegVersion = 1;
    config.Private = m_settings.privateBit;
    config.CRC = m_settings.crc;
    config.Copyright = m_settings.copyright;
    config.Original = m_settings.original;
    config.WriteVBRHeader = m_settings.writeVBRHeader;
    config.EnableVBR = m_settings.enableVBR;
    config.VBRQuality = uint32_t(m_settings.vbrQuality);
    return config;
}

BE_ERR TLameCoder::InitStream(int inputRate, int inputChannels)
{
    const BE_CONFIG config = MakeConfig(inputRate, inputChannels);
    HBE_STREAM stream = nullptr;
    uint32_t samples = 0;
    uint32_t bufferSize = 0;
    // samples is how many 16-bit values one beEncodeChunk call takes; bufferSize is the output
    // bytes one call may produce.
    const BE_ERR result = beInitStream(&config, &samples, &bufferSize, &stream);
    if (result == BE_ERR_SUCCESSFUL) {
        // The stream and buffer are replaced only on success; reset frees any earlier stream
        // through beCloseStream.
        m_stream.reset(stream);
        m_samplesPerChunk = samples;
        m_outputBuffer.assign(bufferSize, 0);
    }
    return result;
}

BE_ERR TLameCoder::DeinitStream(uint8_t* output, uint32_t& bytes)
{
    return beDeinitStream(m_stream.get(), output, &bytes);
}

void TLameCoder::CloseStream()
{
    m_outputBuffer = {};
    m_stream.reset();
}

void TLameCoder::Encode()
{
    if (OnBeginProcess)
        OnBeginProcess(this);
    // An exception from EncodeFile ends the loop, so later files and OnEndProcess are skipped.
    for (int i = 0; i < m_inputFiles.Count(); ++i)
        EncodeFile(i);
    if (OnEndProcess)
        OnEndProcess(this);
}

void TLameCoder::EncodeFile(int index)
{
    const QString inputPath = m_inputFiles[index];
    const QString outputPath = m_outputFiles[index];
    {
        QFile input(inputPath);
        if (!input.open(QIODevice::ReadOnly))
            throw EFOpenError(inputPath);
        const Audio audio = LocateAudio(input);
        const BE_ERR initResult = InitStream(audio.sampleRate, StreamChannels(audio));
        if (initResult != BE_ERR_SUCCESSFUL)
            throw ELameError(QStringLiteral("beInitStream failed %1").arg(initResult));
        // The guard is set up only after a successful init, so CloseStream runs on every later
        // throw as well as on normal exit.
        const auto closeStream = qScopeGuard([this] { CloseStream(); });
        if (OnBeginFile)
            OnBeginFile(this, quint16(index), inputPath);
        // Unbuffered, so a failed write raises at the chunk that met it, with its reason.
        QFile output(outputPath);
        if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw EFCreateError(outputPath, output.errorString());
        EncodeAudio(input, audio, output);
        Flush(output);
    }
    if (OnEndFile)
        OnEndFile(this, quint16(index), outputPath);
}

TLameCoder::Audio TLameCoder::LocateAudio(QFile& input) const
{
    if (!IsWavFile(input))
        return {0, input.size(), m_settings.sampleRate, m_settings.mode == MONO ? 1 : 2};
    TWavAudio wav;
    if (!FindWavAudio(input, wav))
        throw ELameError(QStringLiteral("Read Error"));
    // Any other layout read as 16-bit values would be encoded as noise.
    const bool pcm = wav.FormatTag == WavePcm || wav.FormatTag == WaveExtensible;
    if (!pcm || wav.BitsPerSample != 16 || wav.Channels < 1 || wav.Channels > 2)
        throw ELameError(QStringLiteral("Unsupported WAV format (format %1, %2 channels, %3 bits): only 16-bit PCM "
                                        "in one or two channels can be encoded")
                             .arg(wav.FormatTag)
                             .arg(wav.Channels)
                             .arg(wav.BitsPerSample));
    return {wav.DataOffset, wav.DataSize, int(wav.SampleRate), int(wav.Channels)};
}

int TLameCoder::StreamChannels(const Audio& audio) const
{
    // In MONO mode a stereo file is still read as two channels and mixed down by EncodeAudio.
    return m_settings.mode == MONO ? 1 : audio.channels;
}

void TLameCoder::EncodeAudio(QFile& input, const Audio& audio, QFile& output)
{
    if (!input.seek(audio.offset))
        throw ELameError(QStringLiteral("Read Error"));
    // A chunk holds as many frames as the stream takes at once, in the file's channels; two
    // channels given to a one-channel stream are mixed down first.
    const int streamChannels = StreamChannels(audio);
    const bool downMix = audio.channels > streamChannels;
    // For a mono stream that takes 2304 values and a stereo file, a chunk holds 2304 / 1 * 2 =
    // 4608 values; the mixdown halves them back to 2304.
    std::vector<int16_t> chunk(m_samplesPerChunk / uint32_t(streamChannels) * uint32_t(audio.channels));
    const qint64 chunkBytes = qint64(chunk.size() * sizeof(int16_t));
    qint64 done = 0;
    while (done < audio.size) {
        // Only the last chunk can be shorter than chunkBytes.
        const qint64 size = qMin(chunkBytes, audio.size - done);
        if (input.read(reinterpret_cast<char*>(chunk.data()), size) != size)
            throw ELameError(QStringLiteral("Read Error"));
        qint64 samples = size / 2;
        if (downMix) {
            // After mixing, each pair of read values is one stream value.
            samples /= 2;
            DownMix(chunk.data(), samples);
        }
        uint32_t bytes = 0;
        const BE_ERR result = beEncodeChunk(m_stream.get(), uint32_t(samples), chunk.data(), m_outputBuffer.data(), &bytes);
        if (result != BE_ERR_SUCCESSFUL)
            throw ELameError(QStringLiteral("beEncodeChunk failed %1").arg(result));
        if (WriteAll(output, reinterpret_cast<const char*>(m_outputBuffer.data()), bytes) != qint64(bytes))
            throw EWriteError(output.fileName(), output.errorString());
        done += size;
        ReportProgress(done, audio.size);
    }
}

void TLameCoder::Flush(QFile& output)
{
    const auto writeFailed = [&output] { return EWriteError(output.fileName(), output.errorString()); };
    const auto write = [&](uint32_t bytes) {
        if (WriteAll(output, reinterpret_cast<const char*>(m_outputBuffer.data()), bytes) != qint64(bytes))
            throw writeFailed();
    };
    uint32_t bytes = 0;
    // Draining the stream writes its last frames into the shared output buffer.
    BE_ERR result = DeinitStream(m_outputBuffer.data(), bytes);
    if (result != BE_ERR_SUCCESSFUL)
        throw ELameError(QStringLiteral("beDeinitStream failed %1").arg(result));
    write(bytes);
    // The header frame reserved at the start now gets the real length and frame count.
    result = beInfoTag(m_stream.get(), m_outputBuffer.data(), uint32_t(m_outputBuffer.size()), &bytes);
    if (result != BE_ERR_SUCCESSFUL)
        throw ELameError(QStringLiteral("beInfoTag failed %1").arg(result));
    // When bytes is zero there is no header frame, and the file keeps the bytes already written at
    // its start.
    if (bytes > 0) {
        if (!output.seek(0))
            throw writeFailed();
        write(bytes);
    }
}

void TLameCoder::ReportProgress(qint64 done, qint64 total)
{
    if (OnProgress)
        OnProgress(this, quint16(double(done) * 100.0 / double(total)));
    // Pending events run on the calling thread between chunks during a long encode, but only when
    // an application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
