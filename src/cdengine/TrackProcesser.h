#pragma once
// The worker thread of one processing run: rips every checked track to a WAV file, encodes it
// to MP3 or Ogg unless WAV is the format, tags the result, deletes the WAV when asked, and
// reports each step to its host (the ripper's main window) without touching a widget.
//
// Create it on the GUI thread, then start() it. It works from a snapshot of the run taken at
// creation; only the per-track check marks (SetTrackChecked) and the cancel request (Cancel)
// reach it afterwards, both thread-safe. Once its thread has ended, its end step runs on the
// GUI thread and it releases itself. It uses the host and the reader, which must outlive it.

#include "cdengine/CdReader.h"
#include "vcl/core/Synchronize.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

class TLameCoder;
class TPendingFiles;

// Icon kinds of a tray notice.
enum TNotifyIcon { NotifyInfo = 1, NotifyWarning = 2, NotifyError = 3 };

// What the worker needs of the window. Every operation runs on the GUI thread while the
// worker waits, except EncodeOgg, whose conversion runs on the worker thread: its
// implementation hands its own display work (boxes, status, progress) to the GUI thread.
class TTrackHost {
public:
    // level 0 done, 1 working, 2 failed.
    virtual void SetStatus(int level, const QString& text) = 0;
    virtual void NotifyDone(int iconKind, const QString& text) = 0;
    // During the raw read of a track, and once when it reaches 100 percent.
    virtual void RipProgress(int percent) = 0;
    virtual void RipDone() = 0;
    // The progress bar back to 0 without a status.
    virtual void ClearProgress() = 0;
    // The MP3 encoder's events for the track in work.
    virtual void LameCoderBeginFile() = 0;
    virtual void LameCoderProgress(int percent) = 0;
    virtual void LameCoderEndFile() = 0;
    // True only when the Ogg file was written; raises EWriteError when it could not be.
    virtual bool EncodeOgg(const QString& wavPath, const QString& oggPath, const QString& tagPath) = 0;
    // The window's controls that a run must not touch, off or on again.
    virtual void SwitchControls(bool enabled) = 0;
    virtual void SetTrayCycling(bool cycling) = 0;
    virtual void SetCurrentTrack(int index) = 0;
    virtual void SelectTrack(int index) = 0;
    // The application's standard display of an exception's text.
    virtual void ShowException(const QString& message) = 0;
    // The end step, after the thread has ended: the window forgets its worker.
    virtual void ProcessingEnded() = 0;

protected:
    ~TTrackHost() = default;
};

// One track of the run as the window saw it at the start.
struct TRunTrack {
    bool Checked = false;
    // Full target path with the format's extension, or NotSelectedTarget.
    QString Target;
    // The track's NAME=value lines.
    QStringList Values;
    bool Data = false; // a data track: never ripped as audio
};

// Everything the run takes from the window at its start.
struct TProcessingRun {
    std::vector<TRunTrack> Tracks;
    QString Format; // the format word: "MP3", "OGG" or "WAV"
    bool DeleteWav = false;
    bool SegnalaAdOgniTraccia = false;
    bool SegnalaAlTermine = false;
    bool EspelliAlTermine = false;
    // No file is replaced: a track whose files exist writes under the first free name
    // "<base> (2)", "<base> (3)", ... Otherwise existing files are replaced, as confirmed.
    bool KeepExisting = false;
    TCdReadSettings ReadSettings;
};

inline const QString NotSelectedTarget = QStringLiteral("XXX - Not selected");

class TTrackProcesser : public QThread {
    Q_OBJECT
public:
    // The encoder's settings are copied; its file lists and events are not.
    TTrackProcesser(TTrackHost& host, TCdReader& reader, const TLameCoder& encoder, TProcessingRun run);
    ~TTrackProcesser() override;

    bool EjectWhenDone() const { return m_ejectWhenDone; }
    void SetEjectWhenDone(bool value) { m_ejectWhenDone = value; }
    bool Cancelled() const { return m_cancelled; }
    // Stops the raw read in progress at its next block, and every further track.
    void Cancel();
    // The host is going away: cancels the run, lets no further call reach the host (those in
    // wait return at once), and returns once the thread has ended; what the stopped track had
    // not completed goes, files from before the run stay. Then the worker may be deleted; its
    // end step never runs.
    void Abandon();
    // A check mark changed during the run: an unchecked track that has not started is skipped.
    void SetTrackChecked(int index, bool checked);

    // The .tag file handed to the Ogg encoder: seven NAME=value lines, CR LF ended.
    static QString TagFileText(const QStringList& values);
    // The files a track of target keeps in format ("MP3", "OGG" or "WAV"), by their final
    // names: the WAV unless the run encodes and deletes it, and the encoded file. The Ogg
    // encoder's tag file never takes its own, nor does a WAV to delete, which a failed
    // encoding keeps under a free name.
    static QStringList OutputFiles(const QString& target, const QString& format, bool deleteWav);
    // Whether any of those files exists already.
    static bool OutputsExist(const QString& target, const QString& format, bool deleteWav);

protected:
    void run() override;

private:
    void Execute();
    void BeginRun();
    void FinishRun();
    void EndRun();
    void ProcessTrack();
    // Encodes the track's WAV (its temporary wav) to MP3, or else to Ogg. A failed encoding
    // keeps the complete rip (KeepTheRip), is reported, and says false.
    bool EncodeKeepingTheRip(TPendingFiles& outputs, const QString& base, const QString& wav, int track, bool mp3);
    // Gives the rip a final name and returns it: its own, or for a WAV the run was to delete,
    // which is no target, the first free one, never an existing file's.
    QString KeepTheRip(TPendingFiles& outputs, const QString& base);
    // The encoded file is one of the track's outputs. Raise what the encoder or the tag raises.
    void EncodeMp3(TPendingFiles& outputs, const QString& base, const QString& wav, int track);
    bool EncodeOggTrack(TPendingFiles& outputs, const QString& base, const QString& wav, int track);
    void WriteMp3Tags(int track, const QString& fileName);
    void WriteTagFile(int track, const QString& fileName);
    void RipProgressCallback(int percent);
    void Report(int level, const QString& text);
    void ReportTrackError(int track);
    // The track's files by their base name, the run's way: free of existing files when asked.
    QString OutputBase(const QString& target);
    // In the status and the log; the first of the run in a box too.
    void ReportFailure(const QString& text);
    QString TrackValue(int track, const QString& name) const;

    // Runs work on the GUI thread and waits for it; what it raises is raised here. Nothing
    // runs once the run is abandoned.
    template <typename Work>
    void Synchronize(Work&& work);

    TTrackHost& m_host;
    TCdReader& m_reader;
    std::unique_ptr<TLameCoder> m_lameCoder;
    const TProcessingRun m_run;
    std::unique_ptr<std::atomic<bool>[]> m_checked;

    int m_trackIndex = 0;
    int m_lastMp3Percent = -1; // worker thread only
    std::atomic<bool> m_cancelled{false};
    TThreadGate m_gui{*this};
    bool m_ejectWhenDone = false;
    QStringList m_failedTracks; // their numbers
    int m_startedTracks = 0;
    QStringList m_sweptFolders; // worker thread only
    bool m_abortReported = false; // a track already ended on the user's cancel
    bool m_failureShown = false; // worker thread only
};
