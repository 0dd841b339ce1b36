// Arbitrary bytes as a file for the ID3v2 tag reader.
#include "mediainfo/Id3v2.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        TID3v2 reader;
        reader.ReadFromStream(file);
    });
}
