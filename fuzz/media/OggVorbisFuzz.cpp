// Arbitrary bytes as a file for the Ogg Vorbis reader: pages, packets, comments, last granule.
#include "mediainfo/OggVorbis.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ReadAsFile(data, size, [](QBuffer& file) {
        TOggVorbis reader;
        reader.ReadFromStream(file);
    });
}
