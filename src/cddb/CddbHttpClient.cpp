#include "cddb/CddbHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <utility>

namespace {

constexpr quint16 DefaultHttpPort = 80;

} // namespace

CddbHttpClient::CddbHttpClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CddbHttpClient::onTimeout);
}

CddbHttpClient::~CddbHttpClient()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool CddbHttpClient::get(const QUrl& url)
{
    QNetworkRequest request;
    if (!prepare(url, request))
        return false;
    watch(m_manager->get(request));
    return true;
}

bool CddbHttpClient::post(const QUrl& url, const QByteArray& body, const QList<Header>& headers)
{
    QNetworkRequest request;
    if (!prepare(url, request))
        return false;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    watch(m_manager->post(request, body));
    return true;
}

bool CddbHttpClient::prepare(const QUrl& url, QNetworkRequest& request)
{
    if (!url.isValid() || url.host().isEmpty()) {
        m_reason = QStringLiteral("Invalid URL");
        return false;
    }
    // No proxy unless one is set: the environment's proxy must not reroute the lookup.
    if (m_proxyAddress.isEmpty()) {
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        bool portOk = false;
        const quint16 port = m_proxyPort.toUShort(&portOk);
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_proxyAddress, portOk ? port : DefaultHttpPort));
    }
    request.setUrl(url);
    m_reason.clear();
    return true;
}

void CddbHttpClient::watch(QNetworkReply* reply)
{
    m_reply = reply;
    m_timedOut = false;
    m_tooLong = false;
    m_body.clear();
    m_largestHeld = 0;
    reply->setReadBufferSize(ReadChunkBytes);
    connect(reply, &QNetworkReply::readyRead, this, &CddbHttpClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &CddbHttpClient::onFinished);
    m_timer.start(m_timeoutMs);
}

void CddbHttpClient::onReadyRead()
{
    if (m_reply && !takeArrivedBytes())
        m_reply->abort(); // finishes the reply at once
}

bool CddbHttpClient::takeArrivedBytes()
{
    const qint64 arrived = m_reply->bytesAvailable();
    m_largestHeld = std::max(m_largestHeld, m_body.size() + arrived);
    if (m_tooLong || m_body.size() + arrived > MaxReplyBytes) {
        m_tooLong = true;
        m_body.clear();
        return false;
    }
    m_body += m_reply->readAll();
    return true;
}

void CddbHttpClient::onTimeout()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort(); // finishes the reply at once
}

void CddbHttpClient::onFinished()
{
    m_timer.stop();
    const bool complete = takeArrivedBytes();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    Result result;
    if (m_tooLong) {
        result.reason = QStringLiteral("Reply longer than %1 bytes").arg(MaxReplyBytes);
    } else if (m_timedOut) {
        result.reason = QStringLiteral("Request timed out");
    } else if (reply->error() != QNetworkReply::NoError) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.reason = phrase.isEmpty() ? reply->errorString() : phrase;
    } else {
        result.ok = complete;
        result.body = std::exchange(m_body, {});
        result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }
    m_reason = result.reason;
    if (m_onDone)
        m_onDone(result);
}
