// The CDDB lookup of the main window: its commands and the window's side of the lookup.

#include "ripper/Vantrel.h"

#include "ripper/ConfermaLista.h"
#include "ripper/Settings.h"
#include "ripper/TrackList.h"

#include "cddb/Cddb.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

void TFormVantrel::BindCddbEvents()
{
    m_cddbLookup = std::make_unique<TCddbLookup>(*Cddb, *this);
    BtnCdInfo->OnClick = Handler(&TFormVantrel::BtnCdInfoClick);
    PopScaricaInfo->OnClick = Handler(&TFormVantrel::BtnCdInfoClick);
}

void TFormVantrel::BtnCdInfoClick(TObject*)
{
    QueryCddb(false);
}

void TFormVantrel::QueryCddb(bool silent)
{
    // Without a scanned disc there is nothing to ask the server about.
    if (DiscQueryText.isEmpty()) {
        ShowNoCdBox();
        return;
    }
    // The settings dialog may have changed them since the last lookup.
    m_cddbLookup->QueryCddb(DiscQueryText, RipperSettings(), silent);
}

bool TFormVantrel::IsSilentQuery() const
{
    return m_cddbLookup->IsSilentQuery();
}

TTrackList& TFormVantrel::LookupTracks()
{
    return *TrackList;
}

std::unique_ptr<TStringList> TFormVantrel::ChooseMatches(const QString& caption, const TStrings& entries)
{
    return ExecuteConfermaLista(caption, entries, true);
}

void TFormVantrel::ShowCddbResult()
{
    FillTrackListView(*TrackList, true);
    // The track in the player stays selected, with its new tags.
    if (PlayingTrack > 0 && CheckListTracce->topLevelItemCount() >= PlayingTrack) {
        SelectTrack(PlayingTrack - 1);
        ShowTrackTags();
    }
}

void TFormVantrel::ContinueSilentRip()
{
    SetAllChecked(true);
    StartProcessing(true);
}
