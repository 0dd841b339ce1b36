/*
 * Runs a byte-driven state machine over an HTTP reply. feed() counts bytes against the limit, then
 * either hands body bytes on directly or queues them in m_pending. readPending() then pulls whole
 * lines or chunk data out of the queue until it runs short. Each line advances m_stage from the
 * status line through the header to a plain or chunked body. complete() and fail() both end in
 * Done, and after that feed() only repeats the outcome.
 */
#include "cddb/HttpReplyReader.h"

#include <algorithm>

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString TooLong(qint64 maxBytes)
{
    return QStringLiteral("Reply longer than %1 bytes").arg(maxBytes);
}

bool IsHeader(QByteArrayView name, const char* wanted)
{
    return name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

HttpReplyReader::Progress HttpReplyReader::feed(QByteArrayView bytes)
{
    // Once the reply is finished, the outcome is repeated and the new bytes are neither counted
    // nor kept.
    if (m_stage == Stage::Done)
        return m_failure.isEmpty() ? Progress::Complete : Progress::Failed;
    // Every byte is counted before it is parsed, so m_pending and m_body together never hold more
    // than m_maxBytes.
    m_received += bytes.size();
    if (m_received > m_maxBytes)
        return fail(TooLong(m_maxBytes));
    // Once the header is done, plain body bytes skip the line queue entirely.
    if (m_stage == Stage::Body)
        return takeBody(bytes);
    m_pending += bytes;
    return readPending();
}

HttpReplyReader::Progress HttpReplyReader::readPending()
{
    Progress progress = Progress::NeedMore;
    // A step that reaches Complete or Failed ends the loop. A lack of bytes ends it by break.
    while (progress == Progress::NeedMore) {
        // The header has just ended inside this batch of bytes, so whatever follows it is the
        // first part of the body. With Content-Length: 0 this completes at once, even if no bytes
        // follow.
        if (m_stage == Stage::Body) {
            const QByteArray rest = m_pending.sliced(m_pendingStart);
            m_pending.clear();
            m_pendingStart = 0;
            return takeBody(rest);
        }
        // takeChunkData() takes what it can. If the chunk is still short, more bytes are needed.
        // Otherwise the loop goes on to read the line break in ChunkEnd.
        if (m_stage == Stage::ChunkData) {
            takeChunkData();
            if (m_stage == Stage::ChunkData)
                break;
            continue;
        }
        const std::optional<QByteArrayView> line = nextLine();
        if (!line)
            break;
        progress = readLine(*line);
    }
    // Consumed bytes are dropped only while waiting. complete() and fail() have already emptied
    // the queue.
    if (progress == Progress::NeedMore) {
        m_pending.remove(0, m_pendingStart);
        m_pendingStart = 0;
    }
    return progress;
}

std::optional<QByteArrayView> HttpReplyReader::nextLine()
{
    const qsizetype end = m_pending.indexOf('\n', m_pendingStart);
    if (end < 0)
        return std::nullopt;
    // The view points into m_pending and stays valid only until m_pending changes. Callers copy
    // what they keep.
    QByteArrayView line = QByteArrayView(m_pending).sliced(m_pendingStart, end - m_pendingStart);
    m_pendingStart = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

HttpReplyReader::Progress HttpReplyReader::readLine(QByteArrayView line)
{
    switch (m_stage) {
    case Stage::StatusLine:
        if (!readStatusLine(line))
            return fail(QStringLiteral("Not an HTTP reply"));
        m_stage = Stage::Header;
        break;
    case Stage::Header:
        if (line.isEmpty())
            return endHeader();
        readHeaderLine(line);
        break;
    case Stage::ChunkSize: return readChunkSize(line);
    case Stage::ChunkEnd:
        if (!line.isEmpty())
            return fail(QStringLiteral("A chunk of the chunked reply is longer than its size"));
        m_stage = Stage::ChunkSize;
        break;
    case Stage::Trailer:
        if (line.isEmpty())
            return complete();
        break;
    case Stage::Body:
    case Stage::ChunkData:
    case Stage::Done: break;
    }
    return Progress::NeedMore;
}

bool HttpReplyReader::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.0 200 OK": the version, a three-digit code, the reason phrase.
    if (!line.startsWith("HTTP/"))
        return false;
    // Example: for "HTTP/1.1 404 Not Found", afterVersion is "404 Not Found", the code is 404 and
    // the reason is "Not Found". "HTTP/1.1 2000" fails because its fourth character is not a
    // blank.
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
    // A line with no name before its colon, or with no colon at all, is ignored, like any header
    // other than the two read here.
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (IsHeader(name, "Content-Length")) {
        bool isNumber = false;
        // When several valid Content-Length lines arrive, the last one wins.
        const qint64 length = value.toLongLong(&isNumber);
        // A length that is no number is not trusted: the body then runs to the connection's end.
        if (isNumber && length >= 0)
            m_contentLength = length;
    } else if (IsHeader(name, "Transfer-Encoding")) {
        // Several such lines are one list of codings.
        m_transferCoding += (m_transferCoding.isEmpty() ? "" : ", ") + value.toByteArray();
    }
}

HttpReplyReader::Progress HttpReplyReader::endHeader()
{
    // The status code stays as it is until the next status line replaces it.
    if (m_statusCode >= 100 && m_statusCode <= 199) {
        // An interim reply has no body: the final reply follows it.
        m_contentLength = -1;
        m_transferCoding.clear();
        m_stage = Stage::StatusLine;
        return Progress::NeedMore;
    }
    if (m_transferCoding.isEmpty()) {
        m_stage = Stage::Body;
        return Progress::NeedMore;
    }
    // Chunked is the one coding this client reads; its chunks make a length header void.
    if (m_transferCoding.compare("chunked", Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("The reply's transfer coding \"%1\" cannot be read").arg(QString::fromLatin1(m_transferCoding)));
    m_stage = Stage::ChunkSize;
    return Progress::NeedMore;
}

HttpReplyReader::Progress HttpReplyReader::readChunkSize(QByteArrayView line)
{
    // "1a;name=value": the size in hexadecimal, then extensions this reader has no use for.
    const qsizetype extensions = line.indexOf(';');
    // Example: "1a;name=value" yields digits "1a", a size of 26. Blanks around the digits are
    // allowed.
    const QByteArrayView digits = (extensions < 0 ? line : line.first(extensions)).trimmed();
    const QString invalid = QStringLiteral("Invalid chunk size in the chunked reply");
    if (digits.isEmpty())
        return fail(invalid);
    qint64 size = 0;
    for (const char digit : digits) {
        const int value = HexDigitValue(digit);
        if (value < 0)
            return fail(invalid);
        size = size * 16 + value;
        // The check runs after every digit, so a long string of hex digits fails before size can
        // overflow.
        if (size > m_maxBytes)
            return fail(TooLong(m_maxBytes));
    }
    m_chunkLeft = size;
    // A size of zero marks the last chunk, and the trailer lines follow it.
    m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
    return Progress::NeedMore;
}

void HttpReplyReader::takeChunkData()
{
    // Example: with 10 bytes queued and 26 left in the chunk, 10 are taken and 16 are still owed.
    // The stage stays ChunkData.
    const qsizetype taken = qsizetype(std::min<qint64>(m_pending.size() - m_pendingStart, m_chunkLeft));
    m_body += QByteArrayView(m_pending).sliced(m_pendingStart, taken);
    m_pendingStart += taken;
    m_chunkLeft -= taken;
    if (m_chunkLeft == 0)
        m_stage = Stage::ChunkEnd;
}

HttpReplyReader::Progress HttpReplyReader::takeBody(QByteArrayView bytes)
{
    // Without a length, the body grows until the connection ends. The owner checks
    // endsWithConnection() at that point.
    if (m_contentLength < 0) {
        m_body += bytes;
        return Progress::NeedMore;
    }
    // Bytes past the declared length are dropped.
    m_body += bytes.first(std::min<qsizetype>(bytes.size(), m_contentLength - m_body.size()));
    if (m_body.size() < m_contentLength)
        return Progress::NeedMore;
    return complete();
}

HttpReplyReader::Progress HttpReplyReader::complete()
{
    m_stage = Stage::Done;
    m_pending.clear();
    m_pendingStart = 0;
    return Progress::Complete;
}

HttpReplyReader::Progress HttpReplyReader::fail(const QString& reason)
{
    m_stage = Stage::Done;
    m_failure = reason;
    m_pending.clear();
    m_pendingStart = 0;
    // The body is emptied, so takeBody() after a failure yields nothing.
    m_body.clear();
    return Progress::Failed;
}
