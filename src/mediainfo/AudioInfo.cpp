/*
 * TMpegFrameHdr turns four header bytes into version, bit rate, sample rate and frame length.
 * TAudioInfo::ReadFromStream steps over an ID3v2 tag at the start, scans for the first valid
 * header, and checks it against the header one frame length later. It then looks for a Xing header
 * and reads the ID3v1 block at the end. Every offset it keeps is counted from the stream position
 * at the start of the read.
 */
#include "mediainfo/AudioInfo.h"

#include "mediainfo/Id3v2.h"
#include "mediainfo/StreamBytes.h"
#include "vcl/core/Exception.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int HeaderSize = 4;
constexpr int SearchChunk = 128;
constexpr int XingSize = 12;
constexpr int Layer1 = 1;
constexpr int Layer2 = 2;
constexpr int Layer3 = 3;
constexpr int Mpeg1 = 1;
constexpr int Mono = 3;

// kbit/s by bit-rate index 1 to 14.
constexpr int Bitrates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1, I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1, II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1, III
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 and 2.5, I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 and 2.5, II and III
};

// Hz by sample-rate index 0 to 2, for MPEG-1, MPEG-2, MPEG-2.5.
constexpr int SampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

} // namespace

bool TMpegFrameHdr::Decode(const char* bytes, qint64 count)
{
    if (count < HeaderSize)
        return false;
    std::memcpy(Header.data(), bytes, HeaderSize);
    // Version bits 00, 01, 10, 11 mean MPEG-2.5, reserved, MPEG-2, MPEG-1.
    static constexpr int VersionByBits[4] = {3, 0, 2, 1};
    Version = VersionByBits[(Header[1] >> 3) & 0x03];
    Bitrate = ComputeBitrate();
    SampleRate = ComputeSampleRate();
    FrameLength = ComputeFrameLength();
    // 0xFF followed by a byte of at least 0xE0 gives the eleven set sync bits. A free-format bit
    // rate of 0 still passes, with a frame length of 0.
    Valid = Header[0] == 0xFF && Header[1] >= 0xE0 && Version != 0 && GetLayer() != 0 && Bitrate != -1
        && SampleRate != -1;
    return Valid;
}

qint64 TMpegFrameHdr::FindFrame(const char* buffer, qint64 count)
{
    for (qint64 i = 0; i + HeaderSize <= count; ++i) {
        // When every candidate fails, the fields keep the last failed decode with Valid false.
        if (quint8(buffer[i]) == 0xFF && quint8(buffer[i + 1]) >= 0xE0 && Decode(buffer + i, count - i))
            return i;
    }
    return -1;
}

int TMpegFrameHdr::GetLayer() const
{
    static constexpr int LayerByBits[4] = {0, Layer3, Layer2, Layer1};
    // Layer bits 01, 10, 11 mean Layer III, II, I.
    return LayerByBits[(Header[1] >> 1) & 0x03];
}

QString TMpegFrameHdr::GetLayerName() const
{
    static const char* const Names[4] = {"?!!", "I", "II", "III"};
    return QString::fromLatin1(Names[GetLayer()]);
}

int TMpegFrameHdr::GetBitRateBps() const { return Bitrate * 1000; }
bool TMpegFrameHdr::GetPadding() const { return (Header[2] & 0x02) != 0; }

int TMpegFrameHdr::GetPaddingSize() const
{
    if (!GetPadding())
        return 0;
    return GetLayer() == Layer1 ? 4 : 1;
}

int TMpegFrameHdr::GetChannelMode() const { return (Header[3] >> 6) & 0x03; }

int TMpegFrameHdr::GetSamplesPerFrame() const
{
    if (GetLayer() == Layer1)
        return 384;
    return GetLayer() == Layer3 && Version != Mpeg1 ? 576 : 1152;
}

