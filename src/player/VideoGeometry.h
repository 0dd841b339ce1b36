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

// The window's size around a picture of videoSize: the frame's border, the title bar, the
// button strip and 7 pixels of edges.
QSize FittedVideoSize(const QSize& videoSize, int borderWidth, int titleHeight, int buttonsHeight);
