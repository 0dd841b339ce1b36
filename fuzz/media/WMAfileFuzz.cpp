// Arbitrary bytes as a file for the WMA header reader.
#include "mediainfo/WMAfile.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        TWMAfile reader;
        reader.ReadFromStream(file);
    });
}
