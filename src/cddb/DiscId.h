#pragma once
// The freedb disc identifier and the "cddb query" command text of a table of contents.
// Pure functions; any thread.

#include "cdengine/Aspicd.h"

#include <QString>
#include <QtGlobal>

// Start of an entry in frames (75 a second) from the start of the disc, lead-in included.
qint64 FrameOffset(const TTocEntry& entry);
// Start of an entry in whole seconds; frames are ignored.
int EntrySeconds(const TTocEntry& entry);

quint32 CddbDiscId(const TCdToc& toc);
// The identifier as 8 lower-case hexadecimal digits.
QString CddbDiscIdText(const TCdToc& toc);
// "cddb query <id> <tracks> <offset>... <disc seconds>"
QString CddbQueryText(const TCdToc& toc);
