/*
 * Opens its own connection to the default X display and lists the window's children. It maps each
 * child whose state is unmapped, then flushes so the map requests reach the server before the
 * connection closes.
 */
#include "platform/desktop/ChildWindows.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

void MapChildWindows(quint64 window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected, so the closer is set up before the error check.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window)), nullptr), std::free);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            std::free);
        // A child whose attributes cannot be read is skipped; children that are already viewable
        // or unviewable are left alone.
        if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED)
            xcb_map_window(connection, children[i]);
    }
    xcb_flush(connection);
}
