// Arbitrary bytes as a file for the ID3v1 reader of the information panel.
#include "mediainfo/ID3v1Tag.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        TID3v1Tag reader;
        reader.ReadFromStream(file, file.size());
    });
}
