/*
 * Fakes CD drives behind ICdSystem for tests. FakeCdSystem keeps one FakeDriveState per device
 * path. Each Open returns a new FakeCdDevice sharing that state, so the test can change the disc,
 * inject faults and inspect reads, door locks and ejects while the code under test holds the
 * device. Reads deliver positional audio at the requested byte position plus any injected shift,
 * with silences zeroed. ScopedFakeCdSystem installs a FakeCdSystem for its lifetime and then
 * restores the previous system.
 */
#include "support/FakeCdDevice.h"

#include "platform/cdrom/CdDriveList.h"
#include "platform/cdrom/CueImageDevice.h"
#include "support/CdImageMaker.h"

#include <algorithm>
#include <thread>

namespace {

// Lead-out, lead-in and pregap between the sessions of a disc.
constexpr int kSessionGapSectors = 11400;

// A drive reads no audio from a data track, nor from the gap before a later session.
bool HoldsAudio(const FakeDisc& disc, int lsn, int count)
{
    // Ranges are half-open and overlap when each starts before the other ends. With
    // lastSessionStart 20000 the refused gap is [8600, 20000), so reading 20 sectors from 8590
    // fails.
    const auto overlaps = [lsn, count](int from, int to) { return lsn < to && from < lsn + count; };
    if (disc.lastSessionStart > 0 && overlaps(disc.lastSessionStart - kSessionGapSectors, disc.lastSessionStart))
        return false;
    for (size_t i = 0; i < disc.dataTracks.size() && i < disc.trackStarts.size(); ++i) {
        // A data track runs to the next track's start, or to the lead-out for the last track;
        // tracks beyond dataTracks count as audio.
        const int end = i + 1 < disc.trackStarts.size() ? disc.trackStarts[i + 1] : disc.leadOut;
        if (disc.dataTracks[i] && overlaps(disc.trackStarts[i], end))
            return false;
    }
    return true;
}

class FakeCdDevice : public ICdDevice {
public:
    explicit FakeCdDevice(std::shared_ptr<FakeDriveState> state) : m_state(std::move(state)) {}

    bool ReadToc(CdRawToc& raw) override
    {
        const std::lock_guard guard(m_state->lock);
        if (!m_state->hasDisc)
            return false;
        raw = RawTocOf(m_state->disc);
        return true;
    }

    int LastSessionStart() override
    {
        const std::lock_guard guard(m_state->lock);
        return m_state->disc.lastSessionStart;
    }

    bool ReadAudio(int lsn, int count, quint8* buffer) override
    {
        // The callbacks and the delay are copied under the lock and run without it. A callback can
        // therefore take the state's lock without deadlocking on the non-recursive mutex.
        std::function<void(int)> onRead;
        int delayMs = 0;
        {
            const std::lock_guard guard(m_state->lock);
            onRead = m_state->onRead;
            delayMs = m_state->readDelayMs;
        }
        if (onRead)
            onRead(lsn);
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

        const std::lock_guard guard(m_state->lock);
        // Every attempt is logged, including those that fail below.
        m_state->reads.emplace_back(lsn, count);
        const FakeDisc& disc = m_state->disc;
        if (!m_state->hasDisc || lsn < 0 || lsn + count > disc.leadOut || !HoldsAudio(disc, lsn, count)
            || (m_state->errorSector >= lsn && m_state->errorSector < lsn + count))
            return false;
        const bool startsTrack = std::find(disc.trackStarts.begin(), disc.trackStarts.end(), lsn)
            != disc.trackStarts.end();
        // Only successful reads move the counter, and a read starting exactly at a track start
        // resets it to 0.
        m_state->readsSinceTrackStart = startsTrack ? 0 : m_state->readsSinceTrackStart + 1;
        // The shift is counted in 4-byte samples. With jitterSamples 2, the read at counter 2 lies
        // 4 samples, 16 bytes, later than asked.
        qint64 shiftSamples = qint64(m_state->readsSinceTrackStart) * m_state->jitterSamples;
        if (m_state->shiftSamples)
            shiftSamples += m_state->shiftSamples(m_state->readsSinceTrackStart, lsn, count);
        m_state->FillAudio(qint64(lsn) * CdSectorBytes + shiftSamples * 4, buffer, qint64(count) * CdSectorBytes);
        return true;
    }

    bool MediaPresent() override
    {
        const std::lock_guard guard(m_state->lock);
        return m_state->hasDisc;
    }

    CdDriveResult Eject() override
    {
        std::function<void()> onEject;
        {
            const std::lock_guard guard(m_state->lock);
            onEject = m_state->onEject;
        }
        if (onEject)
            onEject();
        const std::lock_guard guard(m_state->lock);
        // Counted even when refused; a refused eject leaves the disc in.
        ++m_state->ejects;
        if (m_state->ejectRefused)
            return {false, QStringLiteral("Device or resource busy")};
        m_state->hasDisc = false;
        return {true, {}};
    }

