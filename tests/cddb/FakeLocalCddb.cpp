// A stand-in for the local CDDB library whose entry needs 10,000 bytes: it writes the buffer
// sizes it was offered as the entry's lines. Built without WITH_FIND_MATCHES it lacks an export.

#include "LocalCDDB/LocalCDDB.h"

#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_offered;

} // namespace

FAKE_EXPORT int32_t SetVersion(const char*, int32_t)
{
    g_offered.clear();
    return 0;
}

FAKE_EXPORT int32_t WriteCDData(TLibCDInfo*, const char*, int32_t)
{
    return 0;
}

FAKE_EXPORT int32_t ReadCDData(TLibCDInfo*, const char*, const char*, int32_t)
{
    return -2;
}

FAKE_EXPORT int32_t ParseCDDBString(TLibCDInfo*, const char*)
{
    return -4;
}

FAKE_EXPORT int32_t CreateCDDBString(TLibCDInfo*, char* buffer, int32_t size)
{
    g_offered += (g_offered.empty() ? "" : "\n") + std::to_string(size);
    if (size < 10000)
        return -1;
    std::strcpy(buffer, g_offered.c_str());
    return 0;
}

#ifdef WITH_FIND_MATCHES
FAKE_EXPORT int32_t FindMatches(TLibCDInfo*, const char*, int32_t, char**)
{
    return -1;
}
#endif
