#pragma once
// Capture from a wave-in device: opens it in a PCM format, keeps BufferCount buffers queued,
// reports each filled buffer's level, hands its data on (WaveDataReady) and queues it again
// until closed. The open returns at once: the device answers later (OnActivate when it opened),
// and one that has not answered within OpenAnswerMilliseconds is given up. A device that fails
// for good ends the recording with what it handed over, and its error is reported as any device
// error is; one that stops answering keeps the recording waiting for it (OnStalled, then
// OnRecovered), and a stop meanwhile ends the recording with what arrived, reported as an error.

#include "capture/WaveIO.h"

#include <QTimer>

using TWaveAudioGetFormatEvent = std::function<void(TObject* Sender, std::optional<TWaveFormatEx>& Format)>;
using TWaveAudioGapEvent = std::function<void(TObject* Sender, qint64 GapMilliseconds)>;

class TWaveAudioIn : public TWaveAudioIO {
    Q_OBJECT
public:
    // How long an open waits for the device's answer.
    static constexpr int OpenAnswerMilliseconds = 10000;

    explicit TWaveAudioIn(TComponent* owner);
    ~TWaveAudioIn() override;

    bool HandleAllocated() const override { return m_device != nullptr; }
    bool GetPaused() const override { return m_paused; }
    // The device gives no audio: the recording waits for it.
    bool Stalled() const { return m_stalled; }
    TPCMFormat PCMFormat() const { return m_pcmFormat; }
    // Raises EWaveAudioInvalidOperation while the device is open.
    void SetPCMFormat(TPCMFormat format);

    int GetNumDevs() const override;
    QString GetDeviceName() const override;
    TWaveDeviceFormats GetDeviceFormats() const override;
    qint64 GetPosition() const override;
    QString GetErrorText(int code) const override;
    bool Query(const TWaveFormatEx& format) override;

    // Supplies the format when PCMFormat is nonePCM.
    TWaveAudioGetFormatEvent OnFormat;
    // The device stopped giving audio / gives it again after a gap; on the callback thread, as
    // OnActivate.
    TWaveAudioEvent OnStalled;
    TWaveAudioGapEvent OnRecovered;

protected:
    int ValidateDeviceID(int id) const override;
    bool InternalOpen() override;
    bool InternalClose() override;
    bool InternalPause() override;
    bool InternalResume() override;
    void DefineBuffers() override;
    void DoWaveInDeviceOpen(int code) override;
    void DoWaveInDeviceData(WaveInBuffer* buffer) override;
    void DoWaveInDeviceFailed(int code) override;
    void DoWaveInDeviceStalled() override;
    void DoWaveInDeviceRecovered(qint64 milliseconds) override;
    void DoWaveInDeviceClose() override;

    virtual std::optional<TWaveFormatEx> GetWaveFormat();
    // The device opened in format: a recorder prepares its target here. False, or an exception,
    // ends the recording.
    virtual bool FormatAccepted(const TWaveFormatEx& format);
    // The recorded bytes of one buffer; clearing FreeIt keeps the buffer for the receiver,
    // who frees it with delete[].
    virtual void WaveDataReady(char* data, qint64 size, bool& FreeIt);

    bool AddWaveHeader(TWaveHeader& header);
    bool AddBuffer(char* data, qint64 size, bool owned);
    // Ends the recording where nobody waits for it (the callback, a device that does not
    // answer): the queued buffers come back and the device closes.
    void EndRecording();
    // Writes a buffer to a WAVE image being rewritten; stops the recording, with the reason,
    // when the stream takes less or the image would pass the largest RIFF size.
    void WriteRecording(class TWaveStreamAdapter& adapter, const char* data, qint64 size);

private:
    void CloseDevice();
    // Stops or starts the device (when open) and reports it; false when already so.
    bool SwitchPaused(bool paused);
    // FormatAccepted, with what it raised as reason.
    bool TargetReady(QString& reason);
    void GiveUpUnansweredOpen();

    std::unique_ptr<IWaveIn> m_device;
    std::atomic<bool> m_paused = false;
    std::atomic<bool> m_stalled = false;
    bool m_stopped = false; // this recording was ended by a failure
    TPCMFormat m_pcmFormat = Mono16bit8000Hz;
    QTimer m_openDeadline;
};
