/*
 * Runs disc lookups one at a time: a query, then a read of the chosen match, whose progress and
 * results come back as status texts through the callbacks set in the constructor. A request made
 * while one runs waits in one slot, merged with or replacing an earlier waiting one, and starts
 * from a zero-interval timer once the running lookup ends or fails. m_cddb.Tag carries a one-click
 * rip's silent flag from request to result and is cleared at every end. A result is applied only
 * while no processing runs and the list still shows the disc asked about; while the host holds the
 * list it is kept until ReleaseHeldResult.
 */
#include "ripper/CddbLookup.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "cddb/Cddb.h"
#include "ripper/Settings.h"
#include "ripper/TrackList.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString QueryParsed = QStringLiteral("Query Parsed");
const QString QueryLineParsed = QStringLiteral("QueryLine Parsed");
const QString ReadLineParsed = QStringLiteral("ReadLine Parsed");
const QString ReadParsed = QStringLiteral("Read Parsed");
const QString InternalError = QStringLiteral("CDDB Component Internal Error:");

// Texts that only mark progress and tell nothing about a reply.
bool IsProgressText(const QString& status)
{
    static const QStringList progress = {QueryLineParsed, ReadLineParsed, QueryParsed, ReadParsed};
    return progress.contains(status);
}

QString FailedText(const QString& reason)
{
    const QString failed = Translate(QStringLiteral("MSG_CDDB_KO"), QStringLiteral("Errore nell'interrogazione CDDB"));
    return reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason;
}

// A result, or a one-click rip, for a disc the list no longer shows.
QString OtherDiscText()
{
    return Translate(QStringLiteral("MSG_CDDB_OTHER_DISC"), QStringLiteral("Risultato CDDB non applicato: il CD è cambiato"));
}

} // namespace

TCddbLookup::TCddbLookup(TCddb& cddb, TCddbLookupHost& host) : m_cddb(cddb), m_host(host)
{
    // Defaults for the lookup object; Start overwrites the server's address, path, type, port and
    // mail user from the settings of each request.
    m_cddb.ClientName = QStringLiteral("Sorvell");
    m_cddb.ClientComments = QStringLiteral("This is Sorvell");
    m_cddb.SetNoteToUser(QStringLiteral("Submitted using Sorvell"));
    m_cddb.ServerAdditionalAddr = QStringLiteral("/~cddb/cddb.cgi");
    m_cddb.ServerType = TServerType::HTTP;
    m_cddb.SetProxyPort(QStringLiteral("80"));
    m_cddb.SubmissionType = TSubmissionType::TEST;
    m_cddb.MailServerPort = QStringLiteral("smtp");
    m_cddb.LocalCDDBPath = QStringLiteral("./");
    m_cddb.LocalCDDBDLLPath = QStringLiteral("./LocalCDDB.so");
    m_cddb.InternalTOCRetrieve = false;
    m_cddb.OnStatusMessage = [this](QObject* sender, const QString& status) { CddbStatusMessage(sender, status); };
    m_cddb.OnDataExchange = [this](QObject* sender, const QString& text) { CddbDataExchange(sender, text); };
    m_cddb.OnMatch = [this](QObject* sender, const TMatchArray& matches, int& rightOne) {
        CddbMatch(sender, matches, rightOne);
    };
    m_cddb.OnRequestDone = [this] { CddbRequestDone(); };
    // Zero interval, single shot: a waiting lookup starts from the event loop, not inside the
    // callback that ended the lookup before it.
    m_startWaiting.setSingleShot(true);
    m_startWaiting.setInterval(0);
    QObject::connect(&m_startWaiting, &QTimer::timeout, &m_startWaiting, [this] { StartWaitingLookup(); });
}

TCddbLookup::~TCddbLookup()
{
    // The callbacks capture this, and m_cddb is held by reference, so they are cleared before this
    // object goes.
    m_cddb.OnStatusMessage = nullptr;
    m_cddb.OnDataExchange = nullptr;
    m_cddb.OnMatch = nullptr;
    m_cddb.OnRequestDone = nullptr;
}

void TCddbLookup::QueryCddb(const QString& discQueryText, const TRipperSettings& settings, bool silent)
{
    Request request{discQueryText, settings, silent};
    // Only one lookup runs; a later one waits for its turn.
    if (IsLookingUp())
        WaitForTurn(std::move(request));
    else
        Start(request);
}

void TCddbLookup::Start(const Request& request)
{
    const TRipperSettings& settings = request.settings;
    m_cddb.ServerAddr = settings.ServerAddr;
    m_cddb.ServerAdditionalAddr = settings.ServerAdditionalAddr;
    m_cddb.ServerType = settings.ServerTypeHttp ? TServerType::HTTP : TServerType::CDDBP;
    m_cddb.ServerPort = settings.ServerPort;
    m_cddb.EmailUser = settings.EmailUser;
    // Set before the request starts, so a request that fails at once ends the silent flag too.
    m_cddb.Tag = request.silent ? 1 : 0;
    // Phase, last reply, disc text and held flag are all reset before the request, which may
    // report back while it is being sent.
    m_phase = Phase::Querying;
    m_lastReply.clear();
    m_discQueryText = request.discQueryText;
    m_resultHeld = false;
    // The phase check skips a second failure when a callback during the call has already failed
    // the lookup and set Idle.
    if (m_cddb.http_query_gen(QStringLiteral("cddb query ") + request.discQueryText) != 0 && m_phase == Phase::Querying)
        Fail(m_lastReply);
}

