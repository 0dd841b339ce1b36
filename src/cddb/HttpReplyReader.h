#pragma once
// Reads an HTTP/1.x reply as its bytes arrive: the status line, the header and the body, all
// within one size limit, so no part of a reply can grow without bound. Knows no connection:
// the client hands in what it receives and tells when the connection has ended.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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
    enum class Stage { StatusLine, Header, Body, Done };

    Progress readHeadLines();
    bool readStatusLine(QByteArrayView line);
    void readHeaderLine(QByteArrayView line);
    Progress takeBody(QByteArrayView bytes);
    Progress fail(const QString& reason);

    qint64 m_maxBytes;
    qint64 m_received = 0;
    Stage m_stage = Stage::StatusLine;
    QByteArray m_head; // status line and header bytes not read yet
    int m_statusCode = 0;
    QString m_reasonPhrase;
    qint64 m_contentLength = -1;
    QByteArray m_body;
    QString m_failure;
};