int TMpegFrameHdr::ComputeBitrate() const
{
    const int layer = GetLayer();
    const int index = Header[2] >> 4;
    if (Version == 0 || layer == 0 || index == 15)
        return -1;
    if (index == 0)
        return 0;
    // Example: MPEG-1 Layer III, index 9 gives row 2, entry 8, so 128 kbit/s. MPEG-2 Layer III
    // with the same index gives row 4, so 80.
    const int row = Version == Mpeg1 ? layer - 1 : (layer == Layer1 ? 3 : 4);
    return Bitrates[row][index - 1];
}

int TMpegFrameHdr::ComputeSampleRate() const
{
    const int index = (Header[2] >> 2) & 0x03;
    if (Version == 0 || index == 3)
        return -1;
    return SampleRates[Version - 1][index];
}

int TMpegFrameHdr::ComputeFrameLength() const
{
    if (SampleRate <= 0 || Bitrate <= 0)
        return 0;
    const qint64 bps = GetBitRateBps();
    // A Layer I frame is counted in 4-byte slots, its padding being one slot.
    if (GetLayer() == Layer1)
        return int((12 * bps / SampleRate + (GetPadding() ? 1 : 0)) * 4);
    const int k = GetLayer() == Layer3 && Version != Mpeg1 ? 72 : 144;
    // Example: 128 kbit/s at 44100 Hz gives 128000 * 144 / 44100 = 417 after integer division, or
    // 418 with padding.
    return int(bps * k / SampleRate) + GetPaddingSize();
}

// The scan limit is kept.
void TAudioInfo::ResetData()
{
    m_header.Valid = false;
    m_firstFrame = -1;
    m_isVBR = false;
    m_id3v1 = TID3v1Tag();
    m_duration = 0;
    m_fileSize = -1;
    m_fileAge = QDateTime();
    m_fileAttr = 0;
}

void TAudioInfo::ReadFromFile(const QString& path)
{
    ResetData();
    if (path.trimmed().isEmpty())
        return;
    QFile file(path);
    struct stat facts {};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || fstat(file.handle(), &facts) != 0)
        throw EFOpenError(path);
    // Size, time and mode are set after the read, because its ResetData would clear them.
    ReadFromStream(file, facts.st_size);
    m_fileSize = facts.st_size;
    m_fileAge = QDateTime::fromMSecsSinceEpoch(qint64(facts.st_mtim.tv_sec) * 1000 + facts.st_mtim.tv_nsec / 1000000,
                                               Qt::UTC);
    // Keeps the permission bits together with setuid, setgid and sticky.
    m_fileAttr = int(facts.st_mode & 07777);
}

void TAudioInfo::ReadFromStream(QIODevice& stream, qint64 size)
{
    ResetData();
    const qint64 start = stream.pos();
    // Limits the range to what the stream has left after its position.
    size = qBound(qint64(0), size, stream.size() - start);
    // A tag at the start, cover art included, is no audio and must not hide the first frame.
    // A tag that runs past the end is no tag, as the tag reader holds: the search starts at 0.
    char tagHeader[Id3v2::HeaderSize];
    // Gives 0 when the bytes cannot be read or do not start with "ID3".
    const qint64 tagLength
        = StreamBytes::ReadAt(stream, start, tagHeader, Id3v2::HeaderSize) ? Id3v2::TagLength(tagHeader) : 0;
    FindFirstFrame(stream, start, tagLength <= size ? tagLength : 0, size);
    const bool frameFound = m_firstFrame >= 0;
    if (frameFound) {
        ConfirmByNextFrame(stream, start, size);
        ReadXingHeader(stream, start, size);
    } else {
        m_header.Valid = false;
    }
    // The tag at the end is read whether or not audio was found.
    if (stream.seek(start))
        m_id3v1.ReadFromStream(stream, size);
    // Without a frame, a candidate's bit rate would give a duration of nothing real.
    if (frameFound && !m_isVBR && m_header.Bitrate > 0) {
        // Example: 4,000,000 bytes, a first frame at 417 and a tag give 3,999,455 audio bytes.
        // That makes 31,995,640 bits / 128,000 = 249 whole seconds, so 249,000 ms; the division
        // drops fractions before the multiplication.
        const qint64 audio = qMax(qint64(0), size - m_firstFrame - (m_id3v1.TagPresent() ? Id3v1::BlockSize : 0));
        m_duration = audio * 8 / m_header.GetBitRateBps() * 1000;
    }
}

