#pragma once
// Converts PCM of 8 or 16 bits, one or two channels, between any two rates: bits and channels by
// our own code, rates through libsoxr. Fed piece by piece; a partial frame waits for the next
// piece, and the last piece flushes the resampler.

#include "capture/WaveUtils.h"

#include <QByteArray>
#include <memory>
#include <vector>

struct soxr;

class TPcmConverter {
public:
    // Both formats integer PCM of 8 or 16 bits, one or two channels and a rate.
    static bool CanConvert(const TWaveFormatEx& from, const TWaveFormatEx& to);

    TPcmConverter(const TWaveFormatEx& from, const TWaveFormatEx& to);
    ~TPcmConverter();
    TPcmConverter(const TPcmConverter&) = delete;
    TPcmConverter& operator=(const TPcmConverter&) = delete;

    // The converted bytes of input (and of what was kept from before); with last, everything left.
    QByteArray Convert(const QByteArray& input, bool last);

private:
    std::vector<float> Decode(const QByteArray& bytes) const;
    std::vector<float> Resample(const std::vector<float>& frames, bool last);
    QByteArray Encode(const std::vector<float>& samples) const;

    struct SoxrDeleter {
        void operator()(soxr* resampler) const;
    };

    const TWaveFormatEx m_from;
    const TWaveFormatEx m_to;
    QByteArray m_pending; // a partial frame of the last input
    std::unique_ptr<soxr, SoxrDeleter> m_soxr;
};
