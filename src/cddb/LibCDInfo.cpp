/*
 * Converts between TCDInfo and the local library's TLibCDInfo record, whose texts are char
 * buffers. ForEachText visits the texts of either type in the same order with the same indices.
 * The copy functions first collect one side's texts into an index-ordered array and then hand them
 * out to the other side. LibCDInfoRecord points each record text at a buffer of its own.
 */
#include "cddb/LibCDInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// The texts of a disc or of a record (their fields have the same names), in field order.
template <class Record, class Visit>
void ForEachText(Record& record, Visit visit)
{
    // The indices must match across both types. The copy functions pair fields only by index, and
    // 207 slots must cover 6 + 2 * LIBCDINFO_TRACKS + 1.
    visit(record.DiscId, 0);
    visit(record.Artist, 1);
    visit(record.Title, 2);
    visit(record.Year, 3);
    visit(record.Genre, 4);
    visit(record.ExtD, 5);
    for (int i = 0; i < LIBCDINFO_TRACKS; ++i) {
        visit(record.TTitle[i], 6 + i);
        visit(record.ExtT[i], 6 + LIBCDINFO_TRACKS + i);
    }
    visit(record.Category, 6 + 2 * LIBCDINFO_TRACKS);
}

TLibTocEntry ToLib(const TTocEntry& entry)
{
    return {entry.Minute, entry.Second, entry.Frame, entry.Reserved, entry.IsAudio};
}

TTocEntry FromLib(const TLibTocEntry& entry)
{
    TTocEntry result;
    result.Minute = entry.Minute;
    result.Second = entry.Second;
    result.Frame = entry.Frame;
    result.Reserved = entry.Reserved;
    result.IsAudio = entry.IsAudio;
    return result;
}

} // namespace

void CopyText(const QString& text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    // The last byte of the buffer is kept for the terminator.
    size_t length = std::min(size_t(utf8.size()), size - 1);
    // Never half a character: back up over continuation bytes to the start of the cut one.
    if (length < size_t(utf8.size())) {
        // Example: "é" is the two bytes C3 A9. With a size of 2 the length starts at 1, and byte 1
        // (A9) is a continuation byte, so the length falls to 0 and the buffer holds "".
        while (length > 0 && (static_cast<unsigned char>(utf8[qsizetype(length)]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, utf8.constData(), length);
    buffer[length] = '\0';
}

void CopyInfoToLib(const TCDInfo& info, TLibCDInfo& record)
{
    std::array<const QString*, 207> texts{};
    // The source pointers are collected first, because the second pass walks the record and needs
    // each text by its index.
    ForEachText(info, [&](const QString& field, int index) { texts[size_t(index)] = &field; });
    ForEachText(record, [&](char* buffer, int index) { CopyText(*texts[size_t(index)], buffer, LIBCDINFO_TEXT_SIZE); });
    record.Revision = info.Revision;
    record.TOC.NumTracks = info.TOC.NumTracks;
    record.TOC.LeadOut = ToLib(info.TOC.LeadOut);
    for (int i = 0; i < LIBCDINFO_TRACKS; ++i)
        record.TOC.Tracks[i] = ToLib(info.TOC.Tracks[size_t(i)]);
}

TCDInfo CopyInfoFromLib(const TLibCDInfo& record)
{
    std::array<QString, 207> texts;
    ForEachText(record, [&](const char* buffer, int index) {
        if (buffer)
            texts[size_t(index)] = QString::fromUtf8(buffer, qstrnlen(buffer, LIBCDINFO_TEXT_SIZE));
    });
    TCDInfo info;
    ForEachText(info, [&](QString& field, int index) { field = texts[size_t(index)]; });
    info.Revision = record.Revision;
    info.TOC.NumTracks = record.TOC.NumTracks;
    info.TOC.LeadOut = FromLib(record.TOC.LeadOut);
    for (int i = 0; i < LIBCDINFO_TRACKS; ++i)
        info.TOC.Tracks[size_t(i)] = FromLib(record.TOC.Tracks[i]);
    return info;
}

bool HasAllTexts(const TLibCDInfo& record)
{
    bool all = true;
    ForEachText(record, [&](const char* buffer, int) { all = all && buffer; });
    return all;
}

LibCDInfoRecord::LibCDInfoRecord()
{
    size_t next = 0;
    // Each text pointer of the record gets its own buffer, in visiting order. Copying is deleted
    // because those pointers aim into this object.
    ForEachText(m_record, [&](char*& buffer, int) { buffer = m_buffers[next++].data(); });
}

void LibCDInfoRecord::Reset()
{
    // Only the texts and the revision are cleared. The buffer pointers stay valid.
    for (auto& buffer : m_buffers)
        buffer.fill('\0');
    m_record.Revision = 0;
}
