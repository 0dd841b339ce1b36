#pragma once
// A scripted CD system for tests: fake drives whose disc is described by a TOC and whose
// audio is the positional audio of CdImageMaker, with injectable jitter, read errors, slow
// reads, a refused eject and a disc that comes and goes; BIN/CUE images are opened by the
// product's cue sheet reader. Install it with ScopedFakeCdSystem; no real drive is touched.

#include "platform/cdrom/CdDevice.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct FakeDisc {
    int firstTrack = 1;
    std::vector<int> trackStarts; // logical sector of each track
    std::vector<bool> dataTracks; // empty: every track is audio
    int leadOut = 0;              // logical sector of the lead-out
    int lastSessionStart = 0;     // logical sector; 0 for a single session
};

// What one fake drive does and what was done to it; it reads no audio from a data track, the
// gap before a later session or past the lead-out. Shared by the test and the devices that
// the drive's owner opens; guarded by its lock.
struct FakeDriveState {
    std::mutex lock;
    FakeDisc disc;
    bool hasDisc = true;
    // A drive that drifts: each read after the one that starts a track delivers audio this
    // many samples later than the read before it.
    int jitterSamples = 0;
    // A drive that jitters: how many samples later (negative: earlier) than asked a read's
    // audio lies, given the reads since the one that started the track (0 for that one), its
    // first sector and its count. Added to the drift above; called under the lock.
    std::function<int(int readIndex, int lsn, int count)> shiftSamples;
    std::vector<std::pair<int, int>> silences; // (first sector, count) that hold digital silence
    int errorSector = -1; // a read covering this sector fails
    int readDelayMs = 0;
    bool ejectRefused = false;
    std::function<void(int lsn)> onRead; // called before each read, outside the lock
    std::function<void()> onEject;       // called before each eject, outside the lock

    std::vector<std::pair<int, int>> reads; // (lsn, count)
    std::vector<bool> doorLocks;
    int ejects = 0;
    int opens = 0;
    int readsSinceTrackStart = 0;

    // The bytes the disc holds from firstByte on (its silences included); under the lock.
    void FillAudio(qint64 firstByte, quint8* out, qint64 bytes) const;
    QByteArray Audio(qint64 firstByte, qint64 bytes) const;
};

class FakeCdSystem : public ICdSystem {
public:
    bool available = true;

    std::shared_ptr<FakeDriveState> AddDrive(const QString& devicePath, const FakeDisc& disc,
                                             const QByteArray& inquiry = {});
    void AddImage(const QString& cueFile);

    bool IsAvailable() override { return available; }
    std::vector<CdDriveEntry> ListDrives() override { return m_drives; }
    CdOpenResult Open(const QString& devicePath) override;
    // Off: the system announces nothing and the caller polls. On: Announce plays udev.
    bool announcesMedia = false;
    std::unique_ptr<QObject> WatchMedia(MediaChangeHandler onChange) override;
    // Tells the watcher that is listening, if any, that devicePath now holds a disc or none.
    void Announce(const QString& devicePath, bool present);

    std::vector<CdDriveEntry>& Drives() { return m_drives; }

private:
    std::vector<CdDriveEntry> m_drives;
    QHash<QString, std::shared_ptr<FakeDriveState>> m_states;
    MediaChangeHandler m_announce; // set while a watch lives
};

// A raw TOC (MMC format 0, MSF) of a disc.
CdRawToc RawTocOf(const FakeDisc& disc);

class ScopedFakeCdSystem {
public:
    ScopedFakeCdSystem();
    ~ScopedFakeCdSystem();
    ScopedFakeCdSystem(const ScopedFakeCdSystem&) = delete;
    ScopedFakeCdSystem& operator=(const ScopedFakeCdSystem&) = delete;

    FakeCdSystem* operator->() const { return m_system; }
    FakeCdSystem& operator*() const { return *m_system; }

private:
    FakeCdSystem* m_system;
    std::unique_ptr<ICdSystem> m_previous;
};
