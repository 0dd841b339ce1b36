#include "cdengine/CdReader.h"

#include "cdengine/WavThread.h"
#include "platform/cdrom/CdDrive.h"
#include "vcl/core/Exception.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kSampleBytes = 4; // one stereo sample: the overlap search never splits one
// Lead-out, lead-in and pregap between the audio session and the data session of an Enhanced CD.
constexpr int kSessionGapSectors = 11400;
// A block that cannot be placed, or brings nothing new, is read this often before the track
// fails: a drive that jitters places the same sector differently from one read to the next.
constexpr int kReadsOfABlock = 20;

// Where current begins, in bytes from the first byte of previous, between earliest (before
// previous, when negative) and latest: the offset nearest to expected at which the two blocks
// hold the same window bytes where the later of them begins (silence or a steady tone matches
// anywhere, and there the block is taken to be where expected); none when they match nowhere.
std::optional<int> MatchOffset(const quint8* current, const quint8* previous, int earliest, int latest, int expected,
                               int window)
{
    const auto matches = [&](int offset) {
        return offset >= 0 ? TCdReader::Compare(current, 0, previous, offset, window)
                           : TCdReader::Compare(current, -offset, previous, 0, window);
    };
    for (int distance = 0; expected - distance >= earliest || expected + distance <= latest; distance += kSampleBytes) {
        for (const int offset : {expected - distance, expected + distance}) {
            if (offset >= earliest && offset <= latest && matches(offset))
                return offset;
        }
    }
    return std::nullopt;
}

// How far the reads of a track go. Places in the track are bytes from the place of its first
// block; when that block came late, the track's last bytes lie past its last sector, and reads
// run on into the sectors after it, no further than the last readable one, unless the drive
// refuses them there.
class TrackReach {
public:
    TrackReach(int first, int last, int lastReadable)
        : m_first(first), m_last(last), m_limit(lastReadable), m_trackBytes(qint64(last - first + 1) * CdSectorBytes)
    {
    }

    qint64 TrackBytes() const { return m_trackBytes; }
    // The last sector to read when the drive's audio lay askedAhead bytes behind the places asked.
    int ReadEnd(qint64 askedAhead) const
    {
        return std::clamp(m_first + int((m_trackBytes - 1 + askedAhead) / CdSectorBytes), m_last, m_limit);
    }
    bool PastTheEnd(int sector) const { return sector > m_last; }
    void RefusedPastTheEnd() { m_limit = m_last; }
    bool LastReadable(int sector) const { return sector == m_limit; }

private:
    int m_first;
    int m_last;
    int m_limit;
    qint64 m_trackBytes;
};

QString DoesNotContinue(int sector)
{
    return QStringLiteral("The audio read at sector %1 does not continue the audio before it").arg(sector);
}

QString BringsNothing(int sector)
{
    return QStringLiteral("The audio read at sector %1 brings nothing after the audio before it").arg(sector);
}

QString LacksItsLastSamples(int track, qint64 bytes)
{
    return QStringLiteral("Track %1 lacks its last %2 samples: they lie past its end, where nothing can be read")
        .arg(track)
        .arg((bytes + kSampleBytes - 1) / kSampleBytes);
}

// Collects the blocks of a track and hands them to the writer in batches: every hand-off
// wakes both threads, so a few large ones cost far less system time than one per block.
class BatchedWriter {
public:
    BatchedWriter(TWavThread& writer, int blockSectors)
        : m_writer(writer), m_capacity(size_t(std::max(kBatchSectors, blockSectors)) * CdSectorBytes)
    {
        m_batch.reserve(m_capacity);
    }

    // False when the writer failed.
    bool Add(const quint8* bytes, int count)
    {
        if (m_batch.size() + size_t(count) > m_capacity && !Flush())
            return false;
        m_batch.insert(m_batch.end(), bytes, bytes + count);
        return true;
    }

    bool Flush()
    {
        if (m_batch.empty())
            return true;
        const bool written = m_writer.HandOff(m_batch.data(), int(m_batch.size()), 0);
        m_batch.clear();
        return written;
    }

private:
    static constexpr int kBatchSectors = 450;
    TWavThread& m_writer;
    const size_t m_capacity;
    std::vector<quint8> m_batch;
};

// Rising percentages below 100 while the track is read; 100 is kept for a whole track.
class ProgressReport {
public:
    ProgressReport(const TProgressCallback& callback, int first, int last)
        : m_callback(callback), m_first(first), m_span(std::max(1, last - first))
    {
    }

    void BlockStartedAt(int sector)
    {
        const int percent = std::min(99, int(double(sector - m_first) * 100 / m_span));
        if (percent > m_last) {
            m_last = percent;
            if (m_callback)
                m_callback(percent);
        }
    }

private:
    const TProgressCallback& m_callback;
    int m_first;
    int m_span;
    int m_last = 0;
};

} // namespace

TCdReadSettings TCdReadSettings::Validated() const
{
    TCdReadSettings valid = *this;
    valid.LetturaSettori = std::max(1, LetturaSettori);
    valid.OverlapBlocchi = std::clamp(OverlapBlocchi, 0, valid.LetturaSettori - 1);
    valid.FinestraConfronto = std::clamp(FinestraConfronto, 0, valid.OverlapBlocchi * CdSectorBytes);
    return valid;
}

