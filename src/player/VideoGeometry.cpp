/*
 * Computes, on plain rectangles and sizes, where the full-screen command panel stands, what size
 * stored NormPos text gives, what window size fits a video, and how far a window must move to stay
 * within the free screen area. Nothing here keeps state or touches a widget; the video window
 * places each size it works out with MovedWithin.
 */
#include "player/VideoGeometry.h"

#include <QStringList>
#include <algorithm>

std::optional<QPoint> CommandPanelPlace(const QPoint& cursor, const QRect& screen, const QSize& panel)
{
    // The band is measured on the screen itself, which need not start at 0,0.
    const int y = cursor.y() - screen.top();
    const int height = screen.height();
    // Example: a 1920 x 1080 screen at 0,0 and a 400 x 60 panel; y from 1021 to 1079 gives the
    // point 760,1020.
    if (!(height - panel.height() < y && y < height))
        return std::nullopt;
    return QPoint(screen.left() + (screen.width() - panel.width()) / 2, screen.top() + height - panel.height());
}

std::optional<QSize> NormalSizeFromText(const QString& normPos, const QRect& current)
{
    if (normPos.isEmpty())
        return std::nullopt;
    const QStringList items = normPos.split(QLatin1Char(','));
    const auto item = [&](int index, int fallback) {
        bool ok = false;
        const int value = items.value(index).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    const int left = item(0, current.left());
    const int top = item(1, current.top());
    // A missing right or bottom keeps the current width or height.
    const int right = item(2, current.left() + current.width());
    const int bottom = item(3, current.top() + current.height());
    return QSize(right - left, bottom - top);
}

QSize FittedVideoSize(const QSize& videoSize, const QSize& window, const QSize& panel, const QSize& available)
{
    // Measured rather than summed from the parts: frames and styles differ by platform.
    const QSize surround = window - panel;
    const QSize room = available - surround;
    QSize picture = videoSize;
    // Only a picture too large is scaled; a smaller one keeps its own size.
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio);
    return picture + surround;
}

QRect MovedWithin(const QRect& window, const QRect& available)
{
    // The title bar and its close button stay reachable.
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        // The lower bound wins last, so a window larger than the area keeps its start at the
        // area's start.
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return QRect(QPoint(within(window.left(), window.width(), available.left(), available.width()),
                        within(window.top(), window.height(), available.top(), available.height())),
                 window.size());
}
