/*
 * Builds the raw READ TOC answer that CdDevice.h lays out, one header and then one descriptor at a
 * time, turning logical blocks into minute, second and frame bytes.
 */
#include "platform/cdrom/CdDevice.h"

void PutTocHeader(CdRawToc& raw, int first, int last)
{
    // Counts the two bytes after the length field, plus one descriptor per track and one for the
    // lead-out. Tracks 1 to 10 give 2 + 8 × 11 = 90.
    const int length = 2 + 8 * (last - first + 2);
    raw[0] = quint8(length >> 8);
    raw[1] = quint8(length);
    raw[2] = quint8(first);
    raw[3] = quint8(last);
}

void PutTocDescriptor(CdRawToc& raw, int index, quint8 control, quint8 trackNumber, int lba)
{
    constexpr quint8 adrPosition = 0x10;
    const size_t at = size_t(CdTocDescriptorOffset(index));
    raw[at + 1] = adrPosition | control;
    raw[at + 2] = trackNumber;
    // An lba of 4650 gives minute 1, second 2, frame 0.
    raw[at + 5] = quint8(lba / (60 * CdFramesPerSecond));
    raw[at + 6] = quint8(lba / CdFramesPerSecond % 60);
    raw[at + 7] = quint8(lba % CdFramesPerSecond);
}
