#pragma once
// Reads an HTTP/1.x reply as its bytes arrive: the status line, the header and the body, all
// within one size limit, so no part of a reply can grow without bound. Interim (1xx) replies
// before the final one are skipped; a chunked body is decoded. Knows no connection: the client
// hands in what it receives and tells when the connection has ended.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>

class HttpReplyReader {
public:
    enum class Progress { NeedMore, Complete, Failed };

    explicit HttpReplyReader(qint64 maxReplyBytes) : m_maxBytes(maxReplyBytes) {}

    // Takes the next bytes of the reply; after Complete or Failed it takes nothing more.
    Progress feed(QByteArrayView bytes);
    // True when the reply is whole if the connection ends now: a header has been read whose
    // body has no length and so runs to the connection's end.
    bool endsWithConnection() const { return m_stage == Stage::Body && m_contentLength < 0; }

    qint64 receivedBytes() const { return m_received; }
    int statusCode() const { return m_statusCode; }
    QString reasonPhrase() const { return m_reasonPhrase; }
    // What is wrong with a reply that Failed.
    QString failure() const { return m_failure; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    // The chunk stages read a chunked body: a size line, that many bytes, the line break that
    // ends them, and after the last (empty) chunk the trailer lines up to an empty one.
    enum class Stage { StatusLine, Header, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    Progress readPending();
    // The next whole line of the bytes not read yet, without its line break.
    std::optional<QByteArrayView> nextLine();
    Progress readLine(QByteArrayView line);
    bool readStatusLine(QByteArrayView line);
    void readHeaderLine(QByteArrayView line);
    Progress endHeader();
    Progress readChunkSize(QByteArrayView line);
    void takeChunkData();
    Progress takeBody(QByteArrayView bytes);
    Progress complete();
    Progress fail(const QString& reason);

    qint64 m_maxBytes;
    qint64 m_received = 0;
    Stage m_stage = Stage::StatusLine;
    QByteArray m_pending; // bytes not read yet, from m_pendingStart on
    qsizetype m_pendingStart = 0;
    int m_statusCode = 0;
    QString m_reasonPhrase;
    qint64 m_contentLength = -1;
    QByteArray m_transferCoding; // the Transfer-Encoding header's codings, empty without one
    qint64 m_chunkLeft = 0;
    QByteArray m_body;
    QString m_failure;
};
