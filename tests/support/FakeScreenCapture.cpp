/*
 * Builds a 64 by 40 desktop: a solid background, two filled rectangles and a corner-to-corner
 * diagonal.
 */
#include "support/FakeScreenCapture.h"

#include <QPainter>

FakeScreenCapture::FakeScreenCapture() : desktop(64, 40, QImage::Format_RGB32)
{
    desktop.fill(QColor(30, 60, 90));
    QPainter painter(&desktop);
    painter.fillRect(5, 5, 20, 10, QColor(250, 200, 10));
    painter.fillRect(30, 20, 30, 15, QColor(10, 180, 70));
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, 39, 63, 0);
}
