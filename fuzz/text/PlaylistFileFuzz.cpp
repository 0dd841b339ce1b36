// A playlist file of any bytes, as .pvl or .m3u (the first byte chooses): the entries of one
// that reads, written back, must read back the same.
#include "player/PlaylistFile.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString suffix = data[0] % 2 ? QStringLiteral(".m3u") : QStringLiteral(".pvl");
    const std::optional<QStringList> entries
        = ReadPlaylistFile(WriteFuzzFile(FuzzBytes(data + 1, size - 1), QStringLiteral("list") + suffix));
    if (!entries)
        return 0;
    const QString copy = FuzzFolder().filePath(QStringLiteral("copy") + suffix);
    Require(WritePlaylistFile(copy, *entries));
    Require(ReadPlaylistFile(copy) == entries);
    return 0;
}
