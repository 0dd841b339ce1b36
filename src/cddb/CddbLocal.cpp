// The local database: each operation loads the local CDDB library, makes one call and frees it.

#include "cddb/Cddb.h"

#include "Support/core/Supportfolders.h"
#include "cddb/LocalCddb.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <algorithm>

namespace {

// Never the working directory: a relative path is one in the program folder.
QString InProgramFolder(const QString& path)
{
    // For example, "LocalCDDB" becomes the program folder joined with it, and "../db" is cleaned
    // relative to that folder.
    return QDir::isAbsolutePath(path) ? path : QDir::cleanPath(PathJoin(GetAppDir(), path));
}

} // namespace

int TCddb::WithLocalCddb(const std::function<int(TLocalCDDB&)>& call)
{
    // When the library fails to load, call is never made, -1 is returned, and the bridge is freed
    // when it leaves scope.
    std::unique_ptr<TLocalCDDB> bridge;
    try {
        bridge = std::make_unique<TLocalCDDB>(InProgramFolder(LocalCDDBDLLPath));
    } catch (const Exception&) {
        Status(QStringLiteral("LocalCDDB.so not found or invalid"));
        return -1;
    }
    // The trailing delimiter lets the library treat DatabaseFolder as a prefix for file names.
    bridge->DatabaseFolder = IncludeTrailingPathDelimiter(InProgramFolder(LocalCDDBPath));
    return call(*bridge);
}

void TCddb::ReportLocalResult(int result, std::initializer_list<std::pair<int, const char*>> texts)
{
    // Every pair whose value equals result is reported, and an unlisted result such as 0 reports
    // nothing.
    for (const auto& [value, text] : texts) {
        if (value == result)
            Status(QString::fromLatin1(text));
    }
}

int TCddb::ParseEntry()
{
    return WithLocalCddb([this](TLocalCDDB& bridge) {
        // The category is saved before parsing and put back after RefreshDrives, so neither step
        // changes the category the entry was found under.
        const QString category = m_cdInfo.Category;
        const int result = bridge.ParseCDDBString(m_cdInfo, m_entryLines);
        RefreshDrives();
        m_cdInfo.Category = category;
        ReportLocalResult(result, {{-4, "The entry is corrupt"}});
        return result;
    });
}

int TCddb::FormEntry()
{
    return WithLocalCddb([this](TLocalCDDB& bridge) {
        // Clears entries from the start up to the first empty one; entries after an empty slot
        // stay as they are.
        std::fill(m_entryLines.begin(), std::ranges::find(m_entryLines, QString()), QString());
        const int result = bridge.CreateCDDBString(m_cdInfo, m_entryLines);
        ReportLocalResult(result, {{-1, "The buffer is too small"}});
        return result;
    });
}

int TCddb::SaveInfoToLocalCDDB()
{
    return WithLocalCddb([this](TLocalCDDB& bridge) {
        // Entries without a category are stored under "misc", and the revision is raised before
        // the write.
        if (m_cdInfo.Category.isEmpty())
            m_cdInfo.Category = QStringLiteral("misc");
        ++m_cdInfo.Revision;
        const int result = bridge.WriteCDData(m_cdInfo);
        ReportLocalResult(result, {{-1, "Invalid arguments"},
                                   {-2, "Error creating the directory"},
                                   {-3, "Error creating the file"},
                                   {-4, "Error writing to file"}});
        return result;
    });
}

int TCddb::ReadInfoFromLocalCDDB()
{
    const int result = WithLocalCddb([this](TLocalCDDB& bridge) {
        const int read = bridge.ReadCDData(m_cdInfo);
        ReportLocalResult(read, {{-1, "Invalid arguments"},
                                 {-2, "Couldn't find the file"},
                                 {-3, "Error reading file"},
                                 {-4, "The file is corrupt"}});
        return read;
    });
    // A failed read leaves the disc in hand and its entry as they were.
    if (result >= 0)
        FormEntry();
    return result;
}

TMatches& TCddb::FindMatchesFromLocalCDDB(TMatches& matches)
{
    // Clearing first means a failed search, or a library that will not load, returns all-empty
    // matches.
    matches.fill(TMatch{});
    WithLocalCddb([&](TLocalCDDB& bridge) {
        const int result = bridge.FindMatches(m_cdInfo, matches);
        // Only a result of 0 counts as a find; every other value reports none.
        Status(result == 0 ? QStringLiteral("Match(es) found from local CD database")
                           : QStringLiteral("No match(es) found from local CD database"));
        return result;
    });
    return matches;
}
