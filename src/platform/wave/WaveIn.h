#pragma once
// The capture seam, with the contract of a wave-in device: the caller queues buffers, the device
// fills them in order and hands each full one back as a data notification; a reset hands back
// every queued buffer, partly filled, and a close follows once none is queued. Open returns at
// once: the device answers later with an open notification, whose code says whether it opened
// in the format. A device that gives no audio for a few seconds while capturing says so (its
// sound server hangs), and says so again, with the silence's length, when audio comes back. A
// device that fails for good while capturing (its sound server gone, the card unplugged) stops
// and says so with a failure notification carrying its code; the buffers stay queued until a
// reset. Besides Query, no call waits long for a device that no longer answers.
// Notifications arrive on any thread (the device's own, or the caller's for open and close) and
// must only be queued by the receiver; none arrives once Close has returned. The real system is
// ALSA (AlsaWaveInSystem); tests install a fake. Result codes: 0 for success, ALSA's negative
// codes otherwise.

#include "vcl/core/Seam.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

// Integer PCM, interleaved: 8-bit unsigned or 16-bit signed little-endian samples.
struct WaveInFormat {
    int sampleRate = 8000;
    int channels = 1;
    int bits = 16;
};

// A buffer lent to the device until it comes back in a data notification.
struct WaveInBuffer {
    char* data = nullptr;
    qint64 length = 0;
    qint64 recorded = 0; // bytes the device filled
    void* user = nullptr;
};

enum class WaveInMessage { Open, Data, Close, Failed, Stalled, Recovered };
// buffer: the buffer handed back (Data); code: why the device cannot open (Open) or stopped
// (Failed), the silence's milliseconds (Recovered), otherwise 0.
using WaveInNotify = std::function<void(WaveInMessage message, WaveInBuffer* buffer, int code)>;

class IWaveIn {
public:
    virtual ~IWaveIn() = default;
    // Queues a buffer behind the others.
    virtual int AddBuffer(WaveInBuffer* buffer) = 0;
    // A device that has failed, or could not open, refuses with its failure.
    virtual int Start() = 0;
    virtual int Stop() = 0;
    // Stops and hands back every queued buffer as it is.
    virtual int Reset() = 0;
    // Refused while buffers are queued; then the close notification follows. A device that has
    // not answered its open yet is closed unopened: no open notification follows.
    virtual int Close() = 0;
    // Bytes captured since the open.
    virtual qint64 Position() = 0;
};

// The device that DeviceID -1 opens: the system's default capture device.
inline constexpr int DefaultWaveInDevice = -1;
// Refused because buffers are still queued.
inline constexpr int WaveInStillQueued = -16; // -EBUSY

class IWaveInSystem {
public:
    virtual ~IWaveInSystem() = default;
    // Numbered capture devices (the default device is not counted).
    virtual int DeviceCount() = 0;
    virtual QString DeviceName(int id) = 0;
    // 0 when id names a device.
    virtual int Validate(int id) = 0;
    // 0 when the device opens in format. Waits for the device's answer: not for the GUI thread.
    virtual int Query(int id, const WaveInFormat& format) = 0;
    // Starts opening the device in format and returns at once; the open notification answers.
    // Fails at once only for an id that names no device; device then stays null.
    virtual int Open(int id, const WaveInFormat& format, WaveInNotify notify, std::unique_ptr<IWaveIn>& device) = 0;
    virtual QString ErrorText(int code) = 0;
};

SeamSlot<IWaveInSystem>& WaveInSystem();