// Example: a silent request for the disc being looked up without the silent flag is not answered
// by that lookup, so it waits.
bool TCddbLookup::AnsweredByTheLookupUnderWay(const Request& request) const
{
    // A one-click rip needs a silent lookup; any lookup gives the titles.
    return m_phase != Phase::Idle && request.discQueryText == m_discQueryText && (IsSilentQuery() || !request.silent);
}

void TCddbLookup::WaitForTurn(Request request)
{
    // Same disc asked again: the silent flag is kept if either request had it, so a one-click rip
    // is not lost.
    if (m_waiting && m_waiting->discQueryText == request.discQueryText) {
        request.silent = request.silent || m_waiting->silent;
    } else if (m_waiting && m_waiting->silent) {
        // Another disc has been scanned since that one-click rip asked for its lookup.
        m_host.SetStatus(2, OtherDiscText());
    }
    // A request the running lookup already answers is dropped, and so is the older one it merged
    // with.
    if (AnsweredByTheLookupUnderWay(request))
        m_waiting.reset();
    else
        m_waiting = std::move(request);
}

void TCddbLookup::StartWaitingLookupLater()
{
    if (m_waiting)
        m_startWaiting.start();
}

void TCddbLookup::StartWaitingLookup()
{
    // The slot is emptied before Start, so a Start that fails at once finds no request left to
    // restart.
    if (const std::optional<Request> request = std::exchange(m_waiting, std::nullopt))
        Start(*request);
}

bool TCddbLookup::IsSilentQuery() const
{
    return m_cddb.Tag == 1;
}

void TCddbLookup::CddbDataExchange(QObject* /*Sender*/, const QString& /*text*/)
{
    m_host.SetStatus(1, Translate(QStringLiteral("MSG_CDDB_INQUIRY"), QStringLiteral("Interrogazione CDDB in corso")));
}

// Only a parsed entry is a result: "Found inexact matches" comes before any entry is read, so
// it goes to the log like every other text.
void TCddbLookup::CddbStatusMessage(QObject* /*Sender*/, const QString& status)
{
    m_host.AddLogLine(status);
    // A parsed query leads straight to reading the chosen match.
    if (status == QueryParsed) {
        ReadChosenMatch();
    } else if (status == ReadParsed) {
        // The read is over: the lookup is idle whether or not its result is applied now.
        m_phase = Phase::Idle;
        // The user is confirming targets named by the list as it is.
        if (m_host.HoldsTrackList())
            m_resultHeld = true;
        else
            CompleteRead();
        StartWaitingLookupLater();
    } else if (status.startsWith(InternalError)) {
        // The reason given is the text after the error prefix.
        Fail(status.mid(InternalError.size()).trimmed());
    }
    // m_lastReply keeps the last text with content, which later serves as the reason of a failure.
    if (!IsProgressText(status))
        m_lastReply = status;
}

void TCddbLookup::CompleteRead()
{
    if (m_host.IsProcessing()) {
        // The run reads the track values: this result must not change them.
        m_cddb.Tag = 0;
        m_host.SetStatus(2, Translate(QStringLiteral("MSG_CDDB_NOT_APPLIED"),
                                      QStringLiteral("Risultato CDDB non applicato: elaborazione in corso")));
        return;
    }
    if (!ListsTheDiscAskedAbout()) {
        // Another disc was scanned meanwhile: these titles are not its titles.
        m_cddb.Tag = 0;
        m_host.SetStatus(2, OtherDiscText());
        return;
    }
    // Reached only for a result that applies to the list as it is now.
    m_host.SetStatus(0, Translate(QStringLiteral("MSG_CDDB_OK"),
                                  QStringLiteral("Interrogazione CDDB terminata con  successo")));
    ApplyCddbResult(IsSilentQuery());
}

bool TCddbLookup::ListsTheDiscAskedAbout() const
{
    return m_host.ListedDiscQuery() == m_discQueryText;
}

void TCddbLookup::ReleaseHeldResult()
{
    // The flag is cleared as it is read, so a held result is applied at most once.
    if (std::exchange(m_resultHeld, false))
        CompleteRead();
}

void TCddbLookup::EndOneClickRip()
{
    // The running lookup and the waiting one both lose the silent flag, so neither continues a rip
    // once it ends.
    m_cddb.Tag = 0;
    if (m_waiting)
        m_waiting->silent = false;
}