void TAudioInfo::FindFirstFrame(QIODevice& stream, qint64 start, qint64 audioStart, qint64 size)
{
    if (audioStart >= size || !stream.seek(start + audioStart))
        return;
    // Chunks overlap by a header's length, so a header across a chunk boundary is found.
    char buffer[SearchChunk];
    qint64 filled = 0;
    qint64 bufferOffset = audioStart;
    qint64 scanned = 0;
    while (true) {
        // Each read is capped by both the free buffer space and the bytes left in the range.
        const qint64 wanted = qMin(qint64(SearchChunk) - filled, size - (audioStart + scanned));
        const qint64 got = wanted > 0 ? stream.read(buffer + filled, wanted) : 0;
        if (got <= 0)
            return;
        filled += got;
        scanned += got;
        const qint64 hit = m_header.FindFrame(buffer, filled);
        if (hit >= 0) {
            // bufferOffset starts at audioStart, so the result counts from the stream's start
            // position and includes the tag.
            m_firstFrame = bufferOffset + hit;
            return;
        }
        // The limit is checked only after a whole chunk, so up to one chunk more than the limit
        // can be searched.
        if (scanned >= m_scanLimit || audioStart + scanned >= size || filled < HeaderSize)
            return;
        // The last 4 bytes are kept, so the next buffer starts 124 bytes after this one.
        std::memmove(buffer, buffer + filled - HeaderSize, HeaderSize);
        bufferOffset += filled - HeaderSize;
        filled = HeaderSize;
    }
}

void TAudioInfo::ConfirmByNextFrame(QIODevice& stream, qint64 start, qint64 size)
{
    const qint64 next = m_firstFrame + m_header.FrameLength;
    // With no room for a following header, the first header stays valid as found.
    if (!m_header.Valid || next + HeaderSize >= size)
        return;
    char bytes[HeaderSize];
    TMpegFrameHdr nextHeader;
    // The second header is decoded into its own object, so only Valid changes in m_header.
    m_header.Valid = StreamBytes::ReadAt(stream, start + next, bytes, HeaderSize)
        && nextHeader.Decode(bytes, HeaderSize);
}

int TAudioInfo::XingOffset() const
{
    const bool mono = m_header.GetChannelMode() == Mono;
    // The offset is the 4-byte header plus the Layer III side information: 32 or 17 bytes for
    // MPEG-1, 17 or 9 otherwise.
    if (m_header.Version == Mpeg1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

void TAudioInfo::ReadXingHeader(QIODevice& stream, qint64 start, qint64 size)
{
    const qint64 offset = m_firstFrame + XingOffset();
    char xing[XingSize];
    if (!m_header.Valid || offset + XingSize >= size || !StreamBytes::ReadAt(stream, start + offset, xing, XingSize)
        || std::memcmp(xing, "Xing", 4) != 0)
        return;
    m_isVBR = true;
    // Bytes 4 to 7 hold the flags; bit 0 of the last flag byte says the frame count follows at
    // bytes 8 to 11.
    const bool framesPresent = (xing[7] & 0x01) != 0;
    const quint32 frames = framesPresent ? qFromBigEndian<quint32>(xing + 8) : 0;
    if (m_header.SampleRate <= 0)
        return;
    // Whole seconds, rounded half to even.
    const double seconds = double(m_header.GetSamplesPerFrame()) / m_header.SampleRate * frames;
    // Example: 10,000 frames of 1152 samples at 44100 Hz make 261.2 s, so 261,000 ms. Without a
    // frame count the duration stays 0, and the constant-rate estimate is skipped because IsVBR is
    // set.
    m_duration = qint64(std::nearbyint(seconds)) * 1000;
}
