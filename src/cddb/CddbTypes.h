#pragma once
// The records and events of the CDDB client: what one lookup fills and what it reports.
// Plain values, owned by whoever holds them.

#include "cdengine/Aspicd.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <initializer_list>

enum class TServerType { CDDBP = 0, HTTP = 1 };
enum class TSubmissionType { TEST = 0, SUBMIT = 1 };

enum class TParseResult {
    SyntaxError,
    CantPerform,
    InformativeMessage,
    OKSoFar,
    OK,
    ConnectionCloses,
    MoreInputCtoS,
    MoreInputStoC,
    Ready,
};

// A set of parse results in 16 bits: bit n stands for the n-th result.
class TParseResults {
public:
    constexpr TParseResults() = default;
    constexpr TParseResults(std::initializer_list<TParseResult> results)
    {
        for (const TParseResult result : results)
            m_bits |= bitOf(result);
    }
    constexpr bool contains(TParseResult result) const { return (m_bits & bitOf(result)) != 0; }
    constexpr quint16 bits() const { return m_bits; }
    constexpr TParseResults& operator|=(TParseResults other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    friend constexpr TParseResults operator|(TParseResults a, TParseResults b) { return a |= b; }
    friend constexpr bool operator==(TParseResults, TParseResults) = default;

private:
    static constexpr quint16 bitOf(TParseResult result) { return quint16(1u << int(result)); }
    quint16 m_bits = 0;
};

inline constexpr int MaxMatches = 100;
inline constexpr int MaxServers = 100;
inline constexpr int MaxEntryLines = 512;

using TStringArray = std::array<QString, 100>;
// Match lines of a query: category, blank, disc id, blank, disc title.
using TMatchArray = std::array<QString, MaxMatches>;

struct TMatch {
    QString Category;
    QString DiscId;
};
using TMatches = std::array<TMatch, 100>;

struct TLocation {
    QString Latitude;
    QString Longitude;
    QString Description;
};

struct TServer {
    QString Addr;
    QString AdditionalAddr; // CDDB script path on an HTTP server, "-" for a line-protocol server
    TServerType Type = TServerType::CDDBP;
    qint32 Port = 0;
    TLocation Location;
};
using TServerArray = std::array<TServer, MaxServers>;

// One disc as the database knows it; texts may hold CR LF and tabs once an entry is parsed.
struct TCDInfo {
    QString DiscId; // 8 lower-case hexadecimal digits
    QString Artist;
    QString Title;
    QString Year;
    QString Genre;
    QString ExtD;
    TStringArray TTitle;
    TStringArray ExtT;
    QString Category;
    qint32 Revision = 0;
    TCdToc TOC;
};

using TStatusEvent = std::function<void(QObject* Sender, const QString& Status)>;
// RightOne arrives as 0; the handler sets the index of the chosen match, or -1 for none.
using TMatchEvent = std::function<void(QObject* Sender, const TMatchArray& Matches, int& RightOne)>;
