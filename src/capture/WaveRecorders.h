#pragma once
// The recorders: where the captured data goes. TStockAudioRecorder writes a WAVE file or stream
// (or a storage component's wave); TAudioRecorder records into its own in-memory TWave;
// TLiveAudioRecorder hands every buffer to OnData. A recording that cannot be written on, or
// that reaches the largest size a WAV file holds, stops with its file finished and says why.

#include "capture/WaveIn.h"
#include "capture/WaveStorage.h"

#include <QPointer>

class TStockAudioRecorder : public TWaveAudioIn {
    Q_OBJECT
public:
    explicit TStockAudioRecorder(TComponent* owner);
    ~TStockAudioRecorder() override;

    TCustomWaveStorage* Stock() const { return m_stock; }
    void SetStock(TCustomWaveStorage* stock) { m_stock = stock; }

    // The file is created, or emptied, only once the device has accepted the format.
    bool RecordToFile(const QString& fileName);
    // The stream stays the caller's.
    bool RecordToStream(QIODevice* stream);
    // Raises EWaveAudioInvalidOperation without a Stock.
    bool RecordToStock(int index);
    void Stop() { InternalClose(); }
    // True records into the stock's first wave.
    void SetActive(bool active) override;

protected:
    virtual bool InternalRecord(QIODevice* stream, TStreamOwnership ownership);
    bool FormatAccepted(const TWaveFormatEx& format) override;
    void WaveDataReady(char* data, qint64 size, bool& FreeIt) override;
    void DoWaveInDeviceClose() override;
    void DoError() override;

private:
    void EndAdapter();

    std::unique_ptr<TWaveStreamAdapter> m_adapter;
    QPointer<TCustomWaveStorage> m_stock;
};

class TAudioRecorder : public TWaveAudioIn {
    Q_OBJECT
public:
    explicit TAudioRecorder(TComponent* owner);
    ~TAudioRecorder() override;

    TWave* Wave() const { return m_wave.get(); }

protected:
    virtual std::unique_ptr<TWave> CreateWave();
    bool FormatAccepted(const TWaveFormatEx& format) override;
    void WaveDataReady(char* data, qint64 size, bool& FreeIt) override;
    void DoWaveInDeviceClose() override;
    void DoError() override;

private:
    std::unique_ptr<TWave> m_wave;
};

// FreeIt cleared: the handler keeps the buffer and frees it with delete[].
using TWaveAudioDataReadyEvent = std::function<void(TObject* Sender, char* Buffer, int BufferSize, bool& FreeIt)>;

class TLiveAudioRecorder : public TWaveAudioIn {
    Q_OBJECT
public:
    explicit TLiveAudioRecorder(TComponent* owner);
    ~TLiveAudioRecorder() override;

    TWaveAudioDataReadyEvent OnData;

protected:
    void WaveDataReady(char* data, qint64 size, bool& FreeIt) override;
};
