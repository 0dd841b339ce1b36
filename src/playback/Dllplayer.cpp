/*
 * Forwards every player operation to a plug-in library. Construction loads the library, binds
 * twenty exports by name and calls the plug-in's _InitPlayer. The callback context it passes is a
 * relay's number, not a pointer. Each later call except Open goes through PluginCall, which shows
 * an exception and returns an empty result. TPluginNotifyRelay keeps a mutex-guarded map from
 * number to relay and turns the plug-in's callback, from any thread, into a queued call of the
 * notification.
 */
#include "playback/Dllplayer.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"

#include <QObject>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>

// Carries the plug-in's notification to the GUI thread. The plug-in holds a number, not a
// pointer: a call that comes after the relay is gone finds no number and is dropped.
class TPluginNotifyRelay : public QObject {
public:
    // Ids only increase, so a number a plug-in still holds for a relay that is gone never finds a
    // later relay.
    explicit TPluginNotifyRelay(TNotifyEvent notification, TObject* sender)
        : m_notification(std::move(notification)), m_sender(sender)
    {
        const std::lock_guard lock(s_mutex);
        m_id = ++s_lastId;
        s_relays[m_id] = this;
    }

    // Erasing under the lock means a Notify that starts after this finds nothing. A call already
    // queued targets the relay object, and Qt discards it with that object.
    ~TPluginNotifyRelay() override
    {
        const std::lock_guard lock(s_mutex);
        s_relays.erase(m_id);
    }

    // The number travels as a pointer-sized value and is never dereferenced.
    void* Context() const { return reinterpret_cast<void*>(m_id); }

    // The plug-in's callback: any thread.
    static void Notify(void* context)
    {
        // The lock is held through the lookup and the posting, so the relay cannot be destroyed
        // between them.
        const std::lock_guard lock(s_mutex);
        const auto found = s_relays.find(reinterpret_cast<quintptr>(context));
        if (found == s_relays.end())
            return;
        TPluginNotifyRelay* relay = found->second;
        // The queued call runs Deliver later in the event loop of the relay's thread, the thread
        // that created it.
        QMetaObject::invokeMethod(relay, [relay] { relay->Deliver(); }, Qt::QueuedConnection);
    }

private:
    static inline std::mutex s_mutex;
    static inline std::map<quintptr, TPluginNotifyRelay*> s_relays;
    static inline quintptr s_lastId = 0;

    void Deliver() { CallNotifyEvent(m_notification, m_sender); }

    TNotifyEvent m_notification;
    TObject* m_sender;
    quintptr m_id = 0;
};

namespace {

// A call into the plug-in: its failure is shown and gives the empty result.
template <class Call>
auto PluginCall(Call&& call) -> decltype(call())
{
    using Result = decltype(call());
    // Any exception is shown, and the function then returns Result{}: 0, false or an empty
    // QString.
    try {
        return call();
    } catch (const std::exception& error) {
        ShowExceptionBox(ExceptionMessage(error));
    } catch (...) {
        ShowExceptionBox(QStringLiteral("Unknown exception"));
    }
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

// strnlen stops at capacity, so a text without a terminator ends at the buffer's last byte.
QString TextOf(const char* bytes, std::size_t capacity)
{
    return QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, capacity)));
}

} // namespace

QString PlayerPluginPath(const QString& name)
{
    // For example, "mplayer" gives the Players folder plus "mplayer.so", while "../x", "a/b" and
    // ".hidden" give an empty path.
    const bool plain = !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
                       && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
    return plain ? GetAppSubDir(QStringLiteral("Players")) + name + QStringLiteral(".so") : QString();
}

TDllPlayer::TDllPlayer(const QString& libraryPath, TComponent* owner, TDisplayHandle display,
                       const TNotifyEvent& notification)
    : TBasePlayer(display)
{
    // The order matters: exports are bound before any is called. A throw from the first two steps
    // leaves the constructor, so the destructor does not run, but members already built are
    // destroyed.
    LoadLibrary(libraryPath);
    BindExports();
    InitPlayer(owner, display, notification);
}

TDllPlayer::~TDllPlayer()
{
    // Whether the window or this destructor calls DeinitPlayer, the plug-in is deinitialised at
    // most once.
    if (!m_deinitialised)
        DeinitPlayer();
}

void TDllPlayer::LoadLibrary(const QString& libraryPath)
{
    m_library = std::make_unique<DynamicLibrary>(libraryPath);
    if (m_library->isLoaded())
        return;
    const Exception error(Translate(QStringLiteral("MSG_CANT_LOAD_PLAYER"), QStringLiteral("Impossibile caricare il modulo del player")));
    // The message is shown before the throw, so the user sees it even if the caller catches the
    // exception silently.
    ShowExceptionBox(error.Message());
    throw error;
}

