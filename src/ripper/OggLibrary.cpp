/*
 * Wraps an Ogg encoder library that is loaded at run time. The constructor loads the library,
 * looks up its convert entry and records in the state which of the two steps failed. Convert
 * encodes the three paths for the file system and passes them, with the rate, bit rate and
 * callback, to that entry. The two text helpers turn the option boxes' texts into the values
 * Convert takes.
 */
#include "ripper/OggLibrary.h"

#include "vcl/core/NumberText.h"

#include <QFile>
#include <cerrno>
#include <iterator>

TOggLibrary::TOggLibrary(const QString& path) : m_library(path)
{
    // A library that did not load leaves the state at LibraryMissing and m_convert null.
    if (!m_library.isLoaded())
        return;
    m_convert = m_library.function<decltype(&convert)>("convert");
    m_state = m_convert ? TOggLibraryState::Loaded : TOggLibraryState::ConvertMissing;
}

int32_t TOggLibrary::Convert(const QString& wavPath, const QString& oggPath, const QString& tagPath,
                             int32_t sampleRate, int32_t bitrate, OggProgressCallback progress)
{
    Q_ASSERT(m_state == TOggLibraryState::Loaded);
    const QByteArray wav = QFile::encodeName(wavPath);
    const QByteArray ogg = QFile::encodeName(oggPath);
    // The three byte arrays outlive the call, so the pointers handed to the library stay valid
    // throughout it.
    const QByteArray tag = QFile::encodeName(tagPath);
    const int32_t result = m_convert(wav.constData(), ogg.constData(), tag.constData(), sampleRate, bitrate, 0, progress);
    // errno is read straight after the call, before anything else can change it; any other result
    // clears it, so OutputError reflects only the last Convert.
    m_outputError = result == OGG_OUTPUT_FAILED ? errno : 0;
    return result;
}

int OggSampleRateFromText(const QString& frequencyText)
{
    return StrToIntDef(frequencyText, 44100);
}

int OggBitrateFromText(const QString& bitRateText)
{
    const int kbps = StrToIntDef(bitRateText, 128);
    static const int steps[] = {96, 112, 128, 160, 192, 224, 256, 320};
    // The loop keeps the last step not above kbps: 200 gives 192, 96 gives 96, and anything under
    // 96 (say 64) keeps 80, returned as 80000.
    int bitrate = 80;
    for (const int step : steps) {
        if (kbps < step)
            break;
        bitrate = step;
    }
    return bitrate * 1000;
}
