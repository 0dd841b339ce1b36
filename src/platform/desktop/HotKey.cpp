/*
 * Grabs a key combination on the X root window for TfisHotKey. Regrab drops any previous Grab and
 * builds a new one on a fresh connection: the Qt key becomes a keysym, the keysym becomes the
 * first keycode that produces it, and the Qt modifiers become X modifier bits. The key is grabbed
 * under every mix of CapsLock and the modifiers that NumLock and ScrollLock hold in the server's
 * mapping, and presses are read from the connection's descriptor. A Grab owns its connection,
 * grabs and notifier and undoes them when destroyed, so a failure part way through simply drops
 * the half-built grab.
 */
#include "platform/desktop/HotKey.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Keysyms of the two lock keys whose modifier bits LockMaskOf looks up.
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kScrollLock = 0xff14;

// xcb allocates its replies and events with malloc, so they are released with free.
template <class Reply>
struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// The X keysym of a keypad key, which Qt reports as the main block's key with the keypad
// modifier; 0 for a key the keypad does not have.
xcb_keysym_t KeypadKeysymOf(int key)
{
    // Keypad digits are consecutive keysyms: Qt::Key_5 with the keypad modifier gives 0xffb0 + 5 =
    // 0xffb5.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0xffb0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return 0xffaa;
    case Qt::Key_Plus: return 0xffab;
    case Qt::Key_Comma: return 0xffac;
    case Qt::Key_Minus: return 0xffad;
    case Qt::Key_Period: return 0xffae;
    case Qt::Key_Slash: return 0xffaf;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Home: return 0xff95;
    case Qt::Key_Left: return 0xff96;
    case Qt::Key_Up: return 0xff97;
    case Qt::Key_Right: return 0xff98;
    case Qt::Key_Down: return 0xff99;
    case Qt::Key_PageUp: return 0xff9a;
    case Qt::Key_PageDown: return 0xff9b;
    case Qt::Key_End: return 0xff9c;
    case Qt::Key_Clear: return 0xff9d;
    case Qt::Key_Insert: return 0xff9e;
    case Qt::Key_Delete: return 0xff9f;
    default: return 0;
    }
}

// The X keysym of a Qt key: Latin-1 keys are their own lower-case code; the others by table.
xcb_keysym_t KeysymOf(QKeyCombination combination)
{
    const int key = combination.key();
    // Keypad keys are looked up only in the keypad table, so a keypad key missing there gives 0
    // rather than the main block's keysym.
    if (combination.keyboardModifiers() & Qt::KeypadModifier)
        return KeypadKeysymOf(key);
    // Printable ASCII keys use the character code, lower-cased because Qt reports letters in upper
    // case: Qt::Key_A (0x41) becomes 0x61.
    if (key >= 0x20 && key <= 0x7e)
        return static_cast<xcb_keysym_t>(QChar(key).toLower().unicode());
    // Function keys are consecutive: Qt::Key_F3 gives 0xffbe + 2 = 0xffc0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Select: return 0xff60;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_Execute: return 0xff62;
    case Qt::Key_Menu: return 0xff67;
    case Qt::Key_Help: return 0xff6a;
    case Qt::Key_Sleep: return 0x1008ff2f;
    case Qt::Key_MediaPlay: return 0x1008ff14;
    case Qt::Key_MediaStop: return 0x1008ff15;
    case Qt::Key_MediaPrevious: return 0x1008ff16;
    case Qt::Key_MediaNext: return 0x1008ff17;
    case Qt::Key_MediaPause: return 0x1008ff31;
    default: return 0;
    }
}

uint16_t ModifierMaskOf(Qt::KeyboardModifiers modifiers)
{
    // Alt maps to Mod1 and Meta to Mod4. The lock modifiers are not mapped here; Regrab treats
    // them as ignored bits.
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// The keycodes that produce keysym, in keycode order.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> keycodes;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The whole keycode range is fetched in one request; the reply holds keysyms_per_keycode
    // keysyms for each keycode, one keycode after another.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    // Keysym 0 gives no keycodes. Empty slots in the mapping also hold 0, so searching for it
    // would match nearly every keycode.
    if (!mapping || keysym == 0)
        return keycodes;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int column = 0; column < perCode; ++column)
            if (keysyms[code * perCode + column] == keysym) {
                keycodes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + code));
                break;
            }
    return keycodes;
}

// The modifier bit that a lock key sets, from the server's modifier mapping; 0 without one.
uint16_t LockMaskOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const std::vector<xcb_keycode_t> keycodes = KeycodesOf(connection, keysym);
    ReplyPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping || keycodes.empty())
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The modifier map has 8 rows (Shift, Lock, Control, Mod1 to Mod5), each with
    // keycodes_per_modifier slots, and the row number is the bit. A keycode found in row 4 (Mod2)
    // gives 1 << 4.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            for (xcb_keycode_t keycode : keycodes)
                if (codes[modifier * perModifier + i] == keycode)
                    return static_cast<uint16_t>(1u << modifier);
    return 0;
}

} // namespace