void TCddbLookup::ReadChosenMatch()
{
    m_phase = Phase::Reading;
    // A read that cannot start tells only that; the query's own answer says why.
    const QString queryAnswer = m_lastReply;
    // As in Start, a read that has already failed through a callback is not failed twice.
    if (m_cddb.http_read() != 0 && m_phase == Phase::Reading)
        Fail(queryAnswer);
}

void TCddbLookup::CddbRequestDone()
{
    // A refused read shows only in the state at request's end, so it is checked here.
    if (m_phase == Phase::Reading && m_cddb.State() == TCddb::ReadRefused)
        Fail(m_lastReply);
}

void TCddbLookup::Fail(const QString& reason)
{
    m_phase = Phase::Idle;
    // A one-click rip stops here: nothing is checked or started.
    m_cddb.Tag = 0;
    m_host.SetStatus(2, FailedText(reason));
    // A failed lookup still lets the waiting one start.
    StartWaitingLookupLater();
}

void TCddbLookup::CddbMatch(QObject* /*Sender*/, const TMatchArray& matches, int& RightOne)
{
    TStringList entries;
    entries.CaseSensitive = true;
    std::vector<int> positions;
    // Blank entries are dropped; positions maps each kept entry back to its index among the
    // matches.
    for (int i = 0; i < int(matches.size()); ++i) {
        if (!matches[i].trimmed().isEmpty()) {
            entries.Add(matches[i]);
            positions.push_back(i);
        }
    }
    // Nobody chooses for a disc the list no longer shows: its result is dropped anyway.
    if (IsSilentQuery() || entries.Count() < 2 || !ListsTheDiscAskedAbout())
        return;
    const std::unique_ptr<TStringList> chosen =
        m_host.ChooseMatches(Translate(QStringLiteral("TTL_MULTIMATCH"), QStringLiteral("Corrispondenze multiple")), entries);
    if (!chosen || chosen->Count() == 0)
        return;
    // Example: matches "a", " ", "b" give entries a and b with positions 0 and 2; choosing b sets
    // RightOne to 2. Case-sensitive lookup finds the entry exactly as chosen.
    const int index = entries.IndexOf(chosen->Strings(0));
    if (index >= 0)
        RightOne = positions[index];
}

void TCddbLookup::ApplyCddbResult(bool silent)
{
    // Cleared before the tracks change, so the silent flag ends with this result even when silent
    // is true.
    m_cddb.Tag = 0;
    TTrackList& tracks = m_host.LookupTracks();
    for (int i = 0; i < tracks.Count(); ++i) {
        // Each row's text becomes the track title; then its values are rewritten as well.
        tracks.SetStrings(i, CddbValue(i, QStringLiteral("TRACKTITLE")));
        UpdateTrackFromCddb(i);
    }
    m_host.ShowCddbResult();
    if (silent)
        m_host.ContinueSilentRip();
}

void TCddbLookup::UpdateTrackFromCddb(int index)
{
    TStringList& values = *m_host.LookupTracks().ValueList(index);
    for (const char* name : {"TRACKNUMBER", "CDARTIST", "CDTITLE", "CDGENRE", "CDYEAR", "TRACKTITLE"})
        SetTrackValue(values, QLatin1String(name), CddbValue(index, QLatin1String(name)));
}

QString TCddbLookup::CddbValue(int index, const QString& name) const
{
    const TCDInfo& info = m_cddb.GetCDInfo();
    const QString key = name.toUpper();
    // Numbered from 1: index 0 is track 1.
    if (key == QLatin1String("TRACKNUMBER"))
        return QString::number(index + 1);
    if (key == QLatin1String("TRACKTITLE"))
        return index >= 0 && index < int(info.TTitle.size()) ? CleanCddbText(info.TTitle[index]) : QString();
    if (key == QLatin1String("CDTITLE"))
        return CleanCddbText(info.Title);
    if (key == QLatin1String("CDARTIST"))
        return CleanCddbText(info.Artist);
    if (key == QLatin1String("CDYEAR"))
        return CleanCddbText(info.Year);
    if (key == QLatin1String("CDGENRE"))
        return CleanCddbText(info.Genre);
    // Any other name gets this fixed marker text rather than an empty one.
    return QStringLiteral(">$%$<");
}

void SetTrackValue(TStrings& values, const QString& name, const QString& value)
{
    // Only the first line with the name is removed; the new line is appended at the end, so the
    // value changes its place.
    const int line = values.IndexOfName(name);
    if (line >= 0)
        values.Delete(line);
    values.Add(name + QLatin1Char('=') + value);
}

QString CleanCddbText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    // A sequence goes whole with its ESC: its letters are no part of the title.
    for (const QChar c : ReplaceLineBreaks(WithoutEscapeSequences(text), QStringLiteral(" "))) {
        // Tabs and line or paragraph separators become spaces, other control characters are
        // dropped: " Live\tSet " gives "Live Set".
        if (c == u'\t' || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            clean += u' ';
        else if (c.category() != QChar::Other_Control)
            clean += c;
    }
    // Spaces at both ends, including those left by the replacements, are cut.
    return clean.trimmed();
}
