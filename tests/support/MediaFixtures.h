#pragma once
// Media files that the encoders cannot make: silent MPEG Layer I frames and ASF headers with
// chosen values and faults.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// count silent MPEG-1 Layer I frames, mono, 32 kbit/s, 44100 Hz (32 bytes each).
QByteArray SilentLayer1Frames(int count);

struct AsfDescriptor {
    QString name;
    quint16 type = 0; // 0 string, 3 DWORD
    QByteArray value; // as stored: UTF-16LE with its zero for strings
};

struct AsfHeaderSpec {
    quint32 maxBitrate = 128000;
    quint16 channels = 2;
    quint32 sampleRate = 44100;
    quint32 byteRate = 16000;
    QString title;
    QString author;
    QString description;
    QList<AsfDescriptor> descriptors;
    // An unknown object whose size field is 0, placed before the stream properties.
    bool zeroSizeObject = false;
};

// A string value as ASF stores it.
QByteArray AsfString(const QString& text);
// A DWORD value as ASF stores it.
QByteArray AsfDword(quint32 value);
// The header object of an ASF file, followed by filler standing for the data object.
QByteArray MakeAsfFile(const AsfHeaderSpec& spec, int fillerBytes = 1000);