    bool LockDoor(bool lock) override
    {
        const std::lock_guard guard(m_state->lock);
        m_state->doorLocks.push_back(lock);
        return m_state->hasDisc;
    }

private:
    std::shared_ptr<FakeDriveState> m_state;
};

} // namespace

void FakeDriveState::FillAudio(qint64 firstByte, quint8* out, qint64 bytes) const
{
    FillPositionalAudio(firstByte, out, bytes);
    // Silences are applied to the byte window actually delivered, so a shifted read reaching into
    // a silence gets zeros there.
    for (const auto& [start, count] : silences) {
        const qint64 from = std::max(firstByte, qint64(start) * CdSectorBytes);
        const qint64 to = std::min(firstByte + bytes, qint64(start + count) * CdSectorBytes);
        if (from < to)
            std::fill(out + (from - firstByte), out + (to - firstByte), quint8(0));
    }
}

QByteArray FakeDriveState::Audio(qint64 firstByte, qint64 bytes) const
{
    QByteArray audio(bytes, '\0');
    FillAudio(firstByte, reinterpret_cast<quint8*>(audio.data()), bytes);
    return audio;
}

CdRawToc RawTocOf(const FakeDisc& disc)
{
    CdRawToc raw{};
    const int count = int(disc.trackStarts.size());
    // Bytes 2 and 3 hold the first and last track numbers. Each descriptor's address is the track
    // start plus CdLeadInSectors, and one more descriptor after the tracks gives the lead-out.
    raw[2] = quint8(disc.firstTrack);
    raw[3] = quint8(disc.firstTrack + count - 1);
    for (int i = 0; i < count; ++i) {
        const bool data = size_t(i) < disc.dataTracks.size() && disc.dataTracks[size_t(i)];
        PutTocDescriptor(raw, i, data ? CdControlDataTrack : 0, quint8(disc.firstTrack + i),
                         disc.trackStarts[size_t(i)] + CdLeadInSectors);
    }
    PutTocDescriptor(raw, count, 0, 0xAA, disc.leadOut + CdLeadInSectors);
    return raw;
}

std::shared_ptr<FakeDriveState> FakeCdSystem::AddDrive(const QString& devicePath, const FakeDisc& disc,
                                                       const QByteArray& inquiry)
{
    auto state = std::make_shared<FakeDriveState>();
    state->disc = disc;
    // A second drive at the same path replaces the state Open finds but adds another list entry.
    m_states.insert(devicePath, state);
    CdDriveEntry entry;
    entry.devicePath = devicePath;
    entry.inquiry = inquiry;
    m_drives.push_back(entry);
    return state;
}

void FakeCdSystem::AddImage(const QString& cueFile)
{
    for (CdDriveEntry& entry : ListImageDrives(cueFile))
        m_drives.push_back(std::move(entry));
}

CdOpenResult FakeCdSystem::Open(const QString& devicePath)
{
    // Fake drives are checked first; otherwise only a path listed as an image drive is opened from
    // its cue sheet.
    if (const auto state = m_states.value(devicePath)) {
        const std::lock_guard guard(state->lock);
        ++state->opens;
        return {std::make_unique<FakeCdDevice>(state), {}};
    }
    for (const CdDriveEntry& entry : m_drives) {
        if (entry.isImage && entry.devicePath == devicePath)
            return CueImageDevice::Open(devicePath);
    }
    return {nullptr, QStringLiteral("No drive %1").arg(devicePath)};
}

std::unique_ptr<QObject> FakeCdSystem::WatchMedia(MediaChangeHandler onChange)
{
    if (!announcesMedia)
        return nullptr;
    m_announce = std::move(onChange);
    auto watch = std::make_unique<QObject>();
    // Destroying the returned object clears the handler, after which Announce does nothing.
    QObject::connect(watch.get(), &QObject::destroyed, [this] { m_announce = nullptr; });
    return watch;
}

void FakeCdSystem::Announce(const QString& devicePath, bool present)
{
    if (m_announce)
        m_announce(devicePath, present);
}

ScopedFakeCdSystem::ScopedFakeCdSystem()
{
    auto system = std::make_unique<FakeCdSystem>();
    m_system = system.get();
    // m_system points into the installed system and stays valid until the destructor reinstalls
    // the previous one.
    m_previous = CdSystem().Install(std::move(system));
}

ScopedFakeCdSystem::~ScopedFakeCdSystem()
{
    CdSystem().Install(std::move(m_previous));
}
