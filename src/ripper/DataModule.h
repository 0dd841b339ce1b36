#pragma once
// The ripper's data module: the in-memory table of the track-list report and the report's
// data set over it. Created by main after the main window; lives until the program ends.
// GUI thread only.

#include "Support/gui/ReportEngine.h"
#include "vcl/widgets/Component.h"

#include <QObject>
#include <memory>
#include <vector>

// One row of TblTracks.
struct TTrackRecord {
    QString Artist;
    QString CdTitle;
    QString CdGenre;
    int CdYear = 0;
    int TrackNumber = 0;
    QString TrackTitle;
    QString TrackLength;
    QString Comment;
};

// The table of the report: its fields in order, texts cut to their sizes when appended.
class TTracksTable {
public:
    static const QStringList& FieldNames();
    // The size of a text field, 0 for a number.
    static int FieldSize(int field);

    void EmptyTable() { m_rows.clear(); }
    void Append(TTrackRecord row);
    int RecordCount() const { return int(m_rows.size()); }
    const TTrackRecord& Row(int index) const { return m_rows.at(index); }
    QVariant Value(int row, int field) const;

private:
    std::vector<TTrackRecord> m_rows;
};

// The report's data set "ReportTracks" over TblTracks.
class TTracksDataSet : public TReportDataSet {
public:
    explicit TTracksDataSet(const TTracksTable& table);
    QStringList Fields() const override { return TTracksTable::FieldNames(); }
    int RowCount() const override { return m_table.RecordCount(); }
    QVariant Value(int row, int field) const override { return m_table.Value(row, field); }

private:
    const TTracksTable& m_table;
};

class TDC : public QObject, public TComponent {
    Q_OBJECT
public:
    TDC();
    ~TDC() override;

    std::unique_ptr<TTracksTable> TblTracks;
    std::unique_ptr<TTracksDataSet> ReportTracks;
};

// The one data module, while it lives.
TDC* DC();

// The report template of language: Reports/Tracks.<language>.frf in the program folder, the
// language matched without regard to case (an exact match first).
// Raises Exception for a language that is not a plain file name.
QString TracksReportFile(const QString& language);
