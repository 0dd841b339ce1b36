#include "platform/mci/MediaPlayer.h"

#include "platform/desktop/ChildWindows.h"
#include "platform/mci/MpvRequests.h"
#include "platform/mci/MpvTeardown.h"
#include "vcl/core/Exception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <mpv/client.h>
#include <sys/stat.h>

namespace {

// The properties observed, by the number their changes carry.
enum : quint64 { EofReachedReply = 1, DurationReply, TimePosReply, CurrentOutputReply, VolumeReply };

// The canonical path of a local regular file, or the refusal that says why it is not one.
std::optional<TNotPlayableFile> LocalFileRefusal(const QString& path, QString& canonical)
{
    using Reason = TNotPlayableFile::Reason;
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (url.match(path).hasMatch())
        return TNotPlayableFile(Reason::NotLocal, path, QStringLiteral("Only local files can be played: %1").arg(path));
    canonical = QFileInfo(path).canonicalFilePath();
    struct stat facts {};
    if (path.isEmpty() || canonical.isEmpty() || stat(QFile::encodeName(canonical).constData(), &facts) != 0)
        return TNotPlayableFile(Reason::Missing, path, QStringLiteral("The file does not exist: %1").arg(path));
    if (!S_ISREG(facts.st_mode))
        return TNotPlayableFile(Reason::NotRegular, path, QStringLiteral("Not a regular file: %1").arg(path));
    return std::nullopt;
}

void SetOption(mpv_handle* mpv, const char* name, const QString& value)
{
    const int result = mpv_set_option_string(mpv, name, value.toUtf8().constData());
    if (result < 0)
        throw Exception(QStringLiteral("libmpv refused %1=%2: %3").arg(QLatin1String(name), value,
                                                                        QString::fromUtf8(mpv_error_string(result))));
}

qint64 Milliseconds(double seconds)
{
    return seconds > 0 ? qRound64(seconds * 1000) : 0;
}

// A double that libmpv reported, or none when it had none.
std::optional<double> DoubleOf(const mpv_event_property& property)
{
    if (property.format != MPV_FORMAT_DOUBLE)
        return std::nullopt;
    return *static_cast<const double*>(property.data);
}

bool FlagOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_FLAG && *static_cast<const int*>(property.data);
}

// The property a read's reply carries; without a value when the read failed.
const mpv_event_property& PropertyOf(const mpv_event& reply)
{
    static const mpv_event_property none {};
    return reply.data ? *static_cast<const mpv_event_property*>(reply.data) : none;
}

const mpv_node* Field(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

qint64 Int64Field(const mpv_node& map, const char* key)
{
    const mpv_node* field = Field(map, key);
    return field && field->format == MPV_FORMAT_INT64 ? field->u.int64 : 0;
}

bool FlagField(const mpv_node& map, const char* key)
{
    const mpv_node* field = Field(map, key);
    return field && field->format == MPV_FORMAT_FLAG && field->u.flag;
}

QString StringField(const mpv_node& map, const char* key)
{
    const mpv_node* field = Field(map, key);
    return field && field->format == MPV_FORMAT_STRING ? QString::fromUtf8(field->u.string) : QString();
}

// The streams of libmpv's track list: the first video track that is not cover art.
TMediaStreams StreamsOf(const mpv_node& tracks)
{
    TMediaStreams streams;
    if (tracks.format != MPV_FORMAT_NODE_ARRAY)
        return streams;
    for (int i = 0; i < tracks.u.list->num; ++i) {
        const mpv_node& track = tracks.u.list->values[i];
        if (StringField(track, "type") != QLatin1String("video") || FlagField(track, "albumart"))
            continue;
        streams.HasVideo = true;
        streams.VideoWidth = static_cast<int>(Int64Field(track, "demux-w"));
        streams.VideoHeight = static_cast<int>(Int64Field(track, "demux-h"));
        break;
    }
    return streams;
}

QString EndReason(const mpv_event_end_file& end)
{
    switch (end.reason) {
    case MPV_END_FILE_REASON_ERROR: return QString::fromUtf8(mpv_error_string(end.error));
    case MPV_END_FILE_REASON_REDIRECT: return QStringLiteral("The file refers to other files and is not played");
    default: return QStringLiteral("The file could not be loaded");
    }
}

} // namespace

void TMediaPlayer::Destroyer::operator()(mpv_handle* handle) const
{
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    TerminateMpv(handle);
}

