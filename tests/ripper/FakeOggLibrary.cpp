// Stand-ins for the Ogg encoder library: one whose convert fails without writing anything,
// and, built without WITH_CONVERT, one that lacks convert.

#include "OggVorbis/OggVorbis.h"

#ifdef WITH_CONVERT
extern "C" __attribute__((visibility("default"))) int32_t convert(const char*, const char*, const char*, int32_t,
                                                                   int32_t, int32_t, OggProgressCallback progress)
{
    if (progress)
        progress(50);
    return OGG_INTERNAL_ERROR;
}
#else
extern "C" __attribute__((visibility("default"))) int32_t encode()
{
    return 0;
}
#endif
