#pragma once
// Disc ids, query commands and whole lookups of the same TOC by libdiscid and libcddb, to judge
// ours.

#include "cddb/CddbTestKit.h"

#include <QString>
#include <optional>

class CddbTestServer;

// libdiscid's freedb id; nothing when libdiscid refuses the TOC (over 90 minutes).
std::optional<QString> LibDiscIdFreedbId(const FrameToc& disc);
QString LibCddbDiscId(const FrameToc& disc);
// The "cddb query" command libcddb sends for the TOC, as the server received it.
QString LibCddbQueryCommand(const FrameToc& disc, CddbTestServer& server);

// The disc libcddb reads for the TOC over the line protocol from the server, storing it in its
// cache when cacheDir is given; nothing when the lookup fails.
std::optional<TCDInfo> LibCddbLineLookup(const FrameToc& disc, CddbTestServer& server, const QString& cacheDir = {});
// The disc libcddb reads from its cache alone.
std::optional<TCDInfo> LibCddbCacheRead(const FrameToc& disc, const QString& category, const QString& cacheDir);
// Expects our disc to hold what libcddb read: the same texts, which libcddb keeps escaped.
void ExpectSameDisc(const TCDInfo& ours, const TCDInfo& libcddb);
