// Time and memory of long CDDB replies over HTTP from the loopback server: a match list just
// under the reply cap, parsed whole, and a 4 MB one, refused. Prints the wall time and the
// growth of the peak resident size of each; both should stay well under a second and a few MB
// above the reply itself.

#include "cddb/Cddb.h"
#include "cddb/DiscId.h"
#include "PeakMemory.h"
#include "support/cddb/CddbTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

struct Outcome {
    qint64 milliseconds = 0;
    long peakGrowthKiB = 0;
    int state = 0;
    int statusTexts = 0;
};

Outcome Lookup(CddbTestServer& server, qsizetype replyBytes)
{
    server.setHugeReplyBytes(replyBytes);
    TCddb cddb;
    cddb.ServerType = TServerType::HTTP;
    cddb.ServerAddr = server.address();
    cddb.EmailUser = QStringLiteral("bench@example.org");
    Outcome outcome;
    bool done = false;
    cddb.OnStatusMessage = [&](QObject*, const QString&) { ++outcome.statusTexts; };
    cddb.OnRequestDone = [&] { done = true; };
    TCdToc toc;
    toc.NumTracks = 1;
    toc.Tracks[0].Second = 2;
    toc.LeadOut.Minute = 4;

    const long peakBefore = PeakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    cddb.http_query_gen(CddbQueryText(toc));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    outcome.milliseconds = timer.elapsed();
    outcome.peakGrowthKiB = PeakResidentKiB() - peakBefore;
    outcome.state = cddb.State();
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    CddbTestServer server;
    if (!server.start()) {
        out << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    server.setFault(CddbTestServer::Fault::HugeReply);

    const struct {
        const char* name;
        qsizetype bytes;
    } replies[] = {{"just under the cap", CddbHttpClient::MaxReplyBytes - 4096}, {"4 MB", 4 * 1000 * 1000}};
    for (const auto& reply : replies) {
        const Outcome outcome = Lookup(server, reply.bytes);
        out << reply.name << " (" << reply.bytes << " bytes): " << outcome.milliseconds << " ms, peak +"
            << outcome.peakGrowthKiB << " KiB, state " << outcome.state << ", " << outcome.statusTexts
            << " status texts\n";
    }
    return 0;
}