void TDllPlayer::BindExports()
{
    const auto bind = [this](auto& entry, const char* name) {
        // The function-pointer type is taken from the member itself. A missing symbol throws with
        // its name, and the player is not constructed.
        entry = m_library->function<std::remove_reference_t<decltype(entry)>>(name);
        if (!entry)
            throw Exception(Translate(QStringLiteral("MSG_CANT_LOAD_FUNCTION"), QStringLiteral("Impossibile caricare il modulo del player"))
                            + QStringLiteral(" '%1'").arg(QLatin1String(name)));
    };
    Exports& e = m_exports;
    bind(e.Pause, "_Pause");
    bind(e.Resume, "_Resume");
    bind(e.Play, "_Play");
    bind(e.Stop, "_Stop");
    bind(e.Close, "_Close");
    bind(e.GetLength, "_GetLength");
    bind(e.GetPosition, "_GetPosition");
    bind(e.SetPosition, "_SetPosition");
    bind(e.GetMode, "_GetMode");
    bind(e.Open, "_Open");
    bind(e.GetFileName, "_GetFileName");
    bind(e.InitPlayer, "_InitPlayer");
    bind(e.DeinitPlayer, "_DeinitPlayer");
    bind(e.SetFullScreen, "_SetFullScreen");
    bind(e.HasVideo, "_HasVideo");
    bind(e.GetVideoWidth, "_GetVideoWidth");
    bind(e.GetVideoHeight, "_GetVideoHeight");
    bind(e.Refresh, "_Refresh");
    bind(e.OutputText, "_OutputText");
    bind(e.Description, "_Description");
}

void TDllPlayer::InitPlayer(TComponent*, TDisplayHandle display, const TNotifyEvent& notification)
{
    // The relay exists before the plug-in is initialised, so its number is valid from the first
    // notification. A later InitPlayer replaces it, and destroying the old relay unregisters its
    // number.
    m_relay = std::make_unique<TPluginNotifyRelay>(notification, this);
    PluginCall([&] {
        m_exports.InitPlayer(nullptr, nullptr, display, display, &TPluginNotifyRelay::Notify, m_relay->Context());
    });
}

void TDllPlayer::DeinitPlayer()
{
    // Set before the call, so a plug-in call that throws is still not repeated by the destructor.
    m_deinitialised = true;
    PluginCall([&] { m_exports.DeinitPlayer(); });
}

std::unique_ptr<TMMFileInfo> TDllPlayer::Open(const QString& path)
{
    PlayerFileInfo record;
    // Zeroing the record makes fields the plug-in leaves unset read as 0 and error_text read as
    // empty.
    std::memset(&record, 0, sizeof record);
    // This call is not guarded, so an exception from the plug-in reaches the caller. The UTF-8
    // temporary lives until the call returns.
    m_exports.Open(path.toUtf8().constData(), &record);
    auto info = std::make_unique<TMMFileInfo>();
    info->FileName = path;
    info->Opened = record.opened != 0;
    info->AudioOnly = record.audio_only != 0;
    info->VideoWidth = record.video_width;
    info->VideoHeight = record.video_height;
    info->ErrorMessage = TextOf(record.error_text, sizeof record.error_text);
    return info;
}

void TDllPlayer::Play()
{
    PluginCall([&] { m_exports.Play(); });
}

void TDllPlayer::Pause()
{
    PluginCall([&] { m_exports.Pause(); });
}

void TDllPlayer::Resume()
{
    PluginCall([&] { m_exports.Resume(); });
}

void TDllPlayer::Stop()
{
    PluginCall([&] { m_exports.Stop(); });
}

void TDllPlayer::Close()
{
    PluginCall([&] { m_exports.Close(); });
}

int TDllPlayer::GetLength()
{
    return PluginCall([&] { return m_exports.GetLength(); });
}

int TDllPlayer::GetPosition()
{
    return PluginCall([&] { return m_exports.GetPosition(); });
}

int TDllPlayer::GetMode()
{
    return PluginCall([&] { return m_exports.GetMode(); });
}

void TDllPlayer::SetPosition(int milliseconds)
{
    PluginCall([&] { m_exports.SetPosition(milliseconds); });
}

QString TDllPlayer::GetFileName()
{
    return PluginCall([&] {
        const char* name = m_exports.GetFileName();
        // A null name gives an empty text.
        return name ? QString::fromUtf8(name) : QString();
    });
}

void TDllPlayer::SetFullScreen(bool on)
{
    PluginCall([&] { m_exports.SetFullScreen(on ? 1 : 0); });
}

bool TDllPlayer::HasVideo()
{
    return PluginCall([&] { return m_exports.HasVideo() != 0; });
}

int TDllPlayer::GetVideoWidth()
{
    return PluginCall([&] { return m_exports.GetVideoWidth(); });
}

int TDllPlayer::GetVideoHeight()
{
    return PluginCall([&] { return m_exports.GetVideoHeight(); });
}

void TDllPlayer::OutputText(int x, int y, const QString& text)
{
    // The UTF-8 bytes exist only for the duration of this call.
    PluginCall([&] { m_exports.OutputText(x, y, text.toUtf8().constData()); });
}

void TDllPlayer::Refresh()
{
    PluginCall([&] { m_exports.Refresh(); });
}

QString TDllPlayer::Description()
{
    return PluginCall([&] {
        char buffer[128];
        // A plug-in that writes nothing leaves an empty description.
        std::memset(buffer, 0, sizeof buffer);
        m_exports.Description(buffer);
        // A plug-in that fills all 128 bytes still ends at the last one.
        buffer[sizeof buffer - 1] = '\0';
        return TextOf(buffer, sizeof buffer);
    });
}
