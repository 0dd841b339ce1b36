#pragma once
// A failed conversion, carrying the result convert hands back.

#include "OggVorbis.h"

struct ConvertError {
    OggConvertResult result;
    int systemError = 0; // errno of a failed write, handed to the caller
};

// The Ogg file could not be created or written: why, as the system said it just now.
ConvertError OutputFailed();
