/*
 * Runs the same TOC through libdiscid and libcddb to get reference answers for our disc id, query
 * command and lookup. Each libcddb call starts from LibCddbDisc, which rebuilds the disc from a
 * FrameToc, and from Connection, which sets the client details and the cache. Calls that talk to
 * CddbTestServer run libcddb on their own thread while this thread's event loop, inside WaitFor,
 * serves the server, and then join that thread. InfoOf copies what libcddb read into a TCDInfo for
 * ExpectSameDisc.
 */
#include "cddb/DiscIdOracle.h"

#include "cddb/XmcdEntry.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"

#include <QFile>
#include <QTest>
#include <atomic>
#include <cddb/cddb.h>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using DiscPtr = std::unique_ptr<cddb_disc_t, decltype(&cddb_disc_destroy)>;
using ConnPtr = std::unique_ptr<cddb_conn_t, decltype(&cddb_destroy)>;

DiscPtr LibCddbDisc(const FrameToc& disc)
{
    DiscPtr result(cddb_disc_new(), &cddb_disc_destroy);
    // libcddb takes the length in whole seconds, so 31580 frames become 421; the lead-in is not
    // subtracted.
    cddb_disc_set_length(result.get(), disc.leadOut / 75);
    for (const int offset : disc.offsets) {
        cddb_track_t* track = cddb_track_new();
        cddb_track_set_frame_offset(track, offset);
        cddb_disc_add_track(result.get(), track);
    }
    // The id is computed from the offsets and length set above, so this must come after the tracks
    // are added.
    cddb_disc_calc_discid(result.get());
    return result;
}

QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

TCDInfo InfoOf(cddb_disc_t* disc)
{
    TCDInfo info;
    // Gives eight lower-case hex digits with leading zeros, the form that is compared against
    // ours.
    info.DiscId = QStringLiteral("%1").arg(cddb_disc_get_discid(disc), 8, 16, QLatin1Char('0'));
    info.Category = Utf8(cddb_disc_get_category_str(disc));
    info.Artist = Utf8(cddb_disc_get_artist(disc));
    info.Title = Utf8(cddb_disc_get_title(disc));
    // A year of 0 becomes empty text.
    info.Year = cddb_disc_get_year(disc) ? QString::number(cddb_disc_get_year(disc)) : QString();
    info.Genre = Utf8(cddb_disc_get_genre(disc));
    info.ExtD = Utf8(cddb_disc_get_ext_data(disc));
    info.Revision = int(cddb_disc_get_revision(disc));
    for (int i = 0; i < cddb_disc_get_track_count(disc); ++i) {
        cddb_track_t* track = cddb_disc_get_track(disc, i);
        info.TTitle[size_t(i)] = Utf8(cddb_track_get_title(track));
        info.ExtT[size_t(i)] = Utf8(cddb_track_get_ext_data(track));
    }
    return info;
}

ConnPtr Connection(const QString& cacheDir)
{
    ConnPtr connection(cddb_new(), &cddb_destroy);
    // Texts then arrive as UTF-8, which Utf8 decodes.
    cddb_set_charset(connection.get(), "UTF-8");
    cddb_set_email_address(connection.get(), "oracle@example.org");
    cddb_set_client(connection.get(), "Oracle", "1.0");
    cddb_set_timeout(connection.get(), 10);
    if (cacheDir.isEmpty()) {
        cddb_cache_disable(connection.get());
    } else {
        cddb_cache_enable(connection.get());
        cddb_cache_set_dir(connection.get(), QFile::encodeName(cacheDir).constData());
    }
    return connection;
}

} // namespace

std::optional<QString> LibDiscIdFreedbId(const FrameToc& disc)
{
    std::unique_ptr<DiscId, decltype(&discid_free)> id(discid_new(), &discid_free);
    // libdiscid wants the lead-out in slot 0 and track n in slot n, so 100 slots hold up to 99
    // tracks; the 1 passed to discid_put is the first track's number.
    int offsets[100] = {};
    offsets[0] = disc.leadOut;
    for (size_t i = 0; i < disc.offsets.size(); ++i)
        offsets[i + 1] = disc.offsets[i];
    if (!discid_put(id.get(), 1, int(disc.offsets.size()), offsets))
        return std::nullopt;
    return QString::fromLatin1(discid_get_freedb_id(id.get()));
}

