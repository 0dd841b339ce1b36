#pragma once
// Changes the rate of interleaved 16-bit audio into the encoder's per-channel float buffers.

#include <soxr.h>

#include <cstdint>
#include <functional>
#include <memory>

class Resampler {
public:
    // Receives the encoder buffer for up to the given frames and returns it.
    using BufferFor = std::function<float**(int frames)>;
    // Called with the frames written into that buffer.
    using Written = std::function<void(int frames)>;

    Resampler(int channels, double inputRate, double outputRate);
    // Feeds frames of interleaved input; an empty call drains what is left.
    void Process(const int16_t* input, size_t frames, const BufferFor& bufferFor, const Written& written);

private:
    struct SoxrDeleter {
        void operator()(soxr* resampler) const { soxr_delete(resampler); }
    };
    std::unique_ptr<soxr, SoxrDeleter> m_soxr;
    int m_channels;
};
