#pragma once
// Picture conversions of the framework. GUI thread only.

#include <QString>

// Writes the BMP file as a PNG file with the strongest compression; false, raising nothing,
// when the BMP cannot be read or the PNG cannot be written.
bool ConvertBmpToPng(const QString& bmpPath, const QString& pngPath);
// The same with the zlib level given, held to 0..9; an existing PNG file is replaced.
bool ConvertBmpToPngLevel(const QString& bmpPath, const QString& pngPath, int level);
