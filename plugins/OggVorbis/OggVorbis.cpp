/*
 * Converts a 16-bit PCM WAVE file to Ogg Vorbis for the exported convert call. OpenWav checks the
 * input's format, Convert picks the output rate and an accepted bitrate, opens the output and
 * writes the headers with the tag comments, and Encode reads the audio in blocks of up to 4096
 * frames. Each block is optionally resampled and handed to VorbisWriter as planar floats, with
 * percentages reported through ProgressReport. Failures throw ConvertError carrying the result
 * code, which convert turns into its return value and errno; any other exception becomes
 * OGG_INTERNAL_ERROR.
 */
#include "OggVorbis.h"

#include "ConvertError.h"
#include "Resampler.h"
#include "TagComments.h"
#include "VorbisWriter.h"
#include "cdengine/WavChunks.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace {

constexpr qint64 FramesPerRead = 4096;
// Dividing by 32768 maps the 16-bit range -32768..32767 onto -1.0 up to just below 1.0.
constexpr float FullScale = 32768.0f;

TWavAudio OpenWav(QFile& wav)
{
    TWavAudio audio;
    if (!wav.open(QIODevice::ReadOnly) || !IsWavFile(wav) || !FindWavAudio(wav, audio))
        throw ConvertError{OGG_WAV_UNREADABLE};
    // Only uncompressed PCM (format tag 1) with 16 bits per sample and a consistent block size is
    // taken; for example, stereo must have a BlockAlign of 4. A zero rate is refused before it can
    // reach the resampler.
    if (audio.FormatTag != 1 || audio.BitsPerSample != 16 || audio.Channels == 0
        || audio.BlockAlign != audio.Channels * 2 || audio.SampleRate == 0)
        throw ConvertError{OGG_WAV_UNSUPPORTED};
    return audio;
}

class ProgressReport {
public:
    explicit ProgressReport(OggProgressCallback callback) : m_callback(callback) {}
    void Show(qint64 done, qint64 total)
    {
        // With no frames at all the report is 100. Otherwise it is the whole percentage; for
        // example, 4096 of 10000 frames gives 40.
        const int32_t percent = total > 0 ? int32_t(done * 100 / total) : 100;
        // The callback runs only when the percentage changes, so many small blocks do not repeat
        // the same value.
        if (m_callback && percent != m_last)
            m_callback(percent);
        m_last = percent;
    }

private:
    OggProgressCallback m_callback;
    // Starting at -1 lets the first report, even 0, reach the callback.
    int32_t m_last = -1;
};

// Turns interleaved samples into per-channel buffers; the sample of frame f and channel c is at f
// * channels + c.
void CopyFrames(const int16_t* samples, int frames, int channels, float** buffer)
{
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            buffer[channel][frame] = float(samples[frame * channels + channel]) / FullScale;
}

void Encode(QFile& wav, const TWavAudio& audio, long outputRate, VorbisWriter& writer, ProgressReport& progress)
{
    const int channels = audio.Channels;
    std::optional<Resampler> resampler;
    // The resampler is made only when the rates differ; otherwise frames go straight to the
    // writer.
    if (outputRate != long(audio.SampleRate))
        resampler.emplace(channels, double(audio.SampleRate), double(outputRate));
    const auto bufferFor = [&](int frames) { return writer.Buffer(frames); };
    const auto written = [&](int frames) { writer.Wrote(frames); };

    if (!wav.seek(audio.DataOffset))
        throw ConvertError{OGG_WAV_UNREADABLE};
    // A trailing partial frame is dropped. For example, 10 data bytes of stereo with a BlockAlign
    // of 4 give 2 frames, and 2 bytes are never read.
    const qint64 totalFrames = audio.DataSize / audio.BlockAlign;
    std::vector<int16_t> samples(size_t(FramesPerRead * channels));
    qint64 done = 0;
    while (done < totalFrames) {
        const qint64 frames = qMin(FramesPerRead, totalFrames - done);
        const qint64 bytes = frames * audio.BlockAlign;
        // A short read, such as a header claiming more data than the file holds, ends the
        // conversion as unreadable.
        if (wav.read(reinterpret_cast<char*>(samples.data()), bytes) != bytes)
            throw ConvertError{OGG_WAV_UNREADABLE};
        if (resampler) {
            // The resampler asks for writer buffers and reports written frames through the two
            // lambdas, so its output count may differ from the input frames.
            resampler->Process(samples.data(), size_t(frames), bufferFor, written);
        } else {
            CopyFrames(samples.data(), int(frames), channels, writer.Buffer(int(frames)));
            writer.Wrote(int(frames));
        }
        done += frames;
        progress.Show(done, totalFrames);
    }
    if (resampler)
        resampler->Process(nullptr, 0, bufferFor, written);
    writer.Finish();
    // This guarantees a final 100 even when the loop ran no times.
    progress.Show(totalFrames, totalFrames);
}

OggConvertResult Convert(const QString& wavPath, const QString& oggPath, const QString& tagPath, long sampleRate,
                         long bitrate, OggProgressCallback callback)
{
    QFile wav(wavPath);
    const TWavAudio audio = OpenWav(wav);
    const std::vector<VorbisComment> comments = tagPath.isEmpty() ? std::vector<VorbisComment>{}
                                                                  : ReadTagComments(tagPath);
    // A rate of zero or below keeps the source rate.
    const long outputRate = sampleRate > 0 ? sampleRate : long(audio.SampleRate);
    const long acceptedBitrate = NearestAcceptedBitrate(audio.Channels, outputRate, bitrate);
    // A zero bitrate means no bitrate is accepted for this channel count and rate.
    if (acceptedBitrate == 0)
        throw ConvertError{OGG_NOT_ENCODABLE};

    // Unbuffered: a failed write shows at once, with the system's reason in errno.
    QFile ogg(oggPath);
    // Truncate discards any earlier content of the output path.
    if (!ogg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw OutputFailed();
    try {
        VorbisWriter writer(ogg, audio.Channels, outputRate, acceptedBitrate);
        writer.WriteHeaders(comments);
        ProgressReport progress(callback);
        Encode(wav, audio, outputRate, writer, progress);
    } catch (...) {
        // A half-written file must not pass for a converted track; a device stays.
        if (QFileInfo(oggPath).isFile())
            ogg.remove();
        throw;
    }
    return OGG_OK;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
convert(const char* wavPath, const char* oggPath, const char* tagPath, int32_t sampleRate, int32_t bitrate,
        int32_t /*reserved*/, OggProgressCallback progress)
{
    if (!wavPath || !oggPath)
        return OGG_WAV_UNREADABLE;
    try {
        return Convert(QFile::decodeName(wavPath), QFile::decodeName(oggPath),
                       tagPath ? QFile::decodeName(tagPath) : QString(), sampleRate, bitrate, progress);
    } catch (const ConvertError& error) {
        // errno is the failed write's error for output failures, and 0 for every other
        // ConvertError.
        errno = error.systemError;
        return error.result;
    } catch (...) {
        return OGG_INTERNAL_ERROR;
    }
}
