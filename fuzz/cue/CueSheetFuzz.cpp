// Our cue sheet reader on any bytes: the parser must end with a record or an error, and the
// disc it lays out must hold together, whatever the sizes of its files.

#include "platform/cdrom/CdDevice.h"
#include "platform/cdrom/CueSheet.h"
#include "vcl/core/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The extents follow each other from sector 0 to the lead-out; every track starts in a
// file's extent, after the track before it and before the lead-out.
void CheckDisc(const CueSheet& sheet, const CueDisc& disc)
{
    if (!disc.Ok())
        return;
    int next = 0;
    for (const CueExtent& extent : disc.extents) {
        Require(extent.discSector == next && extent.sectors > 0);
        Require(extent.file < int(sheet.files.size()) && extent.fileSector >= 0);
        next += extent.sectors;
    }
    Require(next == disc.leadOut);
    Require(disc.trackStarts.size() == sheet.tracks.size() && disc.dataTracks.size() == sheet.tracks.size());
    int previous = -1;
    for (const int start : disc.trackStarts) {
        Require(start > previous && start < disc.leadOut);
        previous = start;
    }
}

// File sizes from the input itself: empty, odd, whole sectors, far too large.
std::vector<qint64> FileSizes(size_t count, const uint8_t* data, size_t size, int variant)
{
    std::vector<qint64> sizes;
    for (size_t i = 0; i < count; ++i) {
        const qint64 seed = size > 0 ? data[(i * 7 + size_t(variant)) % size] : 0;
        switch (variant) {
        case 0: sizes.push_back(0); break;
        case 1: sizes.push_back(seed * 1000 * CdSectorBytes + seed); break;
        default: sizes.push_back(seed << (8 * (i % 8))); break;
        }
    }
    return sizes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CueSheet sheet = ParseCueSheet(TextCodec::Decode(bytes));
    Require(!sheet.Ok() || !sheet.tracks.empty());
    if (!sheet.Ok())
        return 0;
    for (int variant = 0; variant < 3; ++variant)
        CheckDisc(sheet, LayOutCueDisc(sheet, FileSizes(sheet.files.size(), data, size, variant)));
    return 0;
}
