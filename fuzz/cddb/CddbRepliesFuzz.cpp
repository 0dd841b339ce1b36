// CDDB server replies of any bytes. The first byte chooses what they answer: over HTTP, a
// query, a sites request, a read (after a query that found one disc) or a submission, the rest
// being the reply's body; or, over the line protocol, a series of lines, each handed to the
// parser its own first byte names (or to the client's dispatch by its state) on one client.
#include "cddb/Cddb.h"
#include "vcl/core/Exception.h"

#include "FuzzFile.h"

#include <QCoreApplication>

namespace {

constexpr int kHttpReplies = 4;

void AnswerHttp(int request, const QByteArray& body)
{
    TCddb cddb;
    cddb.ServerType = TServerType::HTTP;
    cddb.ServerAddr = QStringLiteral("127.0.0.1");
    cddb.ServerPort = QStringLiteral("9");
    int started = -1;
    switch (request) {
    case 0: started = cddb.http_query_gen(QStringLiteral("cddb query 0c01a302 1 150 600")); break;
    case 1: started = cddb.http_sites(); break;
    case 2:
        cddb.ParseQuery(QStringLiteral("200 rock 0c01a302 Artist / Title"));
        started = cddb.http_read();
        break;
    default: started = cddb.http_submit(); break;
    }
    Require(started == 0);
    cddb.HttpOnRequestDone({true, body, QStringLiteral("OK")});
}

using Parser = TParseResults (TCddb::*)(const QString&);
constexpr Parser kParsers[] = {&TCddb::Parse,      &TCddb::ParseSignOnBanner, &TCddb::ParseHello, &TCddb::ParseProto,
                               &TCddb::ParseSites, &TCddb::ParseQuery,        &TCddb::ParseRead};
constexpr int kChoices = int(std::size(kParsers)) + 2; // and ParseSubmit, and the dispatch

void AnswerLines(const QByteArray& bytes)
{
    TCddb cddb;
    cddb.OnMatch = [](QObject*, const TMatchArray&, int& rightOne) { rightOne = 0; };
    cddb.IsConnected();
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.isEmpty())
            continue;
        const int choice = static_cast<unsigned char>(raw[0]) % kChoices;
        const QString line = QString::fromLatin1(raw.mid(1));
        try {
            if (choice < int(std::size(kParsers)))
                (cddb.*kParsers[choice])(line);
            else if (choice == int(std::size(kParsers)))
                cddb.ParseSubmit(line);
            else
                cddb.SocketDataAvailable(line);
        } catch (const Exception&) {
            // A line the parser cannot read; the next goes on with the state it left.
        }
    }
    try {
        cddb.ParseCurrentEntry();
        cddb.FormCurrentEntry();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzBytes(data + 1, size - 1);
    const int mode = data[0] % (kHttpReplies + 1);
    if (mode < kHttpReplies)
        AnswerHttp(mode, rest);
    else
        AnswerLines(rest);
    return 0;
}
