// A line on the single-instance channel: a message it accepts names a known message and an
// absolute path that holds no line break and no NUL.
#include "player/InstanceChannel.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TInstanceMessage message;
    if (!ParseInstanceLine(FuzzBytes(data, size), message) || message.Name.isEmpty())
        return 0;
    Require(message.Name == kOpenPlaylistMessage || message.Name == kAddTrackMessage
            || message.Name == kEnqueueTrackMessage);
    Require(message.Path.startsWith(u'/'));
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\0')})
        Require(!message.Path.contains(c));
    return 0;
}
