#pragma once
// The tray icon as a four-button remote: which picture (and so which command) lies under a
// point of the icon. Top left stop, top right play (pause while playing), bottom left
// previous, bottom right next.

#include <QPoint>
#include <QRect>

// Pictures of the icon list.
enum TTrayImage { tiPlain = 0, tiStop = 3, tiPlay = 4, tiPrevious = 5, tiNext = 6, tiPause = 7 };

// The picture for point inside icon; tiPlain when the point lies outside it.
TTrayImage TrayQuadrantImage(const QRect& icon, const QPoint& point, bool playing);
