#pragma once
// The tray icon's pictures, 16 x 16 each: 0 the plain icon, then the remote's faces drawn at
// the places TTrayImage names (3 stop, 4 play, 5 previous, 6 next, 7 pause); 1 and 2 repeat
// the plain icon.

#include <QImage>

QImage DrawTrayIconStrip(const QImage& plain);
