#pragma once
// Disc ids and query commands of the same TOC computed by libdiscid and libcddb, to judge ours.

#include "cddb/CddbTestKit.h"

#include <QString>
#include <optional>

class CddbTestServer;

// libdiscid's freedb id; nothing when libdiscid refuses the TOC (over 90 minutes).
std::optional<QString> LibDiscIdFreedbId(const FrameToc& disc);
QString LibCddbDiscId(const FrameToc& disc);
// The "cddb query" command libcddb sends for the TOC, as the server received it.
QString LibCddbQueryCommand(const FrameToc& disc, CddbTestServer& server);
