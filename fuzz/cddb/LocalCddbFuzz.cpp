// The local CDDB library on an entry file of any bytes: read from its database folder, parsed
// as an entry text, written back as an entry and found among the stored discs.
#include "LocalCDDB/LocalCDDB.h"
#include "cddb/LibCDInfo.h"

#include "FuzzFile.h"

#include <array>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    WriteFuzzFile(bytes, QStringLiteral("db/rock/0c01a302"));
    const QByteArray folder = QFile::encodeName(FuzzFolder().filePath(QStringLiteral("db")));
    LibCDInfoRecord record;
    ReadCDData(record.get(), folder.constData(), "0c01a302", 0);
    record.Reset();
    ParseCDDBString(record.get(), bytes.constData()); // the bytes up to their first NUL
    std::array<char, 16384> entry{};
    if (CreateCDDBString(record.get(), entry.data(), int32_t(entry.size())) == 0)
        Require(std::memchr(entry.data(), 0, entry.size()) != nullptr);
    std::strcpy(record.get()->DiscId, "0c01a302");
    std::array<std::array<char, LIBCDINFO_MATCH_SIZE>, LIBCDINFO_MATCHES> buffers{};
    char* matches[LIBCDINFO_MATCHES];
    for (size_t i = 0; i < buffers.size(); ++i)
        matches[i] = buffers[i].data();
    Require(FindMatches(record.get(), folder.constData(), 0, matches) == 0);
    Require(QByteArray(matches[0]) == "rock 0c01a302");
    return 0;
}
