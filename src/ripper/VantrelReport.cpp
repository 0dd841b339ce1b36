// The track-list report: the table of the report filled from the track list, and the preview.

#include "ripper/DataModule.h"
#include "ripper/TrackList.h"
#include "ripper/Vantrel.h"

#include "Support/core/Supportlanguage.h"
#include "Support/gui/AnteprimaStampa.h"
#include "vcl/core/NumberText.h"

void TFormVantrel::FillTracksTable()
{
    // The table is emptied and refilled on every call, one row per entry of the track list.
    TTracksTable& table = *DC()->TblTracks;
    table.EmptyTable();
    for (int i = 0; i < TrackList->Count(); ++i) {
        // The lambda captures i by reference, so each call reads a field from the row the loop is
        // on.
        const auto value = [&](const char* name) { return TrackList->Value(i, QString::fromLatin1(name)); };
        table.Append({.Artist = value("CDARTIST"),
                      .CdTitle = value("CDTITLE"),
                      .CdGenre = value("CDGENRE"),
                      .CdYear = StrToIntDef(value("CDYEAR"), 0),
                      .TrackNumber = StrToInt(value("TRACKNUMBER")),
                      .TrackTitle = value("TRACKTITLE"),
                      .TrackLength = value("TRACKLENGTH"),
                      .Comment = value("COMMENT")});
    }
}

void TFormVantrel::PopStampaTracceClick(TObject*)
{
    // The table is filled before the preview exists, so the report shows the track list as it is
    // now.
    FillTracksTable();
    if (!CreateFormAnteprimaStampa(CurrentLanguage()))
        return;
    QString reportFile;
    try {
        // If building the report file throws, the error is shown and the preview form that was
        // already created is scheduled for deletion before returning.
        reportFile = TracksReportFile(CurrentLanguage());
    } catch (...) {
        ReportPreviewError(std::current_exception());
        FormAnteprimaStampa->deleteLater();
        return;
    }
    FormAnteprimaStampa->Execute(reportFile);
}
