#include "ripper/OggLibrary.h"

#include "vcl/core/NumberText.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <iterator>

void TOggLibrary::Closer::operator()(void* handle) const
{
    dlclose(handle);
}

TOggLibrary::TOggLibrary(const QString& path)
    : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        return;
    m_convert = reinterpret_cast<decltype(&convert)>(dlsym(m_handle.get(), "convert"));
    if (m_convert) {
        m_state = TOggLibraryState::Loaded;
    } else {
        m_state = TOggLibraryState::ConvertMissing;
        m_handle.reset();
    }
}

int32_t TOggLibrary::Convert(const QString& wavPath, const QString& oggPath, const QString& tagPath,
                             int32_t sampleRate, int32_t bitrate, OggProgressCallback progress)
{
    Q_ASSERT(m_state == TOggLibraryState::Loaded);
    const QByteArray wav = QFile::encodeName(wavPath);
    const QByteArray ogg = QFile::encodeName(oggPath);
    const QByteArray tag = QFile::encodeName(tagPath);
    const int32_t result = m_convert(wav.constData(), ogg.constData(), tag.constData(), sampleRate, bitrate, 0, progress);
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
    int bitrate = 80;
    for (const int step : steps) {
        if (kbps < step)
            break;
        bitrate = step;
    }
    return bitrate * 1000;
}
