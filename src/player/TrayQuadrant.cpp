/*
 * Halves the icon's width and height and gives the picture of the quadrant holding the point, or
 * the plain one outside the icon.
 */
#include "player/TrayQuadrant.h"

TTrayImage TrayQuadrantImage(const QRect& icon, const QPoint& point, bool playing)
{
    if (!icon.contains(point))
        return tiPlain;
    const bool left = point.x() - icon.left() < icon.width() / 2;
    const bool top = point.y() - icon.top() < icon.height() / 2;
    if (top)
        return left ? tiStop : (playing ? tiPause : tiPlay);
    return left ? tiPrevious : tiNext;
}
