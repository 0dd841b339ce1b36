/*
 * TCddb owns a drive access and three transports (HTTP client, line socket, SMTP) and routes each
 * transport's events into its own handlers. It keeps the current disc (TOC, disc id, category)
 * together with a fixed array of entry lines. ParseCurrentEntry turns those lines into the disc
 * record, and FormCurrentEntry builds lines from the record. The drive calls re-list the drives,
 * read one drive's TOC and recompute the disc id. Status texts and exchanged data go to optional
 * callbacks.
 */
#include "cddb/Cddb.h"

#include "cddb/CddbLineSocket.h"
#include "cddb/DiscId.h"
#include "cddb/XmcdEntry.h"
#include "vcl/core/Exception.h"

#include <algorithm>

namespace {

constexpr int MaxNoteLength = 70;

// Throws for a negative index or one at or past size; each indexed accessor below checks with it
// first.
void CheckRange(int index, size_t size)
{
    if (index < 0 || size_t(index) >= size)
        throw Exception(QStringLiteral("Range check error"));
}

} // namespace

TCddb::TCddb(QObject* owner, std::unique_ptr<CddbDriveAccess> drives, InitialToc initialToc)
    : QObject(owner), m_drives(std::move(drives)), m_http(new CddbHttpClient(this)),
      m_socket(new CddbLineSocket(this)), m_smtp(new SmtpClient(this))
{
    // These handlers capture this; the destructor clears them again.
    m_http->setDoneHandler([this](const CddbHttpClient::Result& result) { HttpOnRequestDone(result); });
    m_socket->setEvents({
        .connected = [this] { IsConnected(); },
        .closed = [this] { IsDisconnected(); },
        .line = [this](const QString& line) { SocketDataAvailable(line); },
        .failed = [this](const QString& reason) { FailConnection(reason); },
    });
    m_smtp->setEvents({
        .done = [this](SmtpClient::Request request, int error) { SmtpOnRequestDone(request, error); },
        .display = [this](const QString& text) { SmtpOnDisplay(text); },
        .headerLine = [this](QString& line) { SmtpOnHeaderLine(line); },
    });
    // Without a usable drive access InternalTOCRetrieve is not set here, and RequireDriveInterface
    // refuses calls without m_drives.
    if (!m_drives || !m_drives->isAvailable())
        return;
    InternalTOCRetrieve = true;
    ListDrives();
    // A failing first read is of no interest: the host scans when it needs a disc.
    if (initialToc == InitialToc::Read && m_cdRoms.CdRomCount > 0) {
        m_drives->readToc(m_cdRoms, 0, m_cdInfo.TOC);
        // Drive 0 becomes active even when the read failed.
        m_cdRoms.ActiveDrive = 0;
    }
}

TCddb::~TCddb()
{
    // The transports go after this object's members: nothing of theirs may call back.
    m_http->setDoneHandler({});
    m_socket->setEvents({});
    m_smtp->setEvents({});
}

void TCddb::SetNoteToUser(const QString& text)
{
    // Notes are cut to 70 characters.
    m_noteToUser = text.left(MaxNoteLength);
}

QString TCddb::ProxyAddress() const
{
    return m_http->proxyAddress();
}

void TCddb::SetProxyAddress(const QString& address)
{
    m_http->setProxyAddress(address);
}

QString TCddb::ProxyPort() const
{
    return m_http->proxyPort();
}

void TCddb::SetProxyPort(const QString& port)
{
    m_http->setProxyPort(port);
}

int TCddb::requestTimeoutMs() const
{
    return m_http->timeoutMs();
}

void TCddb::setRequestTimeoutMs(int milliseconds)
{
    // One timeout applies to all three transports.
    m_http->setTimeoutMs(milliseconds);
    m_socket->setTimeoutMs(milliseconds);
    m_smtp->setTimeoutMs(milliseconds);
}

QString TCddb::GetEntryLine(int index) const
{
    CheckRange(index, m_entryLines.size());
    return m_entryLines[index];
}

