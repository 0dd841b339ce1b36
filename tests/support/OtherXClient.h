#pragma once
// Another X client on the display DISPLAY names, acting as other programs do: it grabs keys,
// keeps a focused window of its own that sees the keys typed into it, asks the server where
// windows are, and asks the window manager to close them.

#include <QRect>
#include <optional>
#include <xcb/xcb.h>

class OtherXClient {
public:
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    // Grabs the key of keysym with modifiers on the root window; true when the server agreed.
    bool Grab(xcb_keysym_t keysym, uint16_t modifiers);
    // Maps a small window of its own and gives it the input focus; true once the server has
    // done both.
    bool ShowFocusedWindow();
    // Waits (processing the test's events) for a press of keysym in that window.
    bool KeyReached(xcb_keysym_t keysym);
    // Where the X server has a window (its client area in root coordinates), asked afresh.
    std::optional<QRect> PlaceOf(xcb_window_t window);
    // Whether the window is on the screen (a window the window manager is still animating
    // into the task bar is).
    bool IsViewable(xcb_window_t window);
    // Asks the window manager to close a window, as a task bar's "Close" does.
    void AskToClose(xcb_window_t window);

private:
    // The keycode of keysym, 0 when the keyboard has none.
    xcb_keycode_t KeycodeOf(xcb_keysym_t keysym);
    xcb_window_t Root() const;

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
};
