/*
 * Draws a strip of eight 16-pixel tray images side by side. Slots below tiStop repeat the plain
 * image. Each slot from tiStop on draws the remote face: four quarters, with the one for that
 * image lit and its symbol on it.
 */
#include "player/TrayIcons.h"

#include "player/TrayQuadrant.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 16;
constexpr int kCount = 8;

// The four quarters, the one of face lit, with its symbol.
void DrawRemote(QPainter& painter, TTrayImage face)
{
    const QRect quarters[] = {{0, 0, 8, 8}, {8, 0, 8, 8}, {0, 8, 8, 8}, {8, 8, 8, 8}};
    // Stop lights the top-left quarter, play and pause the top-right, previous the bottom-left,
    // and any other face the bottom-right.
    const int lit = face == tiStop ? 0 : face == tiPlay || face == tiPause ? 1 : face == tiPrevious ? 2 : 3;
    for (int i = 0; i < 4; ++i)
        painter.fillRect(quarters[i], i == lit ? QColor(250, 200, 40) : QColor(40, 90, 160));
    painter.setBrush(Qt::black);
    const QRect at = quarters[lit].adjusted(1, 1, -1, -1);
    QPainterPath symbol;
    switch (face) {
    case tiStop: symbol.addRect(at.adjusted(1, 1, 0, 0)); break;
    case tiPlay: symbol.addPolygon(QPolygonF({at.topLeft(), QPointF(at.right() + 1, at.center().y() + 0.5), at.bottomLeft() + QPoint(0, 1)})); break;
    case tiPause:
        symbol.addRect(QRect(at.left(), at.top(), 2, at.height()));
        symbol.addRect(QRect(at.right() - 1, at.top(), 2, at.height()));
        break;
    case tiPrevious: symbol.addPolygon(QPolygonF({at.topRight() + QPoint(1, 0), QPointF(at.left(), at.center().y() + 0.5), at.bottomRight() + QPoint(1, 1)})); break;
    // Any other face reuses the play triangle, drawn in its own quarter.
    default: symbol.addPolygon(QPolygonF({at.topLeft(), QPointF(at.right() + 1, at.center().y() + 0.5), at.bottomLeft() + QPoint(0, 1)})); break;
    }
    painter.drawPath(symbol);
}

} // namespace

QImage DrawTrayIconStrip(const QImage& plain)
{
    QImage strip(kSize * kCount, kSize, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kCount; ++i) {
        painter.save();
        painter.translate(i * kSize, 0);
        // The loop index is the image value, so slot i of the strip shows image i.
        if (i >= tiStop)
            DrawRemote(painter, static_cast<TTrayImage>(i));
        else
            painter.drawImage(QRect(0, 0, kSize, kSize), plain);
        painter.restore();
    }
    return strip;
}
