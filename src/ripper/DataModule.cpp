/*
 * Holds the track-list report's rows in memory and exposes them to the report engine through a
 * data set that reads the table by reference. TDC owns both, builds the table before the data set
 * that points at it, and registers itself as the one module DC returns until it is destroyed.
 * TracksReportFile finds the report template for a language in the program's Reports folder.
 */
#include "ripper/DataModule.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "vcl/core/Exception.h"

namespace {

TDC* TheDataModule = nullptr;

enum Field { Artist, CdTitle, CdGenre, CdYear, TrackNumber, TrackTitle, TrackLength, Comment };

// h:mm:ss of a track up to 9 hours.
constexpr int TrackLengthSize = 8;

} // namespace

const QStringList& TTracksTable::FieldNames()
{
    static const QStringList names{QStringLiteral("Artist"),     QStringLiteral("CdTitle"),    QStringLiteral("CdGenre"),
                                   QStringLiteral("CdYear"),     QStringLiteral("TrackNumber"), QStringLiteral("TrackTitle"),
                                   QStringLiteral("TrackLength"), QStringLiteral("Comment")};
    return names;
}

int TTracksTable::FieldSize(int field)
{
    // Indexed in the Field order; CdYear and TrackNumber are numbers, hence 0. There is no bounds
    // check, so field must be 0 to 7.
    static const int sizes[] = {128, 128, 128, 0, 0, 128, TrackLengthSize, 1024};
    return sizes[field];
}

void TTracksTable::Append(TTrackRecord row)
{
    // Only the six text fields are cut; with a size of 8 for TrackLength, "10:00:00" becomes
    // "10:00:0".
    for (auto [field, text] : {std::pair{Artist, &row.Artist}, {CdTitle, &row.CdTitle}, {CdGenre, &row.CdGenre},
                               {TrackTitle, &row.TrackTitle}, {TrackLength, &row.TrackLength}, {Comment, &row.Comment}})
        text->truncate(FieldSize(field));
    m_rows.push_back(std::move(row));
}

QVariant TTracksTable::Value(int row, int field) const
{
    const TTrackRecord& record = m_rows.at(row);
    switch (field) {
    case Artist:
        return record.Artist;
    case CdTitle:
        return record.CdTitle;
    case CdGenre:
        return record.CdGenre;
    case CdYear:
        return record.CdYear;
    case TrackNumber:
        return record.TrackNumber;
    case TrackTitle:
        return record.TrackTitle;
    case TrackLength:
        return record.TrackLength;
    // Any field past TrackLength, out-of-range values included, reads as Comment.
    default:
        return record.Comment;
    }
}

TTracksDataSet::TTracksDataSet(const TTracksTable& table) : TReportDataSet(QStringLiteral("ReportTracks")), m_table(table) {}

TDC::TDC()
    : QObject(nullptr), TComponent(this, nullptr), TblTracks(std::make_unique<TTracksTable>()),
      ReportTracks(std::make_unique<TTracksDataSet>(*TblTracks))
{
    SetName(QStringLiteral("DC"));
    TheDataModule = this;
}

TDC::~TDC()
{
    // Clears the registration only if no module built later has taken it over.
    if (TheDataModule == this)
        TheDataModule = nullptr;
}

TDC* DC()
{
    return TheDataModule;
}

QString TracksReportFile(const QString& language)
{
    // Rejecting separators and ".." keeps the name inside the Reports folder; "English" looks for
    // Tracks.English.frf.
    if (language.isEmpty() || language.contains(u'/') || language.contains(u'\\') || language.contains(QStringLiteral("..")))
        throw Exception(QStringLiteral("The language \"%1\" does not name a report template").arg(language));
    // Language names ignore case, as the language files do.
    return FindFileIgnoringCase(GetAppSubDir(QStringLiteral("Reports")), QStringLiteral("Tracks.") + language + QStringLiteral(".frf"));
}
