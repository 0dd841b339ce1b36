/*
 * Wraps one soxr resampler that turns interleaved 16-bit input into split float output, which
 * Process writes straight into the buffers the caller's BufferFor hands out and reports through
 * Written.
 */
#include "Resampler.h"

#include "ConvertError.h"

namespace {

// Each soxr_process call is offered room for this many output frames, so every BufferFor request
// asks for exactly 4096.
constexpr int OutputFramesPerCall = 4096;

} // namespace

Resampler::Resampler(int channels, double inputRate, double outputRate) : m_channels(channels)
{
    soxr_error_t error = nullptr;
    // Input is interleaved 16-bit and output is one float array per channel, the layout of the
    // encoder's analysis buffers.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    m_soxr.reset(soxr_create(inputRate, outputRate, unsigned(channels), &error, &io, &quality, nullptr));
    // A soxr error text or a null resampler both end construction with OGG_INTERNAL_ERROR.
    if (error || !m_soxr)
        throw ConvertError{OGG_INTERNAL_ERROR};
}

void Resampler::Process(const int16_t* input, size_t frames, const BufferFor& bufferFor, const Written& written)
{
    // A null input pointer makes soxr flush its remaining output.
    const bool draining = frames == 0;
    for (;;) {
        size_t used = 0;
        size_t made = 0;
        // A buffer is requested on every pass, even one that ends up with no frames written into
        // it.
        float** buffer = bufferFor(OutputFramesPerCall);
        if (soxr_process(m_soxr.get(), draining ? nullptr : input, frames, &used, buffer, OutputFramesPerCall, &made))
            throw ConvertError{OGG_INTERNAL_ERROR};
        if (made > 0)
            written(int(made));
        // used counts frames, so the interleaved pointer moves by used times the channel count.
        input += used * size_t(m_channels);
        frames -= used;
        // Done when the input is taken and the output no longer fills a whole call.
        if (frames == 0 && made < size_t(OutputFramesPerCall))
            return;
    }
}
