/*
 * Supplies the test data set and the helpers shared by the report tests. The data set is
 * registered as "ReportTracks" and gives every row the same artist, album, genre and year, with
 * its own number, title and length. When there are at least two tracks, track 2 is replaced by the
 * markup title and the long length 1:15:00. PreparedTracks prepares the shipped English template.
 */
#include "ReportTestKit.h"

#include "Support/gui/ReportTemplate.h"

TestTracksDataSet::TestTracksDataSet(int tracks) : TReportDataSet(QStringLiteral("ReportTracks"))
{
    for (int i = 1; i <= tracks; ++i)
        Tracks.push_back({i, QStringLiteral("Song %1").arg(i), QStringLiteral("3:%1").arg(i % 60, 2, 10, QLatin1Char('0'))});
    if (tracks >= 2)
        Tracks[1] = {2, MarkupTitle(), QStringLiteral("1:15:00")};
}

QStringList TestTracksDataSet::Fields() const
{
    return {QStringLiteral("Artist"),      QStringLiteral("CdTitle"),    QStringLiteral("CdGenre"),
            QStringLiteral("CdYear"),      QStringLiteral("TrackNumber"), QStringLiteral("TrackTitle"),
            QStringLiteral("TrackLength"), QStringLiteral("Comment")};
}

QVariant TestTracksDataSet::Value(int row, int field) const
{
    // Field indexes follow the order of Fields(). Comment and any unknown index give an empty
    // string.
    const TestTrack& track = Tracks.at(row);
    switch (field) {
    case 0:
        return QStringLiteral("The Band");
    case 1:
        return QStringLiteral("The Album");
    case 2:
        return QStringLiteral("Rock");
    case 3:
        return 1999;
    case 4:
        return track.Number;
    case 5:
        return track.Title;
    case 6:
        return track.Length;
    default:
        return QString();
    }
}

QString MarkupTitle()
{
    return QStringLiteral("Tom & Jerry <live> \"x\", café");
}

QString ShippedTemplate(const QString& language)
{
    return QStringLiteral(KESTRUN_RESOURCES "/Reports/Tracks.%1.frf").arg(language);
}

TPreparedReport PreparedTracks(const TestTracksDataSet&)
{
    // The print context of the preview, which nobody fills.
    return PrepareReport(ReadReportTemplate(ShippedTemplate(QStringLiteral("English"))), [](const QString& name, QVariant& value) {
        if (name.startsWith(QStringLiteral("ContestoStampa.")))
            value = QString();
    });
}
