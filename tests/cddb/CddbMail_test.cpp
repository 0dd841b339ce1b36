/*
 * Tests TCddb's e-mail submission over SMTP. smtp_submit checks the sender and recipient
 * addresses, the category and the disc id first. If any check fails, it returns -1 and sets state
 * 21 without connecting. Otherwise it returns 0 and the SMTP exchange runs on the event loop, so
 * the tests spin until State() is 21 or the sent status shows up. The tests use three kinds of
 * server: an aiosmtpd process whose maildir is read back with Python's mailbox module, the
 * scripted SmtpTestServer that can fail at a chosen step, and a bare QTcpServer. Every failure
 * status is MailFailure followed by the step name and the quoted error.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/SmtpClient.h"
#include "support/cddb/SmtpTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Sent = QStringLiteral("OK, submission has been sent.");
const QString MailFailure = QStringLiteral("CDDB Component Internal Error: TSmtpCli.");

// python3-aiosmtpd storing what it gets in a maildir, and python's mailbox module reading it.
class MailboxServer {
public:
    // Listening without a port makes the probe take any free one. The probe then releases it and
    // passes it to aiosmtpd. The process starts listening only some time after launch, so start()
    // retries a connection for up to 10 seconds. It returns false if the temporary maildir could
    // not be made.
    bool start()
    {
        QTcpServer probe;
        if (!m_maildir.isValid() || !probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
        probe.close();
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {"-m", "aiosmtpd", "-n", "-l", QStringLiteral("127.0.0.1:%1").arg(m_port), "-c",
                         "aiosmtpd.handlers.Mailbox", m_maildir.filePath("mail")});
        return m_process.waitForStarted() && QTest::qWaitFor([this] { return accepts(); }, 10000);
    }
    // The second wait reaps the process after a kill, before the QProcess is destroyed.
    ~MailboxServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    // The first message: its headers, charset and body decoded as ISO-8859-1.
    QJsonObject firstMessage()
    {
        // Prints {} when the maildir holds no message, so count then reads 0. keys keeps the
        // header names in the order they arrive, which the header order check relies on.
        static const char* script = R"(
import json, mailbox, sys
messages = list(mailbox.Maildir(sys.argv[1], factory=None, create=False))
message = messages[0] if messages else None
print(json.dumps({} if message is None else {
    "count": len(messages), "keys": message.keys(), "subject": message["Subject"], "from": message["From"],
    "sender": message["Sender"], "to": message["To"], "note": message["X-Cddbd-Note"],
    "charset": message.get_content_charset(), "body": message.get_payload(decode=True).decode("latin-1")}))
)";
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"), {"-c", script, m_maildir.filePath("mail")});
        // If the reader times out or prints nothing, fromJson gives a null document and the result
        // is an empty object.
        reader.waitForFinished(20000);
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

private:
    // Each attempt waits at most 200 ms, so qWaitFor can retry many times within its limit.
    bool accepts()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    }

    QTemporaryDir m_maildir;
    QProcess m_process;
    quint16 m_port = 0;
};

class CddbMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cddb.MailServerAddress = QStringLiteral("127.0.0.1");
        cddb.EmailUser = QStringLiteral("tester@example.org");
        // The note carries CR LF followed by text shaped like a header, to show the note cannot
        // add a header of its own.
        cddb.SetNoteToUser(QStringLiteral("A note\r\nX-Evil: yes"));
        cddb.setRequestTimeoutMs(5000);
        TCDInfo disc;
        disc.Category = QStringLiteral("rock");
        disc.DiscId = QStringLiteral("0c01a302");
        cddb.SetCDInfo(disc);
        // The entry has an empty line, an é and a line that starts with a dot. The received body
        // below leaves out the empty line but keeps the line after it.
        const QStringList entry = {"# xmcd", "DISCID=0c01a302", "", "DTITLE=Artist / Caf\u00e9",
                                   ".a line that starts with a dot", "TTITLE0=One"};
        for (int i = 0; i < entry.size(); ++i)
            cddb.SetEntryLine(i, entry[i]);
        recorder.attach(cddb);
    }
    // Ends on state 21, which is failure, or on the sent status. Success leaves the state at 20,
    // so the state alone cannot show the end of a good submission.
    bool WaitForEnd()
    {
        return QTest::qWaitFor([this] { return cddb.State() == 21 || recorder.saw(Sent); }, 15000);
    }

    TCddb cddb;
    CddbRecorder recorder;
};

// No submission type is set, so this is a test submission: the status says so, and EmailSubmit
// takes the test mailbox.
TEST_F(CddbMailTest, AMailServerGetsTheEntryAsThePartSays)
{
    MailboxServer server;
    ASSERT_TRUE(server.start());
    cddb.MailServerPort = QString::number(server.port());
    ASSERT_EQ(cddb.smtp_submit(), 0);
    EXPECT_EQ(cddb.State(), 20);
    EXPECT_EQ(recorder.statuses.first(), QStringLiteral("Test-submitting CD info"));
    EXPECT_EQ(cddb.EmailSubmit, cddb.EmailTestMailbox);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(recorder.statuses.last(), Sent) << recorder.statuses.join('|').toStdString();
    EXPECT_EQ(cddb.State(), 20);

    const QJsonObject mail = server.firstMessage();
    ASSERT_EQ(mail.value("count").toInt(), 1);
    EXPECT_EQ(mail.value("subject").toString(), QStringLiteral("cddb rock 0c01a302"));
    EXPECT_EQ(mail.value("from").toString(), QStringLiteral("tester@example.org"));
    EXPECT_EQ(mail.value("sender").toString(), QStringLiteral("tester@example.org"));
    EXPECT_EQ(mail.value("to").toString(), QStringLiteral("test-submit@freedb.org"));
    // The note's CR LF arrives as one space inside the same header, so no X-Evil header appears.
    EXPECT_EQ(mail.value("note").toString(), QStringLiteral("A note X-Evil: yes"));
    EXPECT_EQ(mail.value("charset").toString(), QStringLiteral("iso-8859-1"));
    const QStringList keys = mail.value("keys").toVariant().toStringList();
    // The note header comes directly after From.
    EXPECT_EQ(keys.indexOf("X-Cddbd-Note"), keys.indexOf("From") + 1) << keys.join('|').toStdString();
    EXPECT_FALSE(keys.contains("X-Evil"));
    // Decoded as ISO-8859-1, "é" reads back only when it went as one byte; the maildir keeps LF.
    EXPECT_EQ(mail.value("body").toString(),
              QStringLiteral("# xmcd\nDISCID=0c01a302\nDTITLE=Artist / Caf\u00e9\n.a line that starts with a dot\n"
                             "TTITLE0=One\n"));
}

// For each step, SmtpTestServer answers that step with the error shown. The submission ends in
// state 21 without the sent status, even when the failure comes at Quit after the message was
// taken.
TEST_F(CddbMailTest, AFailureAtAStepEndsTheSubmissionWithItsName)
{
    const struct {
        SmtpTestServer::FailAt step;
        const char* text;
    } cases[] = {
        {SmtpTestServer::FailAt::Connect, "Connect failed because of error \"554 testhost No SMTP service here\""},
        {SmtpTestServer::FailAt::Helo, "Helo failed because of error \"501 Syntax error in HELO\""},
        {SmtpTestServer::FailAt::Mail, "Mail failed because of error \"550 Sender refused\""},
        {SmtpTestServer::FailAt::Quit, "Quit failed because of error \"500 Not now\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SmtpTestServer server;
        ASSERT_TRUE(server.start());
        server.setFailAt(c.step);
        cddb.MailServerPort = QString::number(server.port());
        ASSERT_EQ(cddb.smtp_submit(), 0);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(cddb.State(), 21);
        EXPECT_EQ(recorder.statuses.last(), MailFailure + QLatin1String(c.text));
        EXPECT_FALSE(recorder.saw(Sent));
    }
}

TEST_F(CddbMailTest, ARealSubmissionGoesToTheSubmissionMailbox)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start());
    cddb.MailServerPort = QString::number(server.port());
    // With SUBMIT, the recipient is EmailSubmitMailbox, and the status changes to "Submitting CD
    // info".
    cddb.SubmissionType = TSubmissionType::SUBMIT;
    cddb.EmailSubmitMailbox = QStringLiteral("submit@example.org");
    ASSERT_EQ(cddb.smtp_submit(), 0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(recorder.statuses.first(), QStringLiteral("Submitting CD info"));
    EXPECT_EQ(recorder.statuses.last(), Sent);
    EXPECT_EQ(cddb.EmailSubmit, QStringLiteral("submit@example.org"));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("RCPT TO:<submit@example.org>")));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("MAIL FROM:<tester@example.org>")));
    // The data is dot-stuffed on the wire, every line ending in CR LF.
    EXPECT_TRUE(server.data().contains("\r\n..a line that starts with a dot\r\n"));
    // Together these two counts show that every LF follows a CR and every CR comes before an LF,
    // so no bare line end goes on the wire.
    EXPECT_EQ(server.data().count('\n'), server.data().count("\r\n"));
    EXPECT_EQ(server.data().count('\r'), server.data().count("\r\n"));
}

TEST_F(CddbMailTest, NothingIsSentForAnAddressOrSubjectThatCouldAddCommands)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start());
    cddb.MailServerPort = QString::number(server.port());
    const struct {
        const char* field;
        const char* value;
        const char* text;
    } cases[] = {
        {"user", "a b@example.org", "e-mail address"},
        {"user", "<x@example.org>", "e-mail address"},
        {"user", "nobody", "e-mail address"},
        {"user", "a@b@example.org", "e-mail address"},
        {"user", "x@example.org\r\nRCPT TO:<y@example.org>", "e-mail address"},
        {"mailbox", "test submit@example.org", "e-mail address"},
        {"category", "rock\r\nQUIT", "category and disc id"},
        {"category", "", "category and disc id"},
        {"discid", "0c01a30", "category and disc id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh component for each case, so one case's rejection cannot carry into the next.
        TCddb component;
        component.MailServerAddress = QStringLiteral("127.0.0.1");
        component.MailServerPort = QString::number(server.port());
        component.EmailUser = QStringLiteral("tester@example.org");
        component.GetCDInfo().Category = QStringLiteral("rock");
        component.GetCDInfo().DiscId = QStringLiteral("0c01a302");
        const QString value = QString::fromLatin1(c.value);
        const QString field = QString::fromLatin1(c.field);
        if (field == "user")
            component.EmailUser = value;
        else if (field == "mailbox")
            component.EmailTestMailbox = value;
        else if (field == "category")
            component.GetCDInfo().Category = value;
        else
            component.GetCDInfo().DiscId = value;
        CddbRecorder seen;
        seen.attach(component);
        EXPECT_EQ(component.smtp_submit(), -1);
        EXPECT_EQ(component.State(), 21);
        EXPECT_EQ(seen.statuses.last(),
                  QStringLiteral("CDDB Component Internal Error: the submission holds no valid ") + QLatin1String(c.text));
    }
    // A short wait gives any stray connection time to reach the server before the count.
    QTest::qWait(50);
    EXPECT_EQ(server.connections(), 0);
}

// A greeting of continuation lines that never ends: the client gives up once the reply passes
// its cap, long before the 2 MB the server sends.
TEST_F(CddbMailTest, AReplyPastTheCapEndsTheSubmissionWithItsOwnText)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray greeting;
    // Each line is 4 + 1020 + 2 = 1026 bytes. The loop stops at 2045 lines, which is 2,098,170
    // bytes, because 2044 lines are 8 bytes short of 2 MiB. No line is ever a final 220 reply.
    const QByteArray line = "220-" + QByteArray(1020, 'A') + "\r\n";
    while (greeting.size() < 2 * 1024 * 1024)
        greeting += line;
    QList<QTcpSocket*> peers;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // Every connection gets the whole greeting at once, without waiting for the client.
        QTcpSocket* peer = server.nextPendingConnection();
        peers << peer;
        peer->write(greeting);
    });
    cddb.MailServerPort = QString::number(server.serverPort());
    ASSERT_EQ(cddb.smtp_submit(), 0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(cddb.State(), 21);
    EXPECT_EQ(recorder.statuses.last(),
              MailFailure + QStringLiteral("Connect failed because of error \"Reply longer than %1 bytes\"")
                                .arg(SmtpClient::MaxReplyBytes));
    // This shows the cap was reached before the server ran out of data.
    EXPECT_LT(SmtpClient::MaxReplyBytes, greeting.size());
    EXPECT_FALSE(recorder.saw(Sent));
}

TEST_F(CddbMailTest, AnUnreachableServerEndsInAConnectFailure)
{
    // A port that is not a number fails right away, so smtp_submit returns -1 and sets state 21
    // with no event loop.
    cddb.MailServerPort = QStringLiteral("no port");
    EXPECT_EQ(cddb.smtp_submit(), -1);
    EXPECT_EQ(cddb.State(), 21);
    EXPECT_EQ(recorder.statuses.last(), MailFailure + QStringLiteral("Connect failed because of error \"Invalid port \"no port\"\""));

    // The port was free a moment ago, so the connection should be refused. That refusal comes
    // later on the event loop, so smtp_submit returns 0. The error text comes from the socket
    // layer, so only its prefix is checked.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    cddb.MailServerPort = QString::number(closed.serverPort());
    closed.close();
    EXPECT_EQ(cddb.smtp_submit(), 0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(cddb.State(), 21);
    EXPECT_TRUE(recorder.statuses.last().startsWith(MailFailure + QStringLiteral("Connect failed because of error \"")));
}

} // namespace
