#include "cdengine/Aspicd.h"

namespace {

constexpr int kHeaderSize = 4;
constexpr int kDescriptorSize = 8;
constexpr quint8 kDataTrackBit = 0x04;

TTocEntry EntryFrom(const WCDTOC& raw, int descriptor, bool keepAudioFlag)
{
    const int at = kHeaderSize + descriptor * kDescriptorSize;
    TTocEntry entry;
    entry.Minute = raw[at + 5];
    entry.Second = raw[at + 6];
    entry.Frame = raw[at + 7];
    const quint8 control = raw[at + 1] & 0x0F;
    entry.IsAudio = keepAudioFlag && !(control & kDataTrackBit) ? -1 : 0;
    return entry;
}

} // namespace

bool ConvertTOC(const WCDTOC& raw, TCdToc& toc)
{
    const int first = raw[2];
    const int last = raw[3];
    if (first < 1 || last < first || last > 99)
        return false;
    const int count = last - first + 1;
    toc.NumTracks = quint8(count);
    for (int i = 0; i < count; ++i)
        toc.Tracks[size_t(i)] = EntryFrom(raw, i, true);
    toc.LeadOut = EntryFrom(raw, count, false);
    return true;
}
