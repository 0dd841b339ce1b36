#pragma once
// Hands a fuzzer's bytes to a media reader as the contents of a file, without copying them.

#include <QBuffer>
#include <cstddef>
#include <cstdint>

template <typename Read> int ReadAsFile(const uint8_t* data, size_t size, Read read)
{
    QBuffer file;
    file.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    file.open(QIODevice::ReadOnly);
    read(file);
    return 0;
}