void TCddb::SetEntryLine(int index, const QString& text)
{
    CheckRange(index, m_entryLines.size());
    m_entryLines[index] = text;
}

TServer& TCddb::GetServerByIndex(int index)
{
    CheckRange(index, m_servers.size());
    return m_servers[index];
}

void TCddb::SetServerByIndex(int index, const TServer& server)
{
    CheckRange(index, m_servers.size());
    m_servers[index] = server;
}

bool TCddb::RequireDriveInterface()
{
    if (InternalTOCRetrieve && m_drives)
        return true;
    Status(QStringLiteral("No CD-ROM interface detected!"));
    return false;
}

void TCddb::ListDrives()
{
    // listDrives rewrites m_cdRoms, so the active drive is saved and put back.
    const quint8 active = m_cdRoms.ActiveDrive;
    m_drives->listDrives(m_cdRoms);
    m_cdRoms.ActiveDrive = active;
}

bool TCddb::ReadDrive(quint8 index)
{
    if (index >= m_cdRoms.CdRomCount)
        return false;
    const bool read = m_drives->readToc(m_cdRoms, index, m_cdInfo.TOC);
    if (!read)
        Status(QStringLiteral("No CD in CD/DVD drive!"));
    // The disc id is recomputed from whatever TOC is held, even after a failed read, and the index
    // becomes active either way.
    m_cdInfo.DiscId = CddbDiscIdText(m_cdInfo.TOC);
    m_cdRoms.ActiveDrive = index;
    return read;
}

bool TCddb::ChangeActiveDrive(quint8 index)
{
    if (!RequireDriveInterface())
        return false;
    ListDrives();
    return ReadDrive(index);
}

bool TCddb::ChangeActiveDrivePath(const QString& devicePath)
{
    if (!RequireDriveInterface())
        return false;
    ListDrives();
    int index = 0;
    // When no drive has the path, index ends at CdRomCount and ReadDrive returns false without
    // reading.
    while (index < m_cdRoms.CdRomCount && m_cdRoms.Drives[index].DevicePath != devicePath)
        ++index;
    return ReadDrive(quint8(index));
}

bool TCddb::RefreshDrives()
{
    return ChangeActiveDrive(GetActiveDrive());
}

QString TCddb::GetActiveDrivePath()
{
    if (!RequireDriveInterface())
        return {};
    return m_cdRoms.Drives[m_cdRoms.ActiveDrive].DevicePath;
}

void TCddb::ParseCurrentEntry()
{
    // Parsed into a fresh record first, so a bad line leaves the disc in hand as it was.
    TCDInfo parsed;
    ParseXmcdEntry(m_entryLines, parsed);
    // Only the category survives from the previous record.
    parsed.Category = m_cdInfo.Category;
    m_cdInfo = parsed;
    // The disc id and TOC come from the drive, never from the entry.
    RefreshDrives();
}

bool TCddb::FormCurrentEntry()
{
    // The client text joins ClientName, ClientVersion and ClientComments with spaces.
    const QStringList lines = FormXmcdEntry(
        m_cdInfo, ClientName + QLatin1Char(' ') + ClientVersion + QLatin1Char(' ') + ClientComments);
    // Lines are cleared first, so an entry that is too long leaves them all empty, and lines past
    // a short entry stay empty.
    m_entryLines.fill(QString());
    if (lines.size() > MaxEntryLines) {
        Status(QStringLiteral("CDDB Component Internal Error: the entry does not fit in %1 lines").arg(MaxEntryLines));
        return false;
    }
    std::copy(lines.begin(), lines.end(), m_entryLines.begin());
    return true;
}

void TCddb::Status(const QString& text)
{
    // With no callback set, the text is dropped.
    if (OnStatusMessage)
        OnStatusMessage(this, text);
}

void TCddb::DataExchange(const QString& text)
{
    if (OnDataExchange)
        OnDataExchange(this, text);
}
