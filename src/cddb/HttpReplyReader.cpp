#include "cddb/HttpReplyReader.h"

#include <algorithm>

HttpReplyReader::Progress HttpReplyReader::feed(QByteArrayView bytes)
{
    if (m_stage == Stage::Done)
        return m_failure.isEmpty() ? Progress::Complete : Progress::Failed;
    m_received += bytes.size();
    if (m_received > m_maxBytes)
        return fail(QStringLiteral("Reply longer than %1 bytes").arg(m_maxBytes));
    if (m_stage == Stage::Body)
        return takeBody(bytes);
    m_head += bytes;
    return readHeadLines();
}

HttpReplyReader::Progress HttpReplyReader::readHeadLines()
{
    qsizetype start = 0;
    qsizetype end = 0;
    while (m_stage != Stage::Body && (end = m_head.indexOf('\n', start)) >= 0) {
        QByteArrayView line = QByteArrayView(m_head).sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        if (m_stage == Stage::StatusLine) {
            if (!readStatusLine(line))
                return fail(QStringLiteral("Not an HTTP reply"));
            m_stage = Stage::Header;
        } else if (line.isEmpty()) {
            m_stage = Stage::Body;
        } else {
            readHeaderLine(line);
        }
    }
    const QByteArray rest = m_head.mid(start);
    m_head.clear();
    if (m_stage != Stage::Body) {
        m_head = rest;
        return Progress::NeedMore;
    }
    return takeBody(rest);
}

bool HttpReplyReader::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.0 200 OK": the version, a three-digit code, the reason phrase.
    if (!line.startsWith("HTTP/"))
        return false;
    const qsizetype codeStart = line.indexOf(' ');
    if (codeStart < 0)
        return false;
    const QByteArrayView afterVersion = line.sliced(codeStart + 1);
    const QByteArrayView code = afterVersion.first(std::min<qsizetype>(3, afterVersion.size()));
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (code.size() < 3 || !std::all_of(code.begin(), code.end(), isDigit)
        || (afterVersion.size() > 3 && afterVersion[3] != ' '))
        return false;
    m_statusCode = code.toInt();
    m_reasonPhrase = QString::fromLatin1(afterVersion.sliced(code.size())).trimmed();
    return true;
}

void HttpReplyReader::readHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line.first(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
        return;
    bool isNumber = false;
    const qint64 length = line.sliced(colon + 1).trimmed().toLongLong(&isNumber);
    // A length that is no number is not trusted: the body then runs to the connection's end.
    if (isNumber && length >= 0)
        m_contentLength = length;
}

HttpReplyReader::Progress HttpReplyReader::takeBody(QByteArrayView bytes)
{
    if (m_contentLength < 0) {
        m_body += bytes;
        return Progress::NeedMore;
    }
    m_body += bytes.first(std::min<qsizetype>(bytes.size(), m_contentLength - m_body.size()));
    if (m_body.size() < m_contentLength)
        return Progress::NeedMore;
    m_stage = Stage::Done;
    return Progress::Complete;
}

HttpReplyReader::Progress HttpReplyReader::fail(const QString& reason)
{
    m_stage = Stage::Done;
    m_failure = reason;
    m_head.clear();
    m_body.clear();
    return Progress::Failed;
}