TMediaPlayer::TMediaPlayer(TComponent* owner, quint64 display, const QString& ao, const QString& vo)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner), m_display(display)
{
    Q_ASSERT(QCoreApplication::instance());
    // libmpv reads and writes numbers in the C form; Qt set the user's locale when it started.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv.reset(mpv_create());
    if (!m_mpv)
        throw Exception(QStringLiteral("libmpv could not be started"));
    Configure(display, ao, vo);
    const int started = mpv_initialize(m_mpv.get());
    if (started < 0)
        throw Exception(QStringLiteral("libmpv could not be started: %1").arg(QString::fromUtf8(mpv_error_string(started))));
    m_requests = std::make_unique<TMpvRequests>(m_mpv.get());
    Observe();
    // Called on libmpv's threads: it only asks for the events to be read on ours.
    mpv_set_wakeup_callback(
        m_mpv.get(),
        [](void* context) {
            auto* self = static_cast<TMediaPlayer*>(context);
            QMetaObject::invokeMethod(self, [self] { self->DrainEvents(); }, Qt::QueuedConnection);
        },
        this);
}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Configure(quint64 display, const QString& ao, const QString& vo)
{
    mpv_handle* mpv = m_mpv.get();
    // Nothing of the user's mpv set-up, no scripts, no keys, no on-screen controller; local
    // files only, so a playlist or a reference inside a file never makes libmpv fetch a URL.
    const std::pair<const char*, const char*> fixed[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"access-references", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"stream-lavf-o", "protocol_whitelist=file"},
        {"force-window", "no"},
        // The host's window has the mouse and draws the controls; nothing is drawn over the picture.
        {"input-cursor", "no"},
        {"cursor-autohide", "no"},
        {"osd-level", "0"},
        {"idle", "yes"},
    };
    for (const auto& [name, value] : fixed)
        SetOption(mpv, name, QString::fromLatin1(value));
    // The sound server lists the stream under the program's name, and names it by its file.
    SetOption(mpv, "audio-client-name", QCoreApplication::applicationName());
    SetOption(mpv, "title", QStringLiteral("${?media-title:${media-title}}${!media-title:No file} - ")
                                + QCoreApplication::applicationName());
    if (!ao.isEmpty())
        SetOption(mpv, "ao", ao);
    if (display == 0) {
        SetOption(mpv, "vo", QStringLiteral("null"));
        return;
    }
    SetOption(mpv, "wid", QString::number(display));
    // libmpv's own probing may end on an output that opens a window of its own (on a software
    // renderer, which its GPU output passes over): only outputs that draw into the host's window,
    // the GPU one on a real renderer only, as libmpv's probing takes it (a context named outright
    // skips that test). The probing stays with OpenGL: probing Vulkan on a software renderer
    // has broken the program's own X connection.
    SetOption(mpv, "vo", vo.isEmpty() ? QStringLiteral("gpu,xv,x11") : vo);
    SetOption(mpv, "gpu-sw", QStringLiteral("no"));
    SetOption(mpv, "gpu-api", QStringLiteral("opengl"));
}

void TMediaPlayer::Observe()
{
    mpv_handle* mpv = m_mpv.get();
    mpv_observe_property(mpv, EofReachedReply, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, DurationReply, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, TimePosReply, "time-pos", MPV_FORMAT_DOUBLE);
    // Reported without a value while no output is open.
    mpv_observe_property(mpv, CurrentOutputReply, "current-ao", MPV_FORMAT_STRING);
    mpv_observe_property(mpv, VolumeReply, "volume", MPV_FORMAT_DOUBLE);
}

void TMediaPlayer::Open()
{
    QString canonical;
    if (const std::optional<TNotPlayableFile> refusal = LocalFileRefusal(FileName, canonical)) {
        Unload();
        throw *refusal;
    }
    TPendingLoad load;
    const QString problem = LoadAndWait(canonical, load);
    // What plays now is the later Open's: nothing here may touch it.
    if (load.superseded)
        throw TSupersededOpen();
    if (!problem.isEmpty()) {
        Unload();
        throw Exception(problem);
    }
    m_loadedPath = canonical;
    m_mode = TMPModes::mpStopped;
    m_loadedLength = Length();
    m_atEnd = false;
    m_atStart = true;
    m_asLoaded = true;
}

