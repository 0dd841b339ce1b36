#pragma once
// A track list of the report tests: the data set "ReportTracks" of the shipped templates, with
// a title of mark-up and separators and a track of 75 minutes.

#include "Support/gui/ReportEngine.h"

#include <QString>
#include <vector>

struct TestTrack {
    int Number;
    QString Title;
    QString Length;
};

class TestTracksDataSet : public TReportDataSet {
public:
    explicit TestTracksDataSet(int tracks);
    QStringList Fields() const override;
    int RowCount() const override { return int(Tracks.size()); }
    QVariant Value(int row, int field) const override;

    std::vector<TestTrack> Tracks;
};

// The title of track 2, which holds every character that mark-up or CSV could take for its own.
QString MarkupTitle();
// The shipped template of language.
QString ShippedTemplate(const QString& language);
// The report of the English template over tracks.
TPreparedReport PreparedTracks(const TestTracksDataSet& tracks);
