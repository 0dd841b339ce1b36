/*
 * Builds media bytes by hand. Le writes an integer little-endian, and Object frames a body as a
 * GUID, a 64-bit total size and the body. The object builders (file properties, stream properties,
 * content description, extended content) each return one framed object. MakeAsfFile joins them
 * under a header object and appends zero filler. SilentLayer1Frames repeats one fixed 32-byte
 * frame.
 */
#include "support/MediaFixtures.h"

#include <QtEndian>

namespace {

template <typename T> QByteArray Le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

QByteArray Guid(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray Object(const QByteArray& guid, const QByteArray& body)
{
    // The 24 bytes are the 16-byte GUID plus the 8-byte size, and the size counts the whole
    // object: an 80-byte body gives 104.
    return guid + Le<quint64>(quint64(24 + body.size())) + body;
}

QByteArray FileProperties(quint32 maxBitrate)
{
    // File id, file size, creation date, packets, play and send duration, preroll, flags,
    // packet sizes, then the maximum bit rate at offset 100.
    return Object(Guid("A1DCAB8C47A9CF118EE400C00C205365"), QByteArray(76, '\0') + Le<quint32>(maxBitrate));
}

QByteArray StreamProperties(const AsfHeaderSpec& spec)
{
    // Writes 2 × channels as the block align, 16 bits per sample and an extra size of 0. The block
    // is 2+2+4+4+2+2+2 = 18 bytes, and that length is written into the body below.
    const QByteArray waveFormat = Le<quint16>(0x161) + Le<quint16>(spec.channels) + Le<quint32>(spec.sampleRate)
        + Le<quint32>(spec.byteRate) + Le<quint16>(2 * spec.channels) + Le<quint16>(16) + Le<quint16>(0);
    const QByteArray audioMedia = Guid("409E69F84D5BCF11A8FD00805F5C442B");
    const QByteArray noErrorCorrection = Guid("0057FB20555BCF11A8FD00805F5C442B");
    const QByteArray body = audioMedia + noErrorCorrection + QByteArray(8, '\0') + Le<quint32>(waveFormat.size())
        + Le<quint32>(0) + Le<quint16>(1) + QByteArray(4, '\0') + waveFormat;
    return Object(Guid("9107DCB7B7A9CF118EE600C00C205365"), body);
}

QByteArray ContentDescription(const AsfHeaderSpec& spec)
{
    // Keeps five strings in a fixed order; the third and fifth are always empty. An empty field
    // gets length 0, with no lone terminator. All five lengths come first, then the texts.
    const QByteArray strings[5] = {spec.title.isEmpty() ? QByteArray() : AsfString(spec.title),
                                   spec.author.isEmpty() ? QByteArray() : AsfString(spec.author), QByteArray(),
                                   spec.description.isEmpty() ? QByteArray() : AsfString(spec.description),
                                   QByteArray()};
    QByteArray lengths;
    QByteArray texts;
    for (const QByteArray& string : strings) {
        lengths += Le<quint16>(quint16(string.size()));
        texts += string;
    }
    return Object(Guid("3326B2758E66CF11A6D900AA0062CE6C"), lengths + texts);
}

QByteArray ExtendedContent(const QList<AsfDescriptor>& descriptors)
{
    // The count and each length are cut to 16 bits.
    QByteArray body = Le<quint16>(quint16(descriptors.size()));
    for (const AsfDescriptor& descriptor : descriptors) {
        const QByteArray name = AsfString(descriptor.name);
        body += Le<quint16>(quint16(name.size())) + name + Le<quint16>(descriptor.type)
            + Le<quint16>(quint16(descriptor.value.size())) + descriptor.value;
    }
    return Object(Guid("40A4D0D207E3D21197F000A0C95EA850"), body);
}

} // namespace

QByteArray SilentLayer1Frames(int count)
{
    // MPEG-1 Layer I without CRC, bit-rate index 1, 44100 Hz, no padding, mono; all
    // allocations zero, so every sample is silent.
    const QByteArray frame = QByteArray("\xFF\xFF\x10\xC0", 4) + QByteArray(28, '\0');
    return frame.repeated(count);
}

QByteArray AsfString(const QString& text)
{
    QByteArray bytes;
    // Writes each UTF-16 unit little-endian and adds a zero unit, so "ab" gives 6 bytes.
    for (const QChar character : text + QChar(0))
        bytes += Le<quint16>(character.unicode());
    return bytes;
}

QByteArray AsfDword(quint32 value) { return Le<quint32>(value); }

QByteArray MakeAsfFile(const AsfHeaderSpec& spec, int fillerBytes)
{
    QList<QByteArray> objects = {FileProperties(spec.maxBitrate)};
    // The object is 24 bytes long but its size field is 0. It goes after the file properties and
    // before the stream properties.
    if (spec.zeroSizeObject)
        objects += Guid("11111111111111111111111111111111") + QByteArray(8, '\0');
    objects += {StreamProperties(spec), ContentDescription(spec), ExtendedContent(spec.descriptors)};
    QByteArray body;
    for (const QByteArray& object : objects)
        body += object;
    // 30 is the GUID (16), the size (8), the object count (4) and 2 more bytes. The count includes
    // the zero-size object when it is present, and the filler is outside the header's size.
    const QByteArray header = Guid("3026B2758E66CF11A6D900AA0062CE6C") + Le<quint64>(quint64(30 + body.size()))
        + Le<quint32>(quint32(objects.size())) + QByteArray("\x01\x02", 2) + body;
    return header + QByteArray(fillerBytes, '\0');
}
