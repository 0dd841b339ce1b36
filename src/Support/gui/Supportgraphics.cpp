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
    // The PNG writer takes its compression option as the zlib level.
    writer.setCompression(std::clamp(level, 0, 9));
    return writer.write(bitmap);
}
