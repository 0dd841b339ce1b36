#pragma once
// A failed conversion, carrying the result convert hands back.

#include "OggVorbis.h"

struct ConvertError {
    OggConvertResult result;
};
