// The reply parsers of TCddb: one per protocol state, each reading a line's three-digit code
// or its first character.

#include "cddb/Cddb.h"

#include "cddb/CddbText.h"

#include <algorithm>

using enum TParseResult;

// One reply row: code, status text and results; state and loggedIn are applied only when set.
struct TCddb::CodeReply {
    int code;
    const char* text;
    TParseResults results;
    std::optional<ProtocolState> state;
    std::optional<bool> loggedIn;
};

namespace {

// The code of a reply line, or nothing for a line that does not start with three digits.
std::optional<int> LeadingCode(const QString& line)
{
    // Needs at least three characters, so "20" yields nothing.
    if (line.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (line.at(i) < u'0' || line.at(i) > u'9')
            return std::nullopt;
    }
    // After the digit check toInt cannot fail, and the value lies in 0..999.
    return line.left(3).toInt();
}

// The code as the generic parser reads it; raises for a line without one.
int ReplyCode(const QString& line)
{
    // Unlike LeadingCode, DecimalValue trims blanks, so "20 OK" reads as 20, while "OK." throws
    // ECddbReplyError.
    return DecimalValue(line.left(3));
}

bool StartsWith(const QString& line, QChar c)
{
    return !line.isEmpty() && line.at(0) == c;
}

bool StartsWithDigit(const QString& line)
{
    return !line.isEmpty() && line.at(0) >= u'0' && line.at(0) <= u'9';
}

template <class Array>
void ClearAll(Array& entries)
{
    // Resets every entry to its default value, such as an empty string.
    entries.fill(typename Array::value_type{});
}

// Puts value into the first entry isFree accepts; a full array drops it.
template <class Array, class IsFree>
void AddToFirstFree(Array& entries, const typename Array::value_type& value, IsFree isFree)
{
    // isFree decides which entry counts as unused, such as an empty address or an empty string.
    const auto free = std::ranges::find_if(entries, isFree);
    if (free != entries.end())
        *free = value;
}

// Fields cut at single blanks, read from the left; the rest is what follows the last one read.
class FieldReader {
public:
    // Holds a reference, so the line must outlive the reader.
    explicit FieldReader(const QString& line) : m_line(line) {}
    QString next()
    {
        // Once the last field has been taken, m_pos is past the end and every later call returns
        // empty; "a b" yields "a", "b", then "". Two blanks in a row yield an empty field.
        if (m_pos > m_line.size())
            return {};
        qsizetype blank = m_line.indexOf(QLatin1Char(' '), m_pos);
        if (blank < 0)
            blank = m_line.size();
        const QString field = m_line.mid(m_pos, blank - m_pos);
        m_pos = blank + 1;
        return field;
    }
    QString rest() const { return m_pos > m_line.size() ? QString() : m_line.mid(m_pos); }

private:
    const QString& m_line;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<TParseResults> TCddb::ApplyCodeReply(int code, std::span<const CodeReply> table)
{
    // The first row with the code wins; an unset state or loggedIn leaves the current value
    // untouched.
    for (const CodeReply& reply : table) {
        if (reply.code != code)
            continue;
        if (reply.state)
            m_state = *reply.state;
        if (reply.loggedIn)
            m_loggedIn = *reply.loggedIn;
        Status(QString::fromLatin1(reply.text));
        return reply.results;
    }
    // Nothing found lets the caller fall back to generic parsing.
    return std::nullopt;
}

TParseResults TCddb::ParseCodeTable(const QString& line, std::span<const CodeReply> table)
{
    // Rows of the state's table take precedence over the generic reading; for example, 402 during
    // hello reads "Already shook hands" rather than "Server error".
    if (auto results = ApplyCodeReply(ReplyCode(line), table))
        return *results;
    return Parse(line);
}

TParseResults TCddb::Parse(const QString& line)
{
    // These codes are read the same in every state; of them, only 530 closes and logs out.
    static const CodeReply fixed[] = {
        {402, "Server error", {CantPerform, Ready}, {}, {}},
        {408, "CGI environment error", {CantPerform, Ready}, {}, {}},
        {500, "Command syntax error, command unknown, command unimplemented", {SyntaxError, Ready}, {}, {}},
        {530, "Server error, server timeout", {SyntaxError, Ready}, Closed, false},
    };
    const int code = ReplyCode(line);
    if (auto results = ApplyCodeReply(code, fixed))
        return *results;

    QString text;
    TParseResults results;
    // Text and results are built from the hundreds digit and the last two digits: 210 gives
    // "Command OK, more server-to-client output follows" with {OK, MoreInputStoC}; 211 matches no
    // second case and gives only {OK}; a code below 100 gives an empty status.
    switch (code / 100) {
    case 1: text = QStringLiteral("Informative message"); results = {InformativeMessage}; break;
    case 2: text = QStringLiteral("Command OK"); results = {OK}; break;
    case 3: text = QStringLiteral("Command OK so far"); results = {OKSoFar}; break;
    case 4: text = QStringLiteral("Command OK, but cannot be performed"); results = {CantPerform}; break;
    case 5: text = QStringLiteral("Command unimplemented, incorrect, or program error"); results = {SyntaxError}; break;
    default: break;
    }
    switch (code % 100) {
    case 0: text += QStringLiteral(", ready for further commands"); results |= {Ready}; break;
    case 10: text += QStringLiteral(", more server-to-client output follows"); results |= {MoreInputStoC}; break;
    case 20: text += QStringLiteral(", more client-to-server input follows"); results |= {MoreInputCtoS}; break;
    // A x30 code means the server will hang up, so the state becomes Closed and the session logged
    // out.
    case 30:
        text += QStringLiteral(", connection will close");
        results |= {ConnectionCloses};
        m_state = Closed;
        m_loggedIn = false;
        break;
    default: break;
    }
    Status(text);
    return results;
}

TParseResults TCddb::ParseSignOnBanner(const QString& line)
{
    // The banner sets the access mode but leaves the session logged out until the hello handshake.
    static const CodeReply banner[] = {
        {200, "OK, read/write allowed", {OK, Ready}, ReadWriteAllowed, false},
        {201, "OK, read only", {OK, Ready}, ReadOnlyAllowed, false},
        {432, "No connections allowed: permission denied", {CantPerform, ConnectionCloses}, Closed, false},
        {433, "No connections allowed: X users allowed, Y currently active", {CantPerform, ConnectionCloses}, Closed, false},
        {434, "No connections allowed: system load too high", {CantPerform, ConnectionCloses}, Closed, false},
    };
    return ParseCodeTable(line, banner);
}

TParseResults TCddb::ParseHello(const QString& line)
{
    static const CodeReply hello[] = {
        {200, "Handshake successful", {OK, Ready}, HandshakeDone, true},
        {402, "Already shook hands", {CantPerform, Ready}, HandshakeDone, true},
        {431, "Handshake not successful, closing connection", {CantPerform, ConnectionCloses}, Closed, false},
    };
    return ParseCodeTable(line, hello);
}

TParseResults TCddb::ParseProto(const QString& line)
{
    static const CodeReply proto[] = {
        {201, "OK, protocol level now: 5", {OK, Ready}, ProtocolLevel5, {}},
        {501, "Illegal protocol level", {SyntaxError, Ready}, ProtocolLevelIllegal, {}},
        {502, "Protocol level already 5", {SyntaxError, Ready}, ProtocolLevel5, {}},
    };
    return ParseCodeTable(line, proto);
}

TParseResults TCddb::ParseSites(const QString& line)
{
    static const CodeReply sites[] = {
        {401, "No site information available", {CantPerform, Ready}, NoSites, {}},
    };
    // The terminator is checked before codes so that "." always ends the list.
    if (StartsWith(line, u'.')) {
        m_state = SitesReceived;
        Status(QStringLiteral("Got sites"));
        return {OK, Ready};
    }
    const std::optional<int> code = LeadingCode(line);
    // 210 opens a new list, so servers from an earlier list are cleared.
    if (code == 210) {
        Status(QStringLiteral("OK, receiving sites"));
        ClearAll(m_servers);
        return {OK, MoreInputStoC};
    }
    if (code) {
        if (auto results = ApplyCodeReply(*code, sites))
            return *results;
    }
    // Every other line is read as a site entry.
    AddSite(line);
    return {OK, MoreInputStoC};
}

void TCddb::AddSite(const QString& line)
{
    FieldReader fields(line);
    TServer server;
    server.Addr = fields.next();
    server.Type = fields.next().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? TServerType::HTTP
                                                                                       : TServerType::CDDBP;
    // A port that is not a plain decimal number throws, abandoning the line.
    server.Port = DecimalValue(fields.next());
    // Whether the line carries an extra address field is decided by ServerType.
    server.AdditionalAddr = ServerType == TServerType::HTTP ? fields.next() : QStringLiteral("-");
    server.Location.Latitude = fields.next();
    server.Location.Longitude = fields.next();
    server.Location.Description = fields.rest();
    // An entry with an empty address counts as free.
    AddToFirstFree(m_servers, server, [](const TServer& entry) { return entry.Addr.isEmpty(); });
}

TParseResults TCddb::ParseQuery(const QString& line)
{
    static const CodeReply failures[] = {
        {202, "No match found", {OK, Ready}, NoMatch, {}},
        {403, "Database entry is corrupt", {CantPerform, Ready}, NoMatch, {}},
        {409, "No handshake", {CantPerform, Ready}, NoMatch, false},
    };
    TParseResults results;
    const std::optional<int> code = LeadingCode(line);
    if (code == 200) {
        m_state = MatchChosen;
        results = {OK, Ready};
        Status(QStringLiteral("Found exact match"));
        ClearAll(m_matches);
        // After "200 ", the text is the category, the disc id and the title.
        m_matches[0] = TrimControls(line.mid(4));
        // Only -1 from the handler rejects the match; any other value applies entry 0.
        if (AskForMatch() != -1)
            ApplyMatch(m_matches[0]);
        else
            m_state = NoMatch;
    } else if (code == 210 || code == 211) {
        results = {OK, MoreInputStoC};
        Status(code == 210 ? QStringLiteral("Found exact matches") : QStringLiteral("Found inexact matches"));
        ClearAll(m_matches);
        Status(QStringLiteral("OK, receiving matches"));
    } else if (auto failure = code ? ApplyCodeReply(*code, failures) : std::nullopt) {
        results = *failure;
    } else if (StartsWithDigit(line)) {
        results = Parse(line);
    } else if (StartsWith(line, u'.')) {
        results = EndMatchList();
    } else {
        // Lines of a match list fill the first empty slots; extra lines are dropped.
        AddToFirstFree(m_matches, TrimControls(line), &QString::isEmpty);
        results = {OK, MoreInputStoC};
    }
    Status(QStringLiteral("QueryLine Parsed"));
    return results;
}

TParseResults TCddb::EndMatchList()
{
    // The state is set before the handler runs, so OnMatch sees MatchesReceived.
    m_state = MatchesReceived;
    Status(QStringLiteral("Received matches"));
    const int rightOne = AskForMatch();
    // Only a filled entry is a choice; anything else counts as "none".
    if (rightOne >= 0 && rightOne < MaxMatches && !m_matches[rightOne].isEmpty()) {
        ApplyMatch(m_matches[rightOne]);
        m_state = MatchChosen;
    } else {
        m_state = NoMatch;
    }
    return {OK, Ready};
}

// Without a handler the first match is taken.
int TCddb::AskForMatch()
{
    // Stays 0 unless the handler changes it.
    int rightOne = 0;
    if (OnMatch)
        OnMatch(this, m_matches, rightOne);
    return rightOne;
}

void TCddb::ApplyMatch(const QString& matchLine)
{
    // For example, "rock 7a0b3c0d Artist / Title" gives category "rock" and disc id "7a0b3c0d";
    // mid takes at most eight characters, so the title is left out.
    const qsizetype blank = matchLine.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        m_cdInfo.Category = matchLine;
        m_cdInfo.DiscId.clear();
        return;
    }
    m_cdInfo.Category = matchLine.left(blank);
    m_cdInfo.DiscId = matchLine.mid(blank + 1, 8);
}

TParseResults TCddb::ParseRead(const QString& line)
{
    static const CodeReply failures[] = {
        {401, "Specified CDDB entry not found", {CantPerform, Ready}, ReadRefused, {}},
        {402, "Server error", {CantPerform, Ready}, ReadRefused, {}},
        {403, "Database entry is corrupt", {CantPerform, Ready}, ReadRefused, {}},
        {409, "No handshake", {CantPerform, Ready}, ReadRefused, false},
    };
    TParseResults results;
    const std::optional<int> code = LeadingCode(line);
    // 210 starts a new entry, so earlier entry lines are cleared.
    if (code == 210) {
        Status(QStringLiteral("OK, CDDB database entry follows"));
        ClearAll(m_entryLines);
        results = {OK, MoreInputStoC};
    } else if (auto failure = code ? ApplyCodeReply(*code, failures) : std::nullopt) {
        results = *failure;
    } else if (StartsWith(line, u'.')) {
        m_state = EntryRead;
        Status(QStringLiteral("Entry read"));
        results = {OK, Ready};
    } else if (!line.isEmpty() && QStringLiteral("#TDEP").contains(line.at(0))) {
        AddToFirstFree(m_entryLines, TrimControls(line), &QString::isEmpty);
        results = {OK, MoreInputStoC};
    } else {
        // Anything else marks the read refused and goes to Parse; an empty line makes ReplyCode
        // throw there.
        m_state = ReadRefused;
        results = Parse(line);
    }
    Status(QStringLiteral("ReadLine Parsed"));
    return results;
}

void TCddb::ParseSubmit(const QString& line)
{
    static const CodeReply replies[] = {
        {200, "OK, submission has been sent.", {OK, Ready}, {}, {}},
        {500, "Missing required header information.", {SyntaxError, Ready}, {}, {}},
        {501, "Invalid header information.", {SyntaxError, Ready}, {}, {}},
    };
    // Only lines with a code are looked at; the results are discarded and unlisted codes change
    // nothing.
    if (const std::optional<int> code = LeadingCode(line))
        ApplyCodeReply(*code, replies);
}
