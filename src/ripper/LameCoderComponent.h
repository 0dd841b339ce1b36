#pragma once
// The MP3 encoder component for the window's units. Its header names its event type
// TNotifyEvent, as the component layer does for another type, so it is read here under
// another name and both can be used in one unit.

#define TNotifyEvent TLameNotifyEvent
#include "cdengine/LameCoder.h"
#undef TNotifyEvent
