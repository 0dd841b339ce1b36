// The Ogg road of the main window: each track's WAV file handed to the Ogg encoder library,
// which is loaded from the program folder for that file and released afterwards. The
// conversion runs on the worker's thread; what it shows goes to the window's thread.

#include "ripper/Vantrel.h"

#include "ripper/OggLibrary.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/Paths.h"
#include "vcl/core/Synchronize.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"

#include <QScopeGuard>

namespace {

// The window whose conversion runs on this thread: the library's callback carries no context.
thread_local TFormVantrel* t_convertingWindow = nullptr;

int32_t ReportOggProgress(int32_t percent)
{
    return t_convertingWindow ? t_convertingWindow->OggProgress(percent) : percent;
}

void ShowLibraryError(const char* id, const char* defaultText)
{
    ShowMessageBox(Translate(QLatin1String(id), QString::fromUtf8(defaultText)),
                   Translate(QStringLiteral("TTL_DLL_ERRORE"), QStringLiteral("Errore DLL")), MessageBoxFlags::IconError);
}

} // namespace

bool TFormVantrel::EncodeOgg(const QString& wavPath, const QString& oggPath, const QString& tagPath)
{
    int sampleRate = 0;
    int bitrate = 0;
    const bool windowThere = m_workerCalls.Run([&] {
        sampleRate = OggSampleRate();
        bitrate = OggBitrate();
    });
    if (!windowThere)
        return false;
    TOggLibrary library(PathJoin(GetAppDir(), QStringLiteral("OggVorbis.so")));
    switch (library.State()) {
    case TOggLibraryState::LibraryMissing:
        m_workerCalls.Run([] {
            ShowLibraryError("MSG_DLL_OGGVORBIS_MANCANTE", "Impossibile trovare la libreria 'OggVorbis.dll'");
        });
        return false;
    case TOggLibraryState::ConvertMissing:
        m_workerCalls.Run([] {
            ShowLibraryError("MSG_DLL_OGGVORBIS_ERRORE", "Errore nell'invocazione della libreria 'OggVorbis.dll'");
        });
        return false;
    case TOggLibraryState::Loaded:
        break;
    }

    t_convertingWindow = this;
    const auto forgetWindow = qScopeGuard([] { t_convertingWindow = nullptr; });
    const int32_t result = library.Convert(wavPath, oggPath, tagPath, sampleRate, bitrate, ReportOggProgress);
    m_workerCalls.Run([this, result] {
        if (result == OGG_OK) {
            LameCoderEndFile();
            return;
        }
        ProgressBar->SetPosition(0);
        // The worker reports a file that could not be written, as it does for every format.
        if (result == OGG_OUTPUT_FAILED)
            return;
        // A failed conversion is no finished track: the worker keeps its WAV file.
        SetStatus(2, TranslateFormat(QStringLiteral("MSG_OGG_ENC_ERROR"),
                                     QStringLiteral("Errore in compressione traccia {0} (codice {1})"),
                                     {QString::number(CurrentTrack + 1), QString::number(result)}));
    });
    if (result == OGG_OUTPUT_FAILED)
        throw EWriteError(oggPath, qt_error_string(library.OutputError()));
    return result == OGG_OK;
}

int TFormVantrel::OggProgress(int percent)
{
    // Queued from the worker: the encoder does not wait for the display, and the final status
    // (a blocking call to the same window) still comes after every progress report.
    QMetaObject::invokeMethod(this, [this, percent] { RipProgress(percent); });
    return percent;
}

int TFormVantrel::OggSampleRate() const
{
    return OggSampleRateFromText(EditFrequenza->Text());
}

int TFormVantrel::OggBitrate() const
{
    return OggBitrateFromText(EditBitRate->Text());
}
