/*
 * Converts pieces of 8- or 16-bit PCM between channel counts and sample rates. Convert joins each
 * piece with the partial frame held from the previous call and keeps back the bytes beyond the
 * last whole source frame. The whole frames then go through Decode (integers to floats, mapped to
 * the target's channel count), Resample (libsoxr, only when the rates differ) and Encode (floats
 * to the target's sample size). The resampler keeps state across calls, so pieces must come in
 * order, with last on the final one to flush what it still holds.
 */
#include "capture/PcmConverter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <soxr.h>

namespace {

// A zero rate is refused because Resample divides by the source rate.
bool IsSimplePcm(const TWaveFormatEx& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16)
        && (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec > 0;
}

// For example, 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame.
int FrameBytes(const TWaveFormatEx& format)
{
    return format.nChannels * format.wBitsPerSample / 8;
}

} // namespace

void TPcmConverter::SoxrDeleter::operator()(soxr* resampler) const
{
    soxr_delete(resampler);
}

bool TPcmConverter::CanConvert(const TWaveFormatEx& from, const TWaveFormatEx& to)
{
    return IsSimplePcm(from) && IsSimplePcm(to);
}

TPcmConverter::TPcmConverter(const TWaveFormatEx& from, const TWaveFormatEx& to) : m_from(from), m_to(to)
{
    // Equal rates leave m_soxr null, and Resample then passes the samples through.
    if (from.nSamplesPerSec == to.nSamplesPerSec)
        return;
    // Interleaved floats in both directions, matching what Decode produces and Encode takes.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    // Created for the target's channel count, because Decode has already mapped the channels; a
    // null result leaves Resample passing the samples through unchanged.
    m_soxr.reset(soxr_create(from.nSamplesPerSec, to.nSamplesPerSec, to.nChannels, &error, &io, &quality, nullptr));
}

TPcmConverter::~TPcmConverter() = default;

QByteArray TPcmConverter::Convert(const QByteArray& input, bool last)
{
    QByteArray bytes = m_pending + input;
    // For example, with 4-byte frames, 3 pending bytes plus 10 new ones give 13; whole is 12 and 1
    // byte waits.
    const qsizetype whole = bytes.size() - bytes.size() % FrameBytes(m_from);
    // With last, a trailing partial frame is dropped instead of kept.
    m_pending = last ? QByteArray() : bytes.mid(whole);
    bytes.truncate(whole);
    return Encode(Resample(Decode(bytes), last));
}

// Samples in [-1, 1), in the target's channel layout.
std::vector<float> TPcmConverter::Decode(const QByteArray& bytes) const
{
    const int bytesPerSample = m_from.wBitsPerSample / 8;
    const qsizetype count = bytes.size() / bytesPerSample;
    std::vector<float> samples(static_cast<size_t>(count));
    const char* data = bytes.constData();
    for (qsizetype i = 0; i < count; ++i) {
        // 8-bit PCM is unsigned with 128 as silence, while 16-bit is signed little-endian; both
        // are scaled so their full range maps to [-1, 1).
        samples[static_cast<size_t>(i)] = bytesPerSample == 1
            ? (static_cast<quint8>(data[i]) - 128) / 128.0f
            : qFromLittleEndian<qint16>(data + 2 * i) / 32768.0f;
    }
    if (m_from.nChannels == m_to.nChannels)
        return samples;
    std::vector<float> mapped;
    // Mono to stereo copies each sample to both channels; stereo to mono averages each pair.
    if (m_to.nChannels == 2) {
        mapped.reserve(samples.size() * 2);
        for (float sample : samples)
            mapped.insert(mapped.end(), {sample, sample});
    } else {
        for (size_t i = 0; i + 1 < samples.size(); i += 2)
            mapped.push_back((samples[i] + samples[i + 1]) / 2);
    }
    return mapped;
}

std::vector<float> TPcmConverter::Resample(const std::vector<float>& frames, bool last)
{
    if (!m_soxr)
        return frames;
    const size_t channels = m_to.nChannels;
    const size_t inputFrames = frames.size() / channels;
    const double ratio = double(m_to.nSamplesPerSec) / m_from.nSamplesPerSec;
    std::vector<float> output;
    // Room for the expected output plus slack; for example, 1000 frames from 44100 to 48000 Hz
    // give 1088 + 256 = 1344 frames per chunk.
    std::vector<float> chunk((static_cast<size_t>(inputFrames * ratio) + 256) * channels);
    const size_t chunkFrames = chunk.size() / channels;
    size_t consumed = 0;
    // Feeds the input, then, for the last piece, drains the resampler.
    for (bool draining = false;;) {
        size_t used = 0;
        size_t made = 0;
        // Null input with zero length asks soxr to flush the output it still holds.
        const float* input = draining ? nullptr : frames.data() + consumed * channels;
        // An error from soxr ends the loop, keeping what was already produced.
        if (soxr_process(m_soxr.get(), input, draining ? 0 : inputFrames - consumed, &used, chunk.data(),
                         chunkFrames, &made))
            break;
        consumed += used;
        output.insert(output.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made * channels));
        if (draining) {
            if (made == 0)
                break;
        } else if (consumed >= inputFrames && made < chunkFrames) {
            if (!last)
                break;
            draining = true;
        }
    }
    return output;
}

QByteArray TPcmConverter::Encode(const std::vector<float>& samples) const
{
    QByteArray bytes;
    if (m_to.wBitsPerSample == 8) {
        bytes.resize(static_cast<qsizetype>(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i)
            bytes[static_cast<qsizetype>(i)] = static_cast<char>(std::clamp(std::lround(samples[i] * 128) + 128, 0L, 255L));
    } else {
        bytes.resize(static_cast<qsizetype>(samples.size() * 2));
        for (size_t i = 0; i < samples.size(); ++i)
            qToLittleEndian(static_cast<qint16>(std::clamp(std::lround(samples[i] * 32768), -32768L, 32767L)),
                            bytes.data() + 2 * i);
    }
    return bytes;
}
