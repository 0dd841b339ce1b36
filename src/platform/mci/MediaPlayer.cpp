#include "platform/mci/MediaPlayer.h"

#include "platform/desktop/ChildWindows.h"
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
#include <vector>

namespace {

constexpr quint64 EofReachedReply = 1;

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

int Command(mpv_handle* mpv, const QStringList& words)
{
    std::vector<QByteArray> bytes;
    std::vector<const char*> args;
    for (const QString& word : words)
        bytes.push_back(word.toUtf8());
    for (const QByteArray& word : bytes)
        args.push_back(word.constData());
    args.push_back(nullptr);
    return mpv_command(mpv, args.data());
}

// libmpv's "loadfile ... replace"; the playlist entry id of the file it is going to load (0
// when libmpv does not say), or the error code when it refused.
qint64 LoadFile(mpv_handle* mpv, const QString& path)
{
    const QByteArray file = path.toUtf8();
    const char* args[] = {"loadfile", file.constData(), "replace", nullptr};
    mpv_node result {};
    const int loaded = mpv_command_ret(mpv, args, &result);
    if (loaded < 0)
        return loaded;
    qint64 id = 0;
    if (result.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < result.u.list->num; ++i)
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                id = result.u.list->values[i].u.int64;
    mpv_free_node_contents(&result);
    return id;
}

qint64 Int64Property(mpv_handle* mpv, const QByteArray& name)
{
    int64_t value = 0;
    return mpv_get_property(mpv, name.constData(), MPV_FORMAT_INT64, &value) >= 0 ? value : 0;
}

bool FlagProperty(mpv_handle* mpv, const QByteArray& name)
{
    int value = 0;
    return mpv_get_property(mpv, name.constData(), MPV_FORMAT_FLAG, &value) >= 0 && value;
}

QString StringProperty(mpv_handle* mpv, const QByteArray& name)
{
    char* value = mpv_get_property_string(mpv, name.constData());
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

// Seconds of a time property as milliseconds; 0 when libmpv has none.
qint64 MillisecondsProperty(mpv_handle* mpv, const char* name)
{
    double seconds = 0;
    if (mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &seconds) < 0 || seconds < 0)
        return 0;
    return qRound64(seconds * 1000);
}

bool OutputOpen(mpv_handle* mpv)
{
    char* output = mpv_get_property_string(mpv, "current-ao");
    mpv_free(output);
    return output != nullptr;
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
    mpv_terminate_destroy(handle);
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
    mpv_observe_property(m_mpv.get(), EofReachedReply, "eof-reached", MPV_FORMAT_FLAG);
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
    ReadStreams();
    m_mode = TMPModes::mpStopped;
    m_loadedLength = Length();
    m_atEnd = false;
    m_atStart = true;
    m_asLoaded = true;
}

QString TMediaPlayer::LoadAndWait(const QString& path, TPendingLoad& load)
{
    mpv_handle* mpv = m_mpv.get();
    // What libmpv said of earlier files is read first: only the outcome of this load counts.
    DrainEvents();
    // A load still waiting (this Open came while it let messages through) gives way.
    if (m_load) {
        m_load->superseded = true;
        m_load->loop->quit();
        m_load = nullptr;
    }
    SetPause(true);
    m_entryId = -1;
    m_loadedLength = 0;
    m_playError.clear();
    m_mode = TMPModes::mpNotReady;
    const qint64 entry = LoadFile(mpv, path);
    if (entry < 0)
        return QString::fromUtf8(mpv_error_string(static_cast<int>(entry)));
    load.entryId = entry;
    // Timers, repaints and the other copy's messages go on while libmpv loads; the user's
    // clicks and keys wait for the outcome, so no command acts on a half-opened file.
    QEventLoop loop;
    load.loop = &loop;
    m_load = &load;
    QTimer::singleShot(OpenTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (m_load == &load)
        m_load = nullptr;
    if (load.superseded)
        return {};
    if (!load.failure)
        return QStringLiteral("The file took too long to load");
    return *load.failure;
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
    mpv_handle* mpv = m_mpv.get();
    m_streams = {};
    const qint64 count = Int64Property(mpv, "track-list/count");
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray track = "track-list/" + QByteArray::number(i) + '/';
        if (StringProperty(mpv, track + "type") != QLatin1String("video") || FlagProperty(mpv, track + "albumart"))
            continue;
        m_streams.HasVideo = true;
        m_streams.VideoWidth = static_cast<int>(Int64Property(mpv, track + "demux-w"));
        m_streams.VideoHeight = static_cast<int>(Int64Property(mpv, track + "demux-h"));
        return;
    }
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
    const bool endedWhileLoading = m_asLoaded && m_entryId >= 0 && FlagProperty(m_mpv.get(), "eof-reached");
    m_asLoaded = false;
    if (m_entryId < 0) {
        // A file that ended with an error was unloaded by libmpv: it is loaded again to play.
        m_playError.clear();
        SetPause(false);
        Command(m_mpv.get(), {QStringLiteral("loadfile"), m_loadedPath, QStringLiteral("replace")});
    } else {
        if (m_atEnd)
            SeekTo(0);
        SetPause(false);
    }
    m_atEnd = false;
    m_atStart = false;
    m_mode = TMPModes::mpPlaying;
    if (endedWhileLoading)
        EndAfterThisPlay();
}

void TMediaPlayer::EndAfterThisPlay()
{
    // Told from the event loop, never inside the caller's Play: the end starts the next file.
    QMetaObject::invokeMethod(
        this,
        [this, play = m_plays] {
            if (play == m_plays && m_mode == TMPModes::mpPlaying)
                ReachedEnd();
        },
        Qt::QueuedConnection);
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
    const qint64 length = m_entryId >= 0 ? MillisecondsProperty(m_mpv.get(), "duration") : 0;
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
    return qMin(MillisecondsProperty(m_mpv.get(), "time-pos"), length);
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
    int flag = paused ? 1 : 0;
    mpv_set_property(m_mpv.get(), "pause", MPV_FORMAT_FLAG, &flag);
}

void TMediaPlayer::SeekTo(qint64 milliseconds)
{
    m_asLoaded = false;
    Command(m_mpv.get(), {QStringLiteral("seek"), QString::number(static_cast<double>(milliseconds) / 1000, 'f', 3),
                          QStringLiteral("absolute+exact")});
}

void TMediaPlayer::Unload()
{
    Command(m_mpv.get(), {QStringLiteral("stop")});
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
        switch (event->event_id) {
        case MPV_EVENT_NONE: return;
        case MPV_EVENT_START_FILE: {
            const qint64 id = static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id;
            // A libmpv that does not say which entry it loads: the first start is this load's.
            if (m_load && m_load->entryId == 0 && !m_load->started)
                m_load->entryId = id;
            if (m_load && id == m_load->entryId)
                m_load->started = true;
            else if (!m_load && m_entryId < 0 && m_mode != TMPModes::mpNotReady)
                m_entryId = id;
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            if (m_load && m_load->started && !m_load->failure) {
                // A picture's window made by libmpv while the host's window shows is at times
                // never mapped: a video is loaded once its output is set up, before the host
                // shows its window.
                ReadStreams();
                if (m_streams.HasVideo)
                    m_load->awaitingPicture = true;
                else
                    FinishLoad({});
            }
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // The output is set up, or libmpv went on without the picture.
            if (m_load && m_load->awaitingPicture && !m_load->failure)
                FinishLoad({});
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* change = static_cast<const mpv_event_property*>(event->data);
            if (event->reply_userdata == EofReachedReply && change->format == MPV_FORMAT_FLAG
                && *static_cast<const int*>(change->data) && m_mode == TMPModes::mpPlaying)
                ReachedEnd();
            break;
        }
        case MPV_EVENT_END_FILE:
            EndOfEntry(*static_cast<const mpv_event_end_file*>(event->data));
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
            if (m_load && m_load->awaitingPicture && !m_load->failure)
                FinishLoad({});
            break;
        default: break;
        }
    }
}

