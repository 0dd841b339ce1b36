/*
 * Three recorders built on TWaveAudioIn, differing only in where the captured buffers go.
 * TStockAudioRecorder builds a TWaveStreamAdapter for each recording over a new file, a caller's
 * stream or a stock wave, installs it once any running recording has stopped, and finishes it on
 * device close or on an error that leaves the recorder inactive. TAudioRecorder rewrites the
 * single TWave it owns for its whole life. TLiveAudioRecorder passes each buffer to OnData. Each
 * destructor calls Shutdown in its body, while the members it uses still exist.
 */
#include "capture/WaveRecorders.h"

TStockAudioRecorder::TStockAudioRecorder(TComponent* owner) : TWaveAudioIn(owner) {}

TStockAudioRecorder::~TStockAudioRecorder()
{
    Shutdown();
}

bool TStockAudioRecorder::RecordToFile(const QString& fileName)
{
    // The QFile goes over with soOwned, so the adapter deletes it, also when the open fails and
    // InternalRecord drops the adapter.
    return InternalRecord(new QFile(fileName), soOwned);
}

bool TStockAudioRecorder::RecordToStream(QIODevice* stream)
{
    return InternalRecord(stream, soReference);
}

bool TStockAudioRecorder::RecordToStock(int index)
{
    if (!m_stock)
        throw EWaveAudioInvalidOperation(QStringLiteral("Stock property is not assigned"));
    return InternalRecord(m_stock->GetWaveStream(index), soReference);
}

void TStockAudioRecorder::SetActive(bool active)
{
    // Equal states return at once, so setting true while recording does not restart into the
    // stock's first wave.
    if (active == Active())
        return;
    if (active)
        RecordToStock(0);
    else
        Stop();
}

bool TStockAudioRecorder::InternalRecord(QIODevice* stream, TStreamOwnership ownership)
{
    // The adapter is built before the running recording is stopped, so a failure here leaves that
    // recording untouched.
    auto adapter = std::make_unique<TWaveStreamAdapter>(stream, ownership);
    if (Active())
        SetActive(false);
    // The running recording finishes its file before the new one starts.
    WaitForStop();
    // Any adapter still held is destroyed by this move; its destructor ends an image left in
    // writing.
    m_adapter = std::move(adapter);
    bool opened = false;
    // If InternalOpen throws, the adapter is dropped before rethrowing, so a failed start keeps no
    // stream.
    try {
        opened = InternalOpen();
    } catch (...) {
        m_adapter.reset();
        throw;
    }
    if (!opened)
        m_adapter.reset();
    return opened;
}

bool TStockAudioRecorder::FormatAccepted(const TWaveFormatEx& format)
{
    if (!m_adapter)
        return false;
    // Only a QFile not yet open is opened here; a caller's stream or a stock stream is used as it
    // is.
    auto* file = qobject_cast<QFile*>(m_adapter->Stream());
    // Unbuffered: bytes a full disk refused would stay in a buffer, to land wherever the next
    // write goes, which may be the sizes in the header.
    const QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
    if (file && !file->isOpen() && !file->open(mode))
        throw EFCreateError(file->fileName(), file->errorString());
    if (!m_adapter->BeginRewrite(format))
        throw EWaveAudioError(QStringLiteral("The recording cannot be written: %1").arg(m_adapter->Stream()->errorString()));
    return true;
}

void TStockAudioRecorder::WaveDataReady(char* data, qint64 size, bool& FreeIt)
{
    Q_UNUSED(FreeIt);
    // Buffers that arrive after EndAdapter find no adapter and are dropped.
    if (m_adapter)
        WriteRecording(*m_adapter, data, size);
}

void TStockAudioRecorder::EndAdapter()
{
    if (!m_adapter)
        return;
    // EndRewrite writes the final sizes and cuts the stream before the adapter, and any owned
    // file, is released.
    m_adapter->EndRewrite();
    m_adapter.reset();
}

void TStockAudioRecorder::DoWaveInDeviceClose()
{
    EndAdapter();
    TWaveAudioIn::DoWaveInDeviceClose();
}

void TStockAudioRecorder::DoError()
{
    // Only an error that leaves the recorder inactive ends the image; while still Active() the
    // adapter is kept.
    if (!Active())
        EndAdapter();
    TWaveAudioIn::DoError();
}

// CreateWave is called from the constructor, so it resolves to this class's version and never to a
// derived override.
TAudioRecorder::TAudioRecorder(TComponent* owner) : TWaveAudioIn(owner), m_wave(CreateWave()) {}

TAudioRecorder::~TAudioRecorder()
{
    Shutdown();
}

std::unique_ptr<TWave> TAudioRecorder::CreateWave()
{
    return std::make_unique<TWave>();
}

bool TAudioRecorder::FormatAccepted(const TWaveFormatEx& format)
{
    // Every recording starts a new image in the same TWave; BeginRewrite returns false while that
    // wave is still in writing.
    return m_wave->BeginRewrite(format);
}

void TAudioRecorder::WaveDataReady(char* data, qint64 size, bool& FreeIt)
{
    Q_UNUSED(FreeIt);
    WriteRecording(*m_wave, data, size);
}

void TAudioRecorder::DoWaveInDeviceClose()
{
    m_wave->EndRewrite();
    TWaveAudioIn::DoWaveInDeviceClose();
}

void TAudioRecorder::DoError()
{
    if (!Active())
        m_wave->EndRewrite();
    TWaveAudioIn::DoError();
}

TLiveAudioRecorder::TLiveAudioRecorder(TComponent* owner) : TWaveAudioIn(owner) {}

TLiveAudioRecorder::~TLiveAudioRecorder()
{
    Shutdown();
}

void TLiveAudioRecorder::WaveDataReady(char* data, qint64 size, bool& FreeIt)
{
    if (OnData)
        OnData(this, data, static_cast<int>(size), FreeIt);
}
