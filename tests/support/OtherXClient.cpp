/*
 * Wraps one XCB connection through which a test acts as a second X client on the display DISPLAY
 * names. Every query sends a request and blocks on its reply, which XCB hands over as malloc'ed
 * memory that Reply frees at the end of its scope. Grab and KeyReached turn keysyms into keycodes
 * through KeycodeOf. ShowFocusedWindow and KeyReached wait through WaitFor, so the test's own
 * event loop keeps turning while they wait. KeyReached drains every event queued on the
 * connection, so an event it does not match is gone afterwards.
 */
#include "support/OtherXClient.h"

#include "support/WaitFor.h"

#include <cstdlib>
#include <memory>

namespace {

// XCB replies, errors and events are allocated with malloc and belong to the caller, so they are
// released with std::free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Owns one reply, error or event for its scope; a null Reply means the request failed or no event
// was waiting.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

// With null arguments xcb_connect takes the display from DISPLAY, so an XvfbServer made earlier
// decides which server this client talks to.
OtherXClient::OtherXClient() : m_connection(xcb_connect(nullptr, nullptr)) {}

OtherXClient::~OtherXClient()
{
    // The X server destroys a leaving client's resources, so disconnecting also drops this
    // client's window and grabs.
    xcb_disconnect(m_connection);
}

xcb_window_t OtherXClient::Root() const
{
    // Takes the first screen listed in the setup.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

xcb_keycode_t OtherXClient::KeycodeOf(xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Keycodes run from min_keycode to max_keycode inclusive, hence the +1.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    // A failed request gives a null reply; 0 works as "none" because X keycodes start at 8.
    if (!mapping)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The map holds keysyms_per_keycode entries per keycode, and only the first (unshifted) column
    // is compared; the first match wins. With min_keycode 8 and 4 keysyms per keycode, a match at
    // keysyms[20] is code 5, keycode 13.
    for (int code = 0; code < count; ++code)
        if (keysyms[code * mapping->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + code);
    return 0;
}

bool OtherXClient::Grab(xcb_keysym_t keysym, uint16_t modifiers)
{
    const xcb_keycode_t keycode = KeycodeOf(keysym);
    // A keysym with no key is refused without sending any request.
    if (keycode == 0)
        return false;
    // owner_events is 1, so a press in one of this client's own windows still goes to that window;
    // both modes are asynchronous, so the keyboard is not frozen. The checked request with
    // xcb_request_check waits for the server's verdict, so a key another client already grabbed
    // (BadAccess) makes this return false instead of arriving later as an error event.
    const Reply<xcb_generic_error_t> error(xcb_request_check(
        m_connection,
        xcb_grab_key_checked(m_connection, 1, Root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return error == nullptr;
}

bool OtherXClient::ShowFocusedWindow()
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Values follow the order of the mask bits, back pixel before event mask. Selecting key
    // presses is what lets KeyReached see typed keys.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, 160, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    // Flushes so the create and map requests reach the server before the wait starts polling the
    // map state.
    xcb_flush(m_connection);
    // The window manager maps it in its own time; the focus can go to it once it is viewable.
    if (!WaitFor([&] { return IsViewable(m_window); }))
        return false;
    // With POINTER_ROOT, focus reverts to the pointer's root if this window goes away; the wait
    // below checks that the server really moved the focus.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
    return WaitFor([&] {
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return focus && focus->focus == m_window;
    });
}

bool OtherXClient::KeyReached(xcb_keysym_t keysym)
{
    const xcb_keycode_t keycode = KeycodeOf(keysym);
    bool reached = false;
    WaitFor([&] {
        // Drains every queued event on each poll and keeps a match across polls, so a press
        // already queued before the call counts too. An unknown keysym gives keycode 0, which no
        // press carries.
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            // The top bit of response_type marks events sent with SendEvent; masking it off lets
            // those count as key presses too.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS
                && reinterpret_cast<const xcb_key_press_event_t*>(event.get())->detail == keycode)
                reached = true;
        }
        return reached;
    });
    return reached;
}

std::optional<QRect> OtherXClient::PlaceOf(xcb_window_t window)
{
    // Translating the window's (0,0) into root coordinates gives its absolute origin even inside a
    // window manager's frame, where get_geometry alone would report a position relative to the
    // frame; the size comes from get_geometry.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, Root(), 0, 0), nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Either request failing, as for a window that no longer exists, gives nullopt.
    if (!origin || !geometry)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool OtherXClient::IsViewable(xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // Viewable means mapped with every ancestor mapped, so a mapped window inside an unmapped
    // frame does not count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void OtherXClient::AskToClose(xcb_window_t window)
{
    const char name[] = "_NET_CLOSE_WINDOW";
    // only_if_exists is 0, so the atom is created if it is missing; sizeof name - 1 leaves out the
    // terminating null.
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr));
    // Without the atom no message can be formed, and nothing is sent.
    if (!atom)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the data five 32-bit values; the first is the timestamp, here CurrentTime.
    message.format = 32;
    message.window = window;
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager or task bar
    // Sent to the root window with the substructure masks, which is where a window manager listens
    // for such requests; propagate is 0.
    xcb_send_event(m_connection, 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Flushes because no reply is awaited that would push the request out.
    xcb_flush(m_connection);
}
