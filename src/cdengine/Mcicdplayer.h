#pragma once
// The CD player of the ripper: plays one track of the disc in a drive to the track's end,
// digitally: a thread of its own reads the track a few sectors at a time through the drive's
// owner and writes them to the audio output. Commands return at once and never wait for the
// drive or the output; the end of a play reaches the owner on the GUI thread as MCI's
// notification codes. The owner's thread only (the GUI thread). Owns its play threads.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// MCI's error codes as the player returns them (0: success).
inline constexpr quint32 MCIERR_BASE = 256;
inline constexpr quint32 MCIERR_HARDWARE = MCIERR_BASE + 6;
inline constexpr quint32 MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
inline constexpr quint32 MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
inline constexpr quint32 MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
inline constexpr quint32 MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;

// Notification codes: the play ran to its end, or stopped because the disc or the output failed.
inline constexpr int MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr int MCI_NOTIFY_FAILURE = 8;

using TMciNotifyEvent = std::function<void(int notifyCode)>;

class TMciCdPlayer {
public:
    // notifyWindow gets the end of each play, on the owner's thread.
    explicit TMciCdPlayer(TMciNotifyEvent notifyWindow);
    ~TMciCdPlayer();
    TMciCdPlayer(const TMciCdPlayer&) = delete;
    TMciCdPlayer& operator=(const TMciCdPlayer&) = delete;

    bool IsOpen() const { return DeviceId != 0; }
    quint32 Open(bool quiet);
    quint32 Close(bool quiet = false);
    bool IsPlaying(bool quiet) const;
    quint32 Play(int track, bool quiet);
    quint32 PlayFrom(int track, int milliseconds, bool quiet);
    quint32 Pause(bool pause, bool quiet);
    quint32 Stop(bool quiet);
    // Milliseconds of the track heard so far: what was written less what the output still holds.
    qint64 Elapsed() const;
    qint64 GetTrackLength(int track) const;
    qint64 CurrentTrackLength() const { return CurrentLength; }
    // Restarts the current play (or pause) at percent of the track's length; false when
    // nothing plays or nothing was restarted.
    bool SeekPercent(int percent);
    // 0 to 65535, a gain on the played samples.
    void SetVolume(int volume);
    // The text of the last failure, also of a play that failed midway.
    QString LastErrorText() const { return m_lastError; }

    // The drive that plays: the device path of the ripper's selected drive.
    QString DevicePath;
    quint32 DeviceId = 0;
    quint8 CurrentTrack = 0;
    qint64 CurrentLength = 0;
    QDateTime StartTime;
    QDateTime PauseTime;
    TMciNotifyEvent NotifyWindow;
    int DiscTrackCount = 0;

private:
    struct TrackSpan {
        int first = 0; // logical sectors, both included
        int last = -1;
    };
    class PlayThread;

    quint32 Fail(quint32 code, const QString& text, bool quiet);
    // The audio tracks of the disc in the drive, read at each play.
    quint32 ReadTrackSpans(bool quiet);
    quint32 StartPlay(int track, int offsetSectors, bool paused, bool quiet);
    void EndPlayThread();
    void PlayEnded(quint64 play, int notifyCode, const QString& error);

    std::vector<TrackSpan> m_spans; // by track number - 1; data tracks are empty
    std::unique_ptr<PlayThread> m_play;
    std::vector<std::unique_ptr<PlayThread>> m_ending; // stopped, still finishing a read or write
    quint64 m_playCount = 0;
    bool m_paused = false;
    // A failure midway is shown as the play that started the track asked.
    bool m_quietPlay = false;
    int m_volume = 65535;
    QString m_lastError;
    // Carries the threads' notifications to the owner's thread; they die with it.
    QObject m_receiver;
};