// Everything one grab holds. The destructor tears it down in reverse order: first the notifier,
// then each recorded variant, then the connection.
struct TfisHotKey::Grab {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = 0;
    // The union of all lock bits, cleared from an event's state before that state is compared with
    // modifiers.
    uint16_t ignored = 0;
    // The modifier sets actually grabbed, each listed once; only these are ungrabbed.
    std::vector<uint16_t> variants;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Grab()
    {
        notifier.reset();
        for (uint16_t variant : variants)
            xcb_ungrab_key(connection, keycode, root, variant);
        xcb_disconnect(connection);
    }
};

TfisHotKey::TfisHotKey(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

TfisHotKey::~TfisHotKey() = default;

bool TfisHotKey::IsAvailable()
{
    // xcb_connect returns a connection even when it fails, and that connection must still be
    // disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool available = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return available;
}

void TfisHotKey::SetKey(QKeyCombination key)
{
    m_key = key;
    Regrab();
}

void TfisHotKey::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Regrab();
}

bool TfisHotKey::Active() const
{
    return m_grab != nullptr;
}

void TfisHotKey::Regrab()
{
    // The old grab goes first, so disabling the key, or a key that cannot be grabbed, leaves no
    // grab at all and Active false.
    m_grab.reset();
    if (!m_enabled)
        return;
    const QKeyCombination combination = m_key;
    auto grab = std::make_unique<Grab>();
    grab->connection = xcb_connect(nullptr, nullptr);
    // Each early return drops grab, whose destructor ungrabs whatever it grabbed and closes the
    // connection.
    if (xcb_connection_has_error(grab->connection))
        return;
    // The first screen's root window; a grab on it catches the key whichever window has the focus.
    grab->root = xcb_setup_roots_iterator(xcb_get_setup(grab->connection)).data->root;
    const std::vector<xcb_keycode_t> keycodes = KeycodesOf(grab->connection, KeysymOf(combination));
    // Keycode 0 would grab every key.
    if (keycodes.empty())
        return;
    // Only the first keycode is grabbed, so a keysym found on several keys fires only from the
    // lowest keycode.
    grab->keycode = keycodes.front();
    grab->modifiers = ModifierMaskOf(combination.keyboardModifiers());
    // A lock key with no modifier gives 0, so some variants come out equal to others and are
    // skipped below.
    const uint16_t locks[] = {XCB_MOD_MASK_LOCK, LockMaskOf(grab->connection, kNumLock),
                              LockMaskOf(grab->connection, kScrollLock)};
    for (uint16_t lock : locks)
        grab->ignored |= lock;
    // Each of the 3 bits of combo adds one lock, for 8 variants. If NumLock is on Mod2 and
    // ScrollLock has no modifier, only 4 distinct variants remain.
    for (int combo = 0; combo < 8; ++combo) {
        uint16_t variant = grab->modifiers;
        for (int i = 0; i < 3; ++i)
            if (combo & (1 << i))
                variant |= locks[i];
        if (std::find(grab->variants.begin(), grab->variants.end(), variant) != grab->variants.end())
            continue;
        // A checked request: xcb_request_check waits for the server's answer, so a refusal shows
        // up here instead of as a later asynchronous error.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(grab->connection, 1, grab->root, variant, grab->keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (ReplyPtr<xcb_generic_error_t> error{xcb_request_check(grab->connection, cookie)})
            return; // taken by another client: the grabs made so far go with grab
        grab->variants.push_back(variant);
    }
    // Created only after every grab succeeded; Grab owns it, and it has no parent.
    grab->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(grab->connection),
                                                       QSocketNotifier::Read);
    // A raw pointer is enough: the lambda is bound to live's own notifier, which is destroyed
    // before the rest of live.
    Grab* live = grab.get();
    connect(grab->notifier.get(), &QSocketNotifier::activated, this, [this, live] {
        bool pressed = false;
        // Drains every queued event, since one activation can stand for several; other events are
        // freed unread.
        while (xcb_generic_event_t* event = xcb_poll_for_event(live->connection)) {
            // The top bit of response_type marks events sent by another client; masking it off
            // lets those through as well.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                // A press matches when its keycode is the grabbed one and its state, with lock
                // bits cleared, equals the wanted modifiers exactly.
                pressed |= press->detail == live->keycode && (press->state & ~live->ignored) == live->modifiers;
            }
            std::free(event);
        }
        // Later, from the loop: the handler may free this key and its notifier.
        if (pressed)
            QMetaObject::invokeMethod(this, [this] { CallNotifyEvent(OnHotKey, this); }, Qt::QueuedConnection);
    });
    xcb_flush(grab->connection);
    m_grab = std::move(grab);
}
