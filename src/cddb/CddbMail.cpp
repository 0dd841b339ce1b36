// Submission of the entry in EntryLines by mail: the component chains the mail client's
// requests in its done handler.

#include "cddb/Cddb.h"

#include "Support/core/Supportstring.h"
#include "cddb/CddbText.h"

#include <QHostInfo>

namespace {

// The names appear in failure text as "TSmtpCli.<name>".
QString StepName(SmtpClient::Request request)
{
    switch (request) {
    case SmtpClient::Request::Connect: return QStringLiteral("Connect");
    case SmtpClient::Request::Helo: return QStringLiteral("Helo");
    case SmtpClient::Request::Mail: return QStringLiteral("Mail");
    case SmtpClient::Request::Quit: return QStringLiteral("Quit");
    }
    // Reached only for a value outside the listed requests.
    return {};
}

// The name this host gives in HELO: the system's, when it is one word.
QString ClientHostName()
{
    const QString name = QHostInfo::localHostName();
    // Any character at or below the blank disqualifies the name, so "my host" gives "localhost".
    const bool oneWord = !name.isEmpty() && std::ranges::none_of(name, [](QChar c) { return c.unicode() <= u' '; });
    return oneWord ? name : QStringLiteral("localhost");
}

} // namespace

int TCddb::smtp_submit()
{
    const bool test = SubmissionType == TSubmissionType::TEST;
    Status(test ? QStringLiteral("Test-submitting CD info") : QStringLiteral("Submitting CD info"));
    // The target mailbox is chosen before PrepareMail, which then validates it.
    EmailSubmit = test ? EmailTestMailbox : EmailSubmitMailbox;
    SmtpClient::Message message;
    // PrepareMail has already set the state and status when it refuses.
    if (!PrepareMail(message))
        return -1;
    const quint16 port = SmtpClient::PortNumber(MailServerPort);
    // A PortNumber result of 0 means the port text was unusable.
    if (port == 0 || MailServerAddress.trimmed().isEmpty()) {
        FailMail(StepName(SmtpClient::Request::Connect),
                 port == 0 ? QStringLiteral("Invalid port \"%1\"").arg(MailServerPort) : QStringLiteral("No mail server"));
        return -1;
    }
    // The message is kept because the Helo step sends it later, from the done handler.
    m_mail = message;
    m_state = MailSubmitting;
    // The function returns at once; the rest of the submission runs through SmtpOnRequestDone.
    m_smtp->connectToServer(MailServerAddress.trimmed(), port);
    return 0;
}

bool TCddb::PrepareMail(SmtpClient::Message& message)
{
    // Checked before anything is sent: each goes into a command or a header as it stands.
    if (!IsPlainMailAddress(EmailUser) || !IsPlainMailAddress(EmailSubmit)) {
        m_state = MailFailed;
        Status(QStringLiteral("CDDB Component Internal Error: the submission holds no valid e-mail address"));
        return false;
    }
    // Both values go into the subject line, so they are checked against the category list and the
    // eight-hex-digit form.
    if (!IsCddbCategory(m_cdInfo.Category) || !IsDiscIdText(m_cdInfo.DiscId)) {
        m_state = MailFailed;
        Status(QStringLiteral("CDDB Component Internal Error: the submission holds no valid category and disc id"));
        return false;
    }
    message.from = EmailUser;
    message.to = EmailSubmit;
    message.subject = QStringLiteral("cddb %1 %2").arg(m_cdInfo.Category, m_cdInfo.DiscId);
    // Empty slots are skipped, so unused entries add no blank body lines.
    for (const QString& line : m_entryLines) {
        if (!line.isEmpty())
            message.lines.append(line);
    }
    return true;
}

void TCddb::SmtpOnRequestDone(SmtpClient::Request request, int error)
{
    // Any nonzero error ends the chain at that step.
    if (error != 0) {
        FailMail(StepName(request), m_smtp->errorMessage());
        return;
    }
    // Each finished request starts the next: Connect, then Helo, then Mail, then Quit, and Quit's
    // completion reports success.
    switch (request) {
    case SmtpClient::Request::Connect: m_smtp->helo(ClientHostName()); break;
    case SmtpClient::Request::Helo: m_smtp->mail(m_mail); break;
    case SmtpClient::Request::Mail: m_smtp->quit(); break;
    case SmtpClient::Request::Quit: Status(QStringLiteral("OK, submission has been sent.")); break;
    }
}

void TCddb::SmtpOnDisplay(const QString& text)
{
    DataExchange(text);
}

void TCddb::SmtpOnHeaderLine(QString& line)
{
    // The note stays one header line, whatever the host put into it.
    if (line.startsWith(QLatin1String("From:")))
        line += QStringLiteral("\r\nX-Cddbd-Note: ") + ReplaceLineBreaks(m_noteToUser, QStringLiteral(" "));
}

void TCddb::FailMail(const QString& step, const QString& reason)
{
    // Aborts the client and marks the submission failed; the status names the step and the
    // client's reason.
    m_smtp->abort();
    m_state = MailFailed;
    Status(QStringLiteral("CDDB Component Internal Error: TSmtpCli.%1 failed because of error \"%2\"").arg(step, reason));
}
