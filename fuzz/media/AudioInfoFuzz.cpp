// Arbitrary bytes as a file for the MPEG analysis: frame search, Xing header, ID3v1 block, a leading ID3v2 tag.
#include "mediainfo/AudioInfo.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        TAudioInfo reader;
        reader.ReadFromStream(file, file.size());
    });
}
