#include "cddb/DiscIdOracle.h"

#include "support/cddb/CddbTestServer.h"

#include <QTest>
#include <atomic>
#include <cddb/cddb.h>
#include <discid/discid.h>
#include <memory>
#include <thread>

namespace {

using DiscPtr = std::unique_ptr<cddb_disc_t, decltype(&cddb_disc_destroy)>;
using ConnPtr = std::unique_ptr<cddb_conn_t, decltype(&cddb_destroy)>;

DiscPtr LibCddbDisc(const FrameToc& disc)
{
    DiscPtr result(cddb_disc_new(), &cddb_disc_destroy);
    cddb_disc_set_length(result.get(), disc.leadOut / 75);
    for (const int offset : disc.offsets) {
        cddb_track_t* track = cddb_track_new();
        cddb_track_set_frame_offset(track, offset);
        cddb_disc_add_track(result.get(), track);
    }
    cddb_disc_calc_discid(result.get());
    return result;
}

} // namespace

std::optional<QString> LibDiscIdFreedbId(const FrameToc& disc)
{
    std::unique_ptr<DiscId, decltype(&discid_free)> id(discid_new(), &discid_free);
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
    const bool answered = QTest::qWaitFor([&] { return finished.load(); }, 20000);
    client.join();
    return answered ? server.lastCommand() : QString();
}
