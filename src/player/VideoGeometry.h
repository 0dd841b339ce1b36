#pragma once
// The arithmetic of the video window and the full-screen command panel, apart from the
// widgets so that it can be checked on any screen layout. Any thread.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// Where the command panel stands when the cursor is in the bottom band of the screen (as high
// as the panel): centred on the bottom edge. Nothing when the cursor is elsewhere.
std::optional<QPoint> CommandPanelPlace(const QPoint& cursor, const QRect& screen, const QSize& panel);

// The size that the comma text left,top,right,bottom gives; a missing or non-numeric item
// takes its value from current. Nothing for an empty text.
std::optional<QSize> NormalSizeFromText(const QString& normPos, const QRect& current);

// The window's size that gives its picture panel videoSize, given the window's size now and
// the panel's: the frame, title bar and button strip around the panel stay as they are. A
// picture larger than the room that leaves within available (the screen's free area) is scaled
// down with its aspect kept.
QSize FittedVideoSize(const QSize& videoSize, const QSize& window, const QSize& panel, const QSize& available);

// window moved the least that puts it within available; its top left corner stays inside when
// it is larger.
QRect MovedWithin(const QRect& window, const QRect& available);