TCdReader::TCdReader() : m_toc(std::make_unique<WCDTOC>()) {}

TCdReader::~TCdReader() = default;

bool TCdReader::Open(const QString& devicePath)
{
    m_drive = CdDrive::ForPath(devicePath);
    if (ReadToc())
        return true;
    m_drive.reset();
    return false;
}

bool TCdReader::ReadToc()
{
    SetLastError({});
    if (m_drive) {
        const CdDriveResult read = m_drive->ReadToc(*m_toc);
        const QString fault = read.ok ? RawTocFault(*m_toc) : read.error;
        if (read.ok && fault.isEmpty()) {
            m_lastSessionStart = m_drive->LastSessionStart();
            m_leadOutKnown = m_drive->LeadOutKnown();
            return true;
        }
        SetLastError(fault);
    }
    m_toc->fill(0);
    m_lastSessionStart = 0;
    m_leadOutKnown = true;
    return false;
}

int TCdReader::TrackCount() const
{
    return RawTocTrackCount(*m_toc);
}

TCdToc TCdReader::Toc() const
{
    TCdToc toc;
    ConvertTOC(*m_toc, toc);
    return toc;
}

TTrackData TCdReader::TrackEntry(int index) const
{
    TTrackData entry;
    if (index < 0 || index >= MaxTocEntries)
        return entry;
    const quint8* at = m_toc->data() + CdTocDescriptorOffset(index);
    entry.Control = at[1] & 0x0F;
    entry.Adr = at[1] >> 4;
    entry.TrackNumber = at[2];
    std::copy(at + 4, at + 8, entry.Address.begin());
    return entry;
}

TTrackData TCdReader::LeadOutEntry() const
{
    return TrackEntry(TrackCount());
}

int TCdReader::SectorOf(const TTrackData& entry) const
{
    return entry.Address[1] * 60 * CdFramesPerSecond + entry.Address[2] * CdFramesPerSecond + entry.Address[3]
        - CdLeadInSectors;
}

int TCdReader::TrackStart(int track) const
{
    return SectorOf(TrackEntry(track - 1));
}

// The next track is data in a later session than this audio track.
bool TCdReader::EndsBeforeDataSession(int track) const
{
    const int nextStart = SectorOf(TrackEntry(track));
    return track < TrackCount() && (TrackEntry(track).Control & CdControlDataTrack)
        && !(TrackEntry(track - 1).Control & CdControlDataTrack) && m_lastSessionStart > TrackStart(track)
        && nextStart >= m_lastSessionStart && nextStart - kSessionGapSectors > TrackStart(track);
}

int TCdReader::TrackEnd(int track) const
{
    const int nextStart = SectorOf(TrackEntry(track));
    return (EndsBeforeDataSession(track) ? nextStart - kSessionGapSectors : nextStart) - 1;
}

// The last sector a read of track may reach: up to one block past its end into the next track,
// when that is audio in the same session; else its own last sector.
int TCdReader::LastReadableSector(int track, int blockSectors) const
{
    const int last = TrackEnd(track);
    const int nextStart = SectorOf(TrackEntry(track));
    const bool nextInALaterSession = m_lastSessionStart > TrackStart(track) && nextStart >= m_lastSessionStart;
    if (track >= TrackCount() || (TrackEntry(track).Control & CdControlDataTrack) || nextInALaterSession)
        return last;
    return std::min(last + blockSectors, TrackEnd(track + 1));
}

bool TCdReader::MediaPresent()
{
    return m_drive && m_drive->MediaPresent();
}

bool TCdReader::Eject()
{
    if (!m_drive) {
        SetLastError(QStringLiteral("No drive is open"));
        return false;
    }
    const CdDriveResult result = m_drive->Eject();
    SetLastError(result.error);
    return result.ok;
}

bool TCdReader::LockDoor(bool lock)
{
    return m_drive && m_drive->LockDoor(lock);
}

void TCdReader::Cancel()
{
    m_cancelled = true;
}

void TCdReader::ResetCancel()
{
    m_cancelled = false;
}

QString TCdReader::LastError() const
{
    const std::lock_guard lock(m_stateLock);
    return m_lastError;
}

void TCdReader::SetLastError(const QString& text)
{
    const std::lock_guard lock(m_stateLock);
    m_lastError = text;
}

void TCdReader::SetReadSettings(const TCdReadSettings& settings)
{
    const std::lock_guard lock(m_stateLock);
    m_settings = settings;
}

bool TCdReader::Compare(const quint8* bufferA, int offsetA, const quint8* bufferB, int offsetB, int length)
{
    return length <= 0 || std::memcmp(bufferA + offsetA, bufferB + offsetB, size_t(length)) == 0;
}

