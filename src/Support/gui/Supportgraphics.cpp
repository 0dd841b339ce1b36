#include "Support/gui/Supportgraphics.h"

#include <QImage>
#include <QImageWriter>
#include <algorithm>

bool ConvertBmpToPng(const QString& bmpPath, const QString& pngPath)
{
    return ConvertBmpToPngLevel(bmpPath, pngPath, 100);
}

bool ConvertBmpToPngLevel(const QString& bmpPath, const QString& pngPath, int level)
{
    const QImage bitmap(bmpPath, "BMP");
    if (bitmap.isNull())
        return false;
    QImageWriter writer(pngPath, "png");
    // Qt's PNG writer takes a percentage and scales it by 9/91 into zlib's levels: ask for the
    // smallest percentage that gives the level.
    const int zlibLevel = std::clamp(level, 0, 9);
    writer.setCompression((zlibLevel * 91 + 8) / 9);
    return writer.write(bitmap);
}
