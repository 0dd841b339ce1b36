#pragma once
// The media-player component on libmpv: one local file at a time, played into a window given by
// its X11 id (or into no window at all), with MCI's modes and MCI's notion of the end: at the
// natural end the mode is stopped and the position equals the length. Open waits for libmpv in
// an event loop of its own that leaves user input for later; libmpv's events are drained on the
// component's thread, which is the only thread that may call it. No other call waits for libmpv:
// commands go out in order through a request queue, and the getters answer from what libmpv
// last reported, so a sound server that stops answering holds up libmpv, never the caller.
// Owns its libmpv handle.

#include "vcl/core/Component.h"
#include "vcl/core/Exception.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class QEventLoop;
class TMpvRequests;
struct mpv_handle;
struct mpv_event;
struct mpv_event_end_file;
struct mpv_event_property;

// Open gave way to a later Open or a Close that came while it waited: that one decides what
// plays.
class TSupersededOpen : public Exception {
public:
    TSupersededOpen() : Exception(QStringLiteral("Another file was opened, or the file closed, meanwhile")) {}
};

// Open refused a path that names no local regular file; the player says why in its own words.
class TNotPlayableFile : public Exception {
public:
    enum class Reason { NotLocal, Missing, NotRegular };
    TNotPlayableFile(Reason reason, const QString& path, const QString& message)
        : Exception(message), Why(reason), Path(path)
    {
    }
    Reason Why;
    QString Path;
};

// MCI's mode numbers.
enum class TMPModes { mpNotReady = 0, mpStopped = 1, mpPlaying = 2, mpRecording = 3, mpSeeking = 4, mpPaused = 5, mpOpen = 6 };

// What a successful Open learnt of the file's streams.
struct TMediaStreams {
    bool HasVideo = false; // a video track that is not cover art
    int VideoWidth = 0;
    int VideoHeight = 0;
};

class TMediaPlayer : public QObject, public TComponent {
    Q_OBJECT
public:
    // ao and vo name libmpv's outputs, empty for libmpv's own choice. display is the X11 id of the
    // window the picture goes into; with none, no video is shown (never a window of libmpv's).
    TMediaPlayer(TComponent* owner, quint64 display, const QString& ao = {}, const QString& vo = {});
    ~TMediaPlayer() override;

    QString FileName;
    // Fired on the component's thread when the file reaches its natural end, or when libmpv
    // gives up playing it (PlayError then says why).
    TNotifyEvent OnNotify;

    // Opens FileName; raises Exception with the reason when it cannot be played (a
    // TNotPlayableFile for a path that is no local regular file), and TSupersededOpen when
    // another Open or a Close came while this one waited.
    void Open();
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Close();
    qint64 Length() const;
    qint64 Position() const;
    void SetPosition(qint64 milliseconds);
    TMPModes Mode() const { return m_mode; }
    const TMediaStreams& Streams() const { return m_streams; }
    // Shows the picture's window in the host's window, where libmpv left it hidden.
    void Refresh();
    // Why libmpv stopped playing the open file; empty while nothing failed since Open.
    const QString& PlayError() const { return m_playError; }

    // The volume of what plays, 0..100 percent of the full level: the output's own (the
    // program's stream on a sound server, the device on plain ALSA), else libmpv's software
    // volume. With no output open (between files), the level last known. Every new output
    // (another file's format, a video) gets the level known before it, not the sound server's
    // level for a new stream.
    double Volume();
    void SetVolume(double percent);

    // How long Open waits for libmpv to load a file.
    static constexpr int OpenTimeoutMs = 15000;
    // How long libmpv may leave a request unanswered before Open takes it for hung.
    static constexpr int AnswerTimeoutMs = 5000;

private:
    struct Destroyer {
        void operator()(mpv_handle* handle) const;
    };

    // One load waiting for its outcome; the newest is the one libmpv loads.
    struct TPendingLoad {
        quint64 serial = 0; // tells this load's replies from an earlier one's
        qint64 entryId = -1; // libmpv's id of the file it loads, -1 until libmpv took the load
        bool started = false;
        bool loaded = false;
        bool streamsRead = false;
        bool pictureReady = false; // loaded, and its video output set up or given up
        std::optional<QString> failure; // set when the load ended: empty when it loaded
        bool superseded = false;
        QEventLoop* loop = nullptr;
    };

    void Configure(quint64 display, const QString& ao, const QString& vo);
    void Observe();
    void RequireOpen() const;
    // Loads path paused and waits for the outcome of that load; the reason when it failed.
    QString LoadAndWait(const QString& path, TPendingLoad& load);
    // The load waiting, if any, gives way: its Open raises TSupersededOpen.
    void Supersede();
    // The load of serial still waits for its outcome.
    bool Awaiting(quint64 serial) const;
    void LoadTaken(quint64 serial, const mpv_event& reply);
    void StartOfEntry(qint64 id);
    void PictureReady();
    // A loaded video waits for its picture's output as well.
    void FinishWhenReady();
    void FinishLoad(const QString& failure);
    void EndOfEntry(const mpv_event_end_file& end);
    void ReadStreams();
    void DrainEvents();
    void TakeEvent(const mpv_event& event);
    void PropertyChanged(quint64 property, const mpv_event_property& change);
    void ReachedEnd();
    // A file whose end came while it loaded, paused: libmpv tells of that end only when asked,
    // and its end is told once the play that asked has returned.
    void EndIfEndedWhileLoading();
    void Unload();
    void SetPause(bool paused);
    // Between playing and paused; nothing in any other mode.
    void Switch(TMPModes from, TMPModes to);
    void SeekTo(qint64 milliseconds);
    void ApplyVolume();
    // Asks for the output's level, which the sound server's own mixer may have changed.
    void ReadOutputVolume();
    // libmpv has opened or closed an output: a new one gets the level known before it.
    void OutputChanged();

    quint64 m_display; // the host's window, 0 for none
    std::unique_ptr<mpv_handle, Destroyer> m_mpv;
    std::unique_ptr<TMpvRequests> m_requests;
    TMPModes m_mode = TMPModes::mpNotReady;
    TMediaStreams m_streams;
    qint64 m_entryId = -1; // libmpv's id of the loaded file, -1 when none
    TPendingLoad* m_load = nullptr; // the load Open waits for
    QString m_playError;
    QString m_loadedPath; // canonical
    qint64 m_loadedLength = 0;
    bool m_atEnd = false;
    // Opened or stopped and not played since: MCI's position is 0, whatever the first frame's
    // time stamp or a seek still under way says.
    bool m_atStart = false;
    // Loaded and neither played nor moved since: libmpv's end flag is this file's as it loaded.
    bool m_asLoaded = false;
    quint64 m_plays = 0; // counts Play calls, so a told end belongs to the play that asked
    quint64 m_loads = 0; // counts loads, so a reply belongs to the load that asked
    int m_seeks = 0; // seeks sent and not yet answered: the position reported is the old one
    double m_volume = -1; // the level last read or set, -1 before either
    bool m_volumePending = false; // m_volume waits for an output

    // What libmpv last reported.
    qint64 m_duration = 0; // milliseconds
    qint64 m_timePos = 0; // milliseconds
    bool m_outputOpen = false;
    std::optional<double> m_outputVolume; // none for an output without a level of its own
    bool m_outputVolumeRead = false; // m_outputVolume is the open output's
    double m_softwareVolume = 100; // libmpv starts at its full level: no user set-up is read
};