bool TCdReader::ReadTrack(int track, const QString& wavFile, const TProgressCallback& progress)
{
    m_correctionCount = 0;
    TCdReadSettings settings;
    {
        const std::lock_guard lock(m_stateLock);
        settings = m_settings.Validated();
        m_lastError.clear();
    }
    RequireInterface();
    if (!m_drive || track < 1 || track > TrackCount()) {
        SetLastError(QStringLiteral("No track %1 on the disc").arg(track));
        return false;
    }

    const int first = TrackStart(track);
    const int last = TrackEnd(track);
    if (last < first) {
        SetLastError(QStringLiteral("Track %1 holds no sectors").arg(track));
        return false;
    }

    TWavThread writer(wavFile);
    LockDoor(false);
    LockDoor(true);
    const int blockSectors = settings.LetturaSettori;
    const int overlap = settings.OverlapBlocchi;
    const bool correction = settings.AbilitaCorrezione;
    std::vector<quint8> current(size_t(blockSectors) * CdSectorBytes);
    std::vector<quint8> previous(correction ? current.size() : 0);
    // With the correction a block's audio is placed where it continues the previous block, which
    // may be before or after the place asked for; the next read starts the overlap before the
    // end of what is in (after late blocks, no further on than the reads asked so far), until
    // all of the track is in.
    TrackReach reach(first, last, correction ? LastReadableSector(track, blockSectors) : last);
    const qint64 trackBytes = reach.TrackBytes();
    qint64 askedAhead = 0; // how far the drive's audio lay behind the places asked, by the last match
    qint64 written = 0;
    int previousSector = first;
    qint64 previousStart = 0;
    int previousBytes = 0;
    int tries = 0;
    bool everyReadEarlyAtTheEnd = false;
    ProgressReport report(progress, first, last);
    BatchedWriter batches(writer, blockSectors);
    bool ok = true;

    while (written < trackBytes && !m_cancelled) {
        const int readEnd = reach.ReadEnd(askedAhead);
        int sector = first + int(written / CdSectorBytes);
        if (correction && written > 0) {
            sector = std::min(sector, previousSector + blockSectors) - overlap;
            // After a block that came early, an overlap of all but one sector would ask for that
            // block again; only a block that ends where the reads end is read again.
            if (previousSector + previousBytes / CdSectorBytes - 1 < readEnd)
                sector = std::max(sector, previousSector + 1);
        }
        const int sectors = std::min(blockSectors, readEnd - sector + 1);
        const int lastSector = sector + sectors - 1;
        const int blockBytes = sectors * CdSectorBytes;
        if (!m_drive->ReadAudio(sector, sectors, current.data())) {
            // What lies past the end may be refused; only the track's own sectors are its errors.
            if (reach.PastTheEnd(lastSector)) {
                reach.RefusedPastTheEnd();
                continue;
            }
            SetLastError(QStringLiteral("Read error at sector %1").arg(sector));
            ok = false;
            break;
        }
        const qint64 askedStart = qint64(sector - first) * CdSectorBytes;
        qint64 start = askedStart;
        if (correction && written > 0) {
            // A block is expected where the drive delivered the last one against the place
            // asked. It may begin before the block it continues, by less than the overlap: a
            // short last block, read again, is asked from that block's own sector.
            const int window = settings.FinestraConfronto;
            const std::optional<int> offset =
                MatchOffset(current.data(), previous.data(), window - std::min(blockBytes, overlap * CdSectorBytes),
                            previousBytes - window, int(askedStart - askedAhead - previousStart), window);
            if (offset)
                askedAhead = askedStart - (previousStart + *offset);
            // A block that continues nothing, or brings nothing new, is read again. One that
            // brings nothing from the last readable sector came early; when every read of it
            // did, what the track lacks lies past what can be read.
            if (!offset || previousStart + *offset + blockBytes <= written) {
                everyReadEarlyAtTheEnd =
                    (tries == 0 || everyReadEarlyAtTheEnd) && offset && reach.LastReadable(lastSector);
                if (++tries < kReadsOfABlock)
                    continue;
                SetLastError(everyReadEarlyAtTheEnd ? LacksItsLastSamples(track, trackBytes - written)
                                 : offset           ? BringsNothing(sector)
                                                    : DoesNotContinue(sector));
                ok = false;
                break;
            }
            start = previousStart + *offset;
            if (start != askedStart)
                ++m_correctionCount;
        }
        tries = 0;
        const int skip = int(written - start);
        const int count = int(std::min<qint64>(blockBytes - skip, trackBytes - written));
        if (!batches.Add(current.data() + skip, count)) {
            ok = false;
            break;
        }
        written += count;
        report.BlockStartedAt(sector);
        if (correction) {
            std::swap(previous, current); // the next read overwrites what was previous
            previousSector = sector;
            previousStart = start;
            previousBytes = blockBytes;
        }
    }
    // What was read reaches the file, also before a failed read or a cancel.
    if (!batches.Flush())
        ok = false;
    const bool cancelled = m_cancelled;
    if (!writer.Stop())
        ok = false;
    LockDoor(false);
    // The file system's failure, not the disc's: raised as the file's creation is.
    if (!writer.ErrorText().isEmpty())
        throw EWriteError(wavFile, writer.ErrorText());

    const bool whole = ok && !cancelled;
    if (whole && progress)
        progress(100);
    return whole;
}
