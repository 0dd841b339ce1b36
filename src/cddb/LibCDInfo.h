#pragma once
// The disc record of the local CDDB library and its conversions to and from TCDInfo, used on
// both sides of the library's interface. Texts are UTF-8, cut to fit their buffers at a
// character boundary. Pure functions and a value that owns its buffers; any thread.

#include "LocalCDDB/LocalCDDB.h"
#include "cddb/CddbTypes.h"

#include <array>

// Copies the texts into the buffers the record points to (a null pointer is skipped), the
// revision and the TOC.
void CopyInfoToLib(const TCDInfo& info, TLibCDInfo& record);
TCDInfo CopyInfoFromLib(const TLibCDInfo& record);
// True when every text pointer of the record is set.
bool HasAllTexts(const TLibCDInfo& record);
// The text as UTF-8 in a buffer of size bytes, zero-terminated, cut at a character boundary.
void CopyText(const QString& text, char* buffer, size_t size);

// One record with its 207 text buffers.
class LibCDInfoRecord {
public:
    LibCDInfoRecord();
    LibCDInfoRecord(const LibCDInfoRecord&) = delete;
    LibCDInfoRecord& operator=(const LibCDInfoRecord&) = delete;

    TLibCDInfo* get() { return &m_record; }
    // Zeroes every buffer and the revision; the TOC stays.
    void Reset();

private:
    static constexpr size_t TextCount = 6 + 2 * LIBCDINFO_TRACKS + 1;
    std::array<std::array<char, LIBCDINFO_TEXT_SIZE>, TextCount> m_buffers{};
    TLibCDInfo m_record{};
};