QString TMediaPlayer::LoadAndWait(const QString& path, TPendingLoad& load)
{
    // What libmpv said of earlier files is read first: only the outcome of this load counts.
    DrainEvents();
    // A load still waiting (this Open came while it let messages through) gives way.
    Supersede();
    // libmpv waits on something that does not answer (a sound server that hangs): a load would
    // wait as long, and the user's clicks with it.
    if (m_requests->UnansweredFor(AnswerTimeoutMs))
        return QStringLiteral("The player does not answer");
    SetPause(true);
    m_entryId = -1;
    m_loadedLength = 0;
    m_duration = 0;
    m_timePos = 0;
    m_streams = {};
    m_playError.clear();
    m_mode = TMPModes::mpNotReady;
    // Timers, repaints and the other copy's messages go on while libmpv loads; the user's
    // clicks and keys wait for the outcome, so no command acts on a half-opened file.
    QEventLoop loop;
    load.loop = &loop;
    load.serial = ++m_loads;
    m_load = &load;
    m_requests->Command({QStringLiteral("loadfile"), path, QStringLiteral("replace")},
                        [this, serial = load.serial](const mpv_event& reply) { LoadTaken(serial, reply); });
    QTimer::singleShot(OpenTimeoutMs, &loop, &QEventLoop::quit);
    // A load refused at once has its outcome already.
    if (!load.failure)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (m_load == &load)
        m_load = nullptr;
    if (load.superseded)
        return {};
    if (!load.failure)
        return QStringLiteral("The file took too long to load");
    return *load.failure;
}

bool TMediaPlayer::Awaiting(quint64 serial) const
{
    return m_load && m_load->serial == serial && !m_load->failure;
}

void TMediaPlayer::LoadTaken(quint64 serial, const mpv_event& reply)
{
    if (!Awaiting(serial))
        return;
    if (reply.error < 0) {
        FinishLoad(QString::fromUtf8(mpv_error_string(reply.error)));
        return;
    }
    // 0 when libmpv does not say which entry it loads.
    const auto* command = static_cast<const mpv_event_command*>(reply.data);
    m_load->entryId = command ? Int64Field(command->result, "playlist_entry_id") : 0;
}

void TMediaPlayer::FinishLoad(const QString& failure)
{
    m_load->failure = failure;
    // Events drained with this one (the entry ending at once when no output opens) belong to
    // the loaded entry already.
    if (failure.isEmpty())
        m_entryId = m_load->entryId;
    m_load->loop->quit();
}

void TMediaPlayer::ReadStreams()
{
    const quint64 serial = m_load->serial;
    m_requests->Get("duration", TMpvRequests::TFormat::Double, [this, serial](const mpv_event& reply) {
        if (Awaiting(serial))
            m_duration = Milliseconds(DoubleOf(PropertyOf(reply)).value_or(0));
    });
    m_requests->Get("track-list", TMpvRequests::TFormat::Node, [this, serial](const mpv_event& reply) {
        if (!Awaiting(serial))
            return;
        const mpv_event_property& tracks = PropertyOf(reply);
        if (tracks.format == MPV_FORMAT_NODE)
            m_streams = StreamsOf(*static_cast<const mpv_node*>(tracks.data));
        m_load->streamsRead = true;
        FinishWhenReady();
    });
}

void TMediaPlayer::FinishWhenReady()
{
    // A picture's window made by libmpv while the host's window shows is at times never
    // mapped: a video is loaded once its output is set up, before the host shows its window.
    if (m_load->streamsRead && (!m_streams.HasVideo || m_load->pictureReady))
        FinishLoad({});
}

void TMediaPlayer::PictureReady()
{
    if (!m_load || !m_load->loaded || m_load->failure)
        return;
    m_load->pictureReady = true;
    FinishWhenReady();
}

void TMediaPlayer::RequireOpen() const
{
    if (m_mode == TMPModes::mpNotReady)
        throw Exception(QStringLiteral("No file is open"));
}

void TMediaPlayer::Play()
{
    RequireOpen();
    ++m_plays;
    const bool asLoaded = m_asLoaded && m_entryId >= 0;
    m_asLoaded = false;
    if (m_entryId < 0) {
        // A file that ended with an error was unloaded by libmpv: it is loaded again to play.
        m_playError.clear();
        SetPause(false);
        m_requests->Command({QStringLiteral("loadfile"), m_loadedPath, QStringLiteral("replace")});
    } else {
        if (m_atEnd)
            SeekTo(0);
        SetPause(false);
    }
    m_atEnd = false;
    m_atStart = false;
    m_mode = TMPModes::mpPlaying;
    if (asLoaded)
        EndIfEndedWhileLoading();
}

void TMediaPlayer::EndIfEndedWhileLoading()
{
    // libmpv reports no change of its end flag for a file that ended while it loaded paused:
    // it is asked. Its answer comes through the event loop, never inside the caller's Play: the
    // end starts the next file.
    m_requests->Get("eof-reached", TMpvRequests::TFormat::Flag, [this, play = m_plays](const mpv_event& reply) {
        if (FlagOf(PropertyOf(reply)) && play == m_plays && m_mode == TMPModes::mpPlaying)
            ReachedEnd();
    });
}