void TMediaPlayer::EndOfEntry(const mpv_event_end_file& end)
{
    if (m_load && !m_load->failure && end.playlist_entry_id == m_load->entryId) {
        FinishLoad(EndReason(end));
        return;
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
    mpv_handle* mpv = m_mpv.get();
    double level = 0;
    if (!OutputOpen(mpv)) {
        if (m_volume < 0 && mpv_get_property(mpv, "volume", MPV_FORMAT_DOUBLE, &level) >= 0)
            m_volume = qBound(0.0, level, 100.0);
        return m_volume;
    }
    if (m_volumePending)
        ApplyVolume();
    if (mpv_get_property(mpv, "ao-volume", MPV_FORMAT_DOUBLE, &level) >= 0
        || mpv_get_property(mpv, "volume", MPV_FORMAT_DOUBLE, &level) >= 0)
        m_volume = qBound(0.0, level, 100.0);
    return m_volume;
}

void TMediaPlayer::SetVolume(double percent)
{
    m_volume = qBound(0.0, percent, 100.0);
    m_volumePending = true;
    if (OutputOpen(m_mpv.get()))
        ApplyVolume();
}

void TMediaPlayer::OutputChanged()
{
    // Nothing known yet: the first output's level is the one to know.
    if (m_volume < 0)
        return;
    m_volumePending = true;
    if (OutputOpen(m_mpv.get()))
        ApplyVolume();
}

void TMediaPlayer::ApplyVolume()
{
    double level = m_volume;
    if (mpv_set_property(m_mpv.get(), "ao-volume", MPV_FORMAT_DOUBLE, &level) < 0)
        mpv_set_property(m_mpv.get(), "volume", MPV_FORMAT_DOUBLE, &level);
    m_volumePending = false;
}