QString LibCddbDiscId(const FrameToc& disc)
{
    return QStringLiteral("%1").arg(cddb_disc_get_discid(LibCddbDisc(disc).get()), 8, 16, QLatin1Char('0'));
}

QString LibCddbQueryCommand(const FrameToc& disc, CddbTestServer& server)
{
    DiscPtr query = LibCddbDisc(disc);
    ConnPtr connection(cddb_new(), &cddb_destroy);
    cddb_cache_disable(connection.get());
    cddb_http_enable(connection.get());
    cddb_set_server_name(connection.get(), "127.0.0.1");
    cddb_set_server_port(connection.get(), server.port());
    cddb_set_http_path_query(connection.get(), "/~cddb/cddb.cgi");
    cddb_set_email_address(connection.get(), "oracle@example.org");
    cddb_set_timeout(connection.get(), 10);
    // libcddb blocks, so it runs aside while this thread's event loop serves it.
    std::atomic<bool> finished = false;
    std::thread client([&] {
        cddb_query(connection.get(), query.get());
        finished = true;
    });
    // If WaitFor gives up, join still waits for libcddb, which the 10-second timeout set above
    // bounds; an empty text then marks that no answer came.
    const bool answered = WaitFor([&] { return finished.load(); });
    client.join();
    return answered ? server.lastCommand() : QString();
}

std::optional<TCDInfo> LibCddbLineLookup(const FrameToc& disc, CddbTestServer& server, const QString& cacheDir)
{
    DiscPtr lookup = LibCddbDisc(disc);
    ConnPtr connection = Connection(cacheDir);
    cddb_http_disable(connection.get());
    cddb_set_server_name(connection.get(), "127.0.0.1");
    cddb_set_server_port(connection.get(), server.port());
    std::atomic<bool> finished = false;
    // This is not atomic: the client thread writes it, and this thread reads it only after join.
    bool read = false;
    std::thread client([&] {
        // cddb_query gives the number of matches, so at least one is needed before cddb_read,
        // which gives 1 on success.
        read = cddb_query(connection.get(), lookup.get()) > 0 && cddb_read(connection.get(), lookup.get()) == 1;
        connection.reset(); // says goodbye to the server, which only this thread's loop serves
        finished = true;
    });
    const bool answered = WaitFor([&] { return finished.load(); });
    client.join();
    return answered && read ? std::optional(InfoOf(lookup.get())) : std::nullopt;
}

std::optional<TCDInfo> LibCddbCacheRead(const FrameToc& disc, const QString& category, const QString& cacheDir)
{
    DiscPtr cached = LibCddbDisc(disc);
    // cddb_read needs the category as well as the id set on the disc.
    cddb_disc_set_category_str(cached.get(), category.toUtf8().constData());
    ConnPtr connection = Connection(cacheDir);
    // No network is used: the read is answered from cacheDir or it fails.
    cddb_cache_only(connection.get());
    if (cddb_read(connection.get(), cached.get()) != 1)
        return std::nullopt;
    return InfoOf(cached.get());
}

void ExpectSameDisc(const TCDInfo& ours, const TCDInfo& libcddb)
{
    EXPECT_EQ(EscapeEntryText(ours.Artist), libcddb.Artist);
    EXPECT_EQ(EscapeEntryText(ours.Title), libcddb.Title);
    EXPECT_EQ(ours.Year, libcddb.Year);
    EXPECT_EQ(EscapeEntryText(ours.Genre), libcddb.Genre);
    EXPECT_EQ(EscapeEntryText(ours.ExtD), libcddb.ExtD);
    EXPECT_EQ(ours.Category, libcddb.Category);
    EXPECT_EQ(ours.Revision, libcddb.Revision);
    // Every slot is compared, so slots past the last track must be empty on both sides.
    for (size_t i = 0; i < ours.TTitle.size(); ++i) {
        EXPECT_EQ(EscapeEntryText(ours.TTitle[i]), libcddb.TTitle[i]) << i;
        EXPECT_EQ(EscapeEntryText(ours.ExtT[i]), libcddb.ExtT[i]) << i;
    }
}