void TMediaPlayer::Pause()
{
    Switch(TMPModes::mpPlaying, TMPModes::mpPaused);
}

void TMediaPlayer::Resume()
{
    Switch(TMPModes::mpPaused, TMPModes::mpPlaying);
}

void TMediaPlayer::Switch(TMPModes from, TMPModes to)
{
    RequireOpen();
    if (m_mode != from)
        return;
    SetPause(to == TMPModes::mpPaused);
    m_mode = to;
}

void TMediaPlayer::Stop()
{
    RequireOpen();
    // libmpv's own stop unloads the file; MCI's keeps it, at its start.
    SetPause(true);
    if (m_entryId >= 0)
        SeekTo(0);
    m_atEnd = false;
    m_atStart = true;
    m_mode = TMPModes::mpStopped;
}

void TMediaPlayer::Close()
{
    Unload();
}

qint64 TMediaPlayer::Length() const
{
    if (m_mode == TMPModes::mpNotReady)
        return 0;
    // A file that libmpv unloaded after an error keeps the length it had.
    const qint64 length = m_entryId >= 0 ? m_duration : 0;
    return length > 0 ? length : m_loadedLength;
}

qint64 TMediaPlayer::Position() const
{
    if (m_mode == TMPModes::mpNotReady)
        return 0;
    // libmpv stops a little short of the end; MCI's end is the length.
    const qint64 length = Length();
    if (m_atEnd || m_atStart || m_entryId < 0)
        return m_atEnd ? length : 0;
    return qMin(m_timePos, length);
}

void TMediaPlayer::SetPosition(qint64 milliseconds)
{
    RequireOpen();
    SeekTo(qMax<qint64>(0, milliseconds));
    m_atEnd = false;
    m_atStart = false;
}

void TMediaPlayer::SetPause(bool paused)
{
    m_requests->Set("pause", paused);
}

void TMediaPlayer::SeekTo(qint64 milliseconds)
{
    m_asLoaded = false;
    // Until libmpv has taken the seek, the position it reports is the one before.
    m_timePos = milliseconds;
    ++m_seeks;
    m_requests->Command({QStringLiteral("seek"), QString::number(static_cast<double>(milliseconds) / 1000, 'f', 3),
                         QStringLiteral("absolute+exact")},
                        [this](const mpv_event&) { --m_seeks; });
}

void TMediaPlayer::Supersede()
{
    if (!m_load)
        return;
    m_load->superseded = true;
    m_load->loop->quit();
    m_load = nullptr;
}

void TMediaPlayer::Unload()
{
    // A load still waiting gives way at once: libmpv may wait long for it, on a sound server
    // that no longer answers.
    Supersede();
    m_requests->Command({QStringLiteral("stop")});
    m_loadedPath.clear();
    m_loadedLength = 0;
    m_entryId = -1;
    m_atEnd = false;
    m_atStart = false;
    m_asLoaded = false;
    m_streams = {};
    m_mode = TMPModes::mpNotReady;
}

void TMediaPlayer::DrainEvents()
{
    Q_ASSERT(QThread::currentThread() == thread());
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_mpv.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        if (!m_requests->Reply(*event))
            TakeEvent(*event);
    }
}

void TMediaPlayer::TakeEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        StartOfEntry(static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_load && m_load->started && !m_load->loaded && !m_load->failure) {
            m_load->loaded = true;
            ReadStreams();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The output is set up, or libmpv went on without the picture.
        PictureReady();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        PropertyChanged(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_END_FILE:
        EndOfEntry(*static_cast<const mpv_event_end_file*>(event.data));
        break;
    case MPV_EVENT_SHUTDOWN:
        if (m_load && !m_load->failure)
            FinishLoad(QStringLiteral("libmpv has shut down"));
        break;
    case MPV_EVENT_AUDIO_RECONFIG:
        OutputChanged();
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        Refresh();
        PictureReady();
        break;
    default: break;
    }
}

void TMediaPlayer::StartOfEntry(qint64 id)
{
    // A libmpv that does not say which entry it loads: the first start is this load's.
    if (m_load && m_load->entryId == 0 && !m_load->started)
        m_load->entryId = id;
    if (m_load && id == m_load->entryId)
        m_load->started = true;
    else if (!m_load && m_entryId < 0 && m_mode != TMPModes::mpNotReady)
        m_entryId = id;
}

