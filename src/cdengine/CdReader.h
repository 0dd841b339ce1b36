#pragma once
// The ripper's own access to one CD drive: opens it, keeps the disc's TOC, answers track
// addresses, checks for a disc, ejects, locks the door and reads one audio track into a WAV
// file, in blocks of several sectors with optional overlapped reads whose overlap is compared
// and dropped. ReadTrack, and the Eject that ends a run, run on the track worker's thread;
// Cancel on any thread; the rest on the GUI thread while no ReadTrack runs. Owns its TOC;
// shares the drive's owner (CdDrive).

#include "cdengine/Aspicd.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CdDrive;

// Read settings of the ripper (section CdDriver).
struct TCdReadSettings {
    int LetturaSettori = 13;     // sectors per raw read (S)
    bool AbilitaCorrezione = false; // overlapped reads with comparison
    int OverlapBlocchi = 1;      // overlap in sectors (V)
    int FinestraConfronto = 256; // bytes compared to find the overlap (W)

    // S at least 1; with the correction 0 <= V < S and 0 <= W <= V sectors' bytes.
    TCdReadSettings Validated() const;
};

// One 8-byte track descriptor of the raw TOC.
struct TTrackData {
    quint8 Control = 0; // low four bits; 0x04 marks a data track
    quint8 Adr = 0;
    quint8 TrackNumber = 0;
    std::array<quint8, 4> Address{}; // 0, minute, second, frame
};

using TProgressCallback = std::function<void(int percent)>;

class TCdReader {
public:
    TCdReader();
    ~TCdReader();
    TCdReader(const TCdReader&) = delete;
    TCdReader& operator=(const TCdReader&) = delete;

    // Opens the drive of devicePath and reads its TOC; true only when both worked and the TOC
    // can be used. Otherwise LastError() tells why, when the drive or the TOC says.
    bool Open(const QString& devicePath);
    bool ReadToc();
    // 0 without a TOC.
    int TrackCount() const;
    // The TOC as the drive access layer's record; empty without a TOC.
    TCdToc Toc() const;
    TTrackData TrackEntry(int index) const;
    TTrackData LeadOutEntry() const;
    // False when the drive cannot vouch for the lead-out (an image cut short): the last
    // track's length is then unknown.
    bool LeadOutKnown() const { return m_leadOutKnown; }
    // First and last logical sector of a track (1-based). The last audio track before a
    // data track in a later session (Enhanced CD) ends before the gap between the sessions.
    int TrackStart(int track) const;
    int TrackEnd(int track) const;
    bool MediaPresent();
    // False, with LastError() telling why, when the system refuses.
    bool Eject();
    bool LockDoor(bool lock);
    // Stops the ReadTrack that runs or, when none runs, the next one.
    void Cancel();
    // The run's begin step clears a cancel left from an earlier run.
    void ResetCancel();
    // The blocks of the last ReadTrack that arrived early or late and were put in place.
    int Corrections() const { return m_correctionCount; }
    QString LastError() const;

    void SetReadSettings(const TCdReadSettings& settings);
    // Rips track into wavFile: the track's length of audio from where its first block began,
    // read on past its end when that block came late. True only when the whole track reached
    // the file; false, with LastError() telling why, after a failed read, a block that read
    // after read continues nothing or brings nothing new, last samples that lie past what can
    // be read, or a track without sectors, and after a cancel. progress gets rising
    // percentages, and 100 only for a whole track. Raises Exception when the file cannot be
    // created, EWriteError when it cannot be written.
    bool ReadTrack(int track, const QString& wavFile, const TProgressCallback& progress);

    static bool Compare(const quint8* bufferA, int offsetA, const quint8* bufferB, int offsetB, int length);

private:
    int SectorOf(const TTrackData& entry) const;
    bool EndsBeforeDataSession(int track) const;
    int LastReadableSector(int track, int blockSectors) const;
    void SetLastError(const QString& text);

    std::atomic<bool> m_cancelled{false};
    std::shared_ptr<CdDrive> m_drive;
    std::unique_ptr<WCDTOC> m_toc;
    int m_lastSessionStart = 0;
    bool m_leadOutKnown = true;
    int m_correctionCount = 0;
    mutable std::mutex m_stateLock; // settings and error text, set and read on different threads
    TCdReadSettings m_settings;
    QString m_lastError;
};
