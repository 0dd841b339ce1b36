// Arbitrary bytes as a file for the reading side of the ID3v1 tag component.
#include "cdengine/mp3Tag.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        Tmp3Tag reader;
        reader.ReadFromStream(file, file.size());
    });
}