void TMediaPlayer::PropertyChanged(quint64 property, const mpv_event_property& change)
{
    switch (property) {
    case EofReachedReply:
        if (FlagOf(change) && m_mode == TMPModes::mpPlaying)
            ReachedEnd();
        break;
    case DurationReply: m_duration = Milliseconds(DoubleOf(change).value_or(0)); break;
    case TimePosReply:
        if (m_seeks == 0)
            m_timePos = Milliseconds(DoubleOf(change).value_or(0));
        break;
    case CurrentOutputReply:
        m_outputOpen = change.format != MPV_FORMAT_NONE;
        if (!m_outputOpen) {
            m_outputVolume.reset();
            m_outputVolumeRead = false;
        } else if (m_volumePending) {
            ApplyVolume();
        }
        break;
    case VolumeReply: m_softwareVolume = DoubleOf(change).value_or(m_softwareVolume); break;
    default: break;
    }
}

void TMediaPlayer::EndOfEntry(const mpv_event_end_file& end)
{
    if (m_load && !m_load->failure && end.playlist_entry_id == m_load->entryId) {
        if (!m_load->loaded) {
            FinishLoad(EndReason(end));
            return;
        }
        // Loaded, then ended at once (no output opened): the end is the loaded file's, and
        // a play loads it again.
        FinishLoad({});
    }
    if (m_entryId < 0 || end.playlist_entry_id != m_entryId)
        return;
    // libmpv has unloaded the file. An end with an error (no sound device, a damaged stream)
    // is never the natural end: the play failed, and is reported as such.
    m_entryId = -1;
    m_atEnd = false;
    if (end.reason != MPV_END_FILE_REASON_ERROR || m_mode == TMPModes::mpNotReady) {
        if (m_mode != TMPModes::mpNotReady)
            m_mode = TMPModes::mpStopped;
        return;
    }
    const bool wasPlaying = m_mode == TMPModes::mpPlaying || m_mode == TMPModes::mpPaused;
    m_mode = TMPModes::mpStopped;
    m_playError = EndReason(end);
    if (wasPlaying)
        CallNotifyEvent(OnNotify, this);
}

void TMediaPlayer::Refresh()
{
    if (m_display != 0)
        MapChildWindows(m_display);
}

void TMediaPlayer::ReachedEnd()
{
    m_atEnd = true;
    m_mode = TMPModes::mpStopped;
    CallNotifyEvent(OnNotify, this);
}

double TMediaPlayer::Volume()
{
    if (!m_outputOpen) {
        if (m_volume < 0)
            m_volume = qBound(0.0, m_softwareVolume, 100.0);
        return m_volume;
    }
    if (m_volumePending)
        ApplyVolume();
    // A level set and not yet answered stands; otherwise the one libmpv last reported.
    if (m_requests->Setting("ao-volume") || m_requests->Setting("volume"))
        return m_volume;
    if (m_outputVolumeRead || m_volume < 0)
        m_volume = qBound(0.0, m_outputVolume.value_or(m_softwareVolume), 100.0);
    // Read again while a stream flows, the server's own mixer may change it. Not otherwise:
    // the read asks the server, and a server that does not answer holds up libmpv's core.
    if (m_mode == TMPModes::mpPlaying)
        ReadOutputVolume();
    return m_volume;
}

void TMediaPlayer::ReadOutputVolume()
{
    m_requests->Get("ao-volume", TMpvRequests::TFormat::Double, [this](const mpv_event& reply) {
        m_outputVolume = m_outputOpen ? DoubleOf(PropertyOf(reply)) : std::nullopt;
        m_outputVolumeRead = m_outputOpen;
    });
}

void TMediaPlayer::SetVolume(double percent)
{
    m_volume = qBound(0.0, percent, 100.0);
    m_volumePending = true;
    if (m_outputOpen)
        ApplyVolume();
}

void TMediaPlayer::OutputChanged()
{
    // Nothing known yet: the first output's level is the one to know.
    if (m_volume < 0)
        return;
    m_volumePending = true;
    if (m_outputOpen)
        ApplyVolume();
}

void TMediaPlayer::ApplyVolume()
{
    const double level = m_volume;
    m_volumePending = false;
    m_requests->Set("ao-volume", level, [this, level](const mpv_event& reply) {
        if (reply.error >= 0) {
            m_outputVolume = level;
            m_outputVolumeRead = true;
        } else {
            m_requests->Set("volume", level, [this, level](const mpv_event& software) {
                if (software.error >= 0)
                    m_softwareVolume = level;
            });
        }
    });
}
