// The disc scan, the track list with its check marks, and the tag panel of the main window.

#include "ripper/Vantrel.h"

#include "ripper/DiscScan.h"
#include "ripper/TrackList.h"
#include "ripper/TrackTags.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "cdengine/CdReader.h"
#include "cdengine/Mcicdplayer.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

namespace {

QString Text(const char* id, const char* defaultText)
{
    // Looks up the translation by id, with the UTF-8 default used as the fallback text.
    return Translate(QLatin1String(id), QString::fromUtf8(defaultText));
}

} // namespace

void TFormVantrel::BindTrackEvents()
{
    BtnScanCD->OnClick = Handler(&TFormVantrel::BtnScanCDClick);
    PopAnalizzaCD->OnClick = Handler(&TFormVantrel::BtnScanCDClick);
    BtnCheckAll->OnClick = Handler(&TFormVantrel::BtnCheckAllClick);
    PopSelezionaTutto->OnClick = Handler(&TFormVantrel::PopSelezionaTuttoClick);
    PopInvertiSelezione->OnClick = Handler(&TFormVantrel::PopInvertiSelezioneClick);
    // Mouse and keys both move the selection; the tags follow it.
    connect(CheckListTracce, &QTreeWidget::itemSelectionChanged, this, [this] { Guarded([this] { CheckListTracceClick(this); }); });
    // A mark changed during a run reaches the worker: a track it has not begun is skipped.
    connect(CheckListTracce, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // itemChanged fires for any change to an item, including the setCheckState calls made by
        // SetTrackChecks, so bulk changes also reach the worker row by row.
        if (Worker)
            Worker->SetTrackChecked(CheckListTracce->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    // Every tag field's edit gets TagChange, which writes the panel back to the selected track
    // unless LoadingTags is set.
    for (const TTagField& field : TrackTagFields)
        TagEdit(field)->OnChange = Handler(&TFormVantrel::TagChange);
}

void TFormVantrel::BtnScanCDClick(TObject*)
{
    ScanCd(false);
}

bool TFormVantrel::ScanCd(bool)
{
    // The worker reads through the same Reader, so scanning is refused during a run.
    if (Worker)
        return false;
    SetStatus(1, Text("MSG_START_CD_SCAN", "Inizializzazione lettura CD"));
    const QString drive = SelectedDriveLetter();
    if (drive.isEmpty() || !Reader->Open(drive)) {
        // Why, when the drive or the image says: once, here, never from the media poll.
        const QString reason = drive.isEmpty() ? QString() : Reader->LastError();
        ShowNoCdBox(reason);
        const QString failed = Text("MSG_CD_SCAN_FAILED", "Lettura CD fallita");
        SetStatus(2, reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason);
        return false;
    }
    // The identity is stored before the list is read. PrepareAndStart later compares its snapshot
    // against this stored value and against the disc it reads again.
    const QString queryText = ::DiscQueryText(*Reader);
    SetStatus(1, TranslateFormat(QStringLiteral("MSG_CDID_IS"), QStringLiteral("CD identificato con id '{0}'"), {queryText}));
    DiscQueryText = queryText;
    ReadTrackList();
    return true;
}

void TFormVantrel::ShowNoCdBox(const QString& reason)
{
    const QString noCd = Text("MSG_NOCD", "Nessun CD rilevato. Il CD è stato inserito nel lettore?");
    ShowMessageBox(reason.isEmpty() ? noCd : noCd + QStringLiteral("\n\n") + reason, Text("TTL_ERRORE", "Errore"),
                   MessageBoxFlags::IconError);
}

void TFormVantrel::ReadTrackList()
{
    SetStatus(1, Text("MSG_READ_TRACK_LIST", "Lettura tracce in corso"));
    TrackList->Fill(*Reader);
    // The player's track count follows the list just read.
    CdPlayer->DiscTrackCount = TrackList->Count();
    // false means a new disc, so no earlier marks are carried over.
    FillTrackListView(*TrackList, false);
    SetStatus(0, Text("MSG_READ_TRACK_LIST_OK", "Lettura tracce conclusa"));
}

void TFormVantrel::FillTrackListView(const TTrackList& list, bool keepChecks)
{
    // The old marks must be read before clear() below deletes the items.
    const std::vector<bool> checks = KeptChecks(keepChecks ? TrackChecks() : std::vector<bool>(), list.Count());
    CheckListTracce->clear();
    const std::vector<TTrackListRow> rows = list.Rows();
    const QString dataMark = Text("LBL_DATA_TRACK", "(dati)");
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString title = rows[i].Data ? rows[i].Title + u' ' + dataMark : rows[i].Title;
        auto* item = new QTreeWidgetItem(CheckListTracce, {rows[i].Caption, title, rows[i].Length});
        // Data tracks are greyed with the disabled text colour but stay checkable.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        if (rows[i].Data) {
            for (int column = 0; column < item->columnCount(); ++column)
                item->setForeground(column, CheckListTracce->palette().brush(QPalette::Disabled, QPalette::Text));
        }
        item->setCheckState(0, checks[i] ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // clear() removed the selection, so the tag panel is refreshed to match.
    ShowTrackTags();
}

std::vector<bool> TFormVantrel::TrackChecks() const
{
    std::vector<bool> checks;
    for (int i = 0; i < CheckListTracce->topLevelItemCount(); ++i)
        checks.push_back(CheckListTracce->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checks;
}

void TFormVantrel::SetTrackChecks(const std::vector<bool>& checks)
{
    // Only the shorter of the view and the vector is applied, and rows beyond the vector keep
    // their marks.
    for (int i = 0; i < CheckListTracce->topLevelItemCount() && size_t(i) < checks.size(); ++i)
        CheckListTracce->topLevelItem(i)->setCheckState(0, checks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
}

void TFormVantrel::BtnCheckAllClick(TObject*)
{
    // CheckAllToggled gets the current marks and the data tracks and decides the new set.
    SetTrackChecks(CheckAllToggled(TrackChecks(), TrackList->DataTracks()));
}

void TFormVantrel::PopSelezionaTuttoClick(TObject*)
{
    SetAllChecked(true);
}

void TFormVantrel::PopInvertiSelezioneClick(TObject*)
{
    InvertChecks();
}

void TFormVantrel::SetAllChecked(bool checked)
{
    // Unchecking builds an all-false vector the size of the view, so every row is cleared, data
    // tracks included.
    SetTrackChecks(checked ? AudioTracksChecked(TrackList->DataTracks())
                           : std::vector<bool>(size_t(CheckListTracce->topLevelItemCount()), false));
}

void TFormVantrel::InvertChecks()
{
    SetTrackChecks(InvertedChecks(TrackChecks(), TrackList->DataTracks()));
}

void TFormVantrel::CheckListTracceClick(TObject*)
{
    ShowTrackTags();
}

int TFormVantrel::SelectedTrackIndex() const
{
    const QList<QTreeWidgetItem*> selected = CheckListTracce->selectedItems();
    // -1 when nothing is selected. ShowTrackTags then gets no value list, disables the panel and
    // blanks every edit.
    return selected.isEmpty() ? -1 : CheckListTracce->indexOfTopLevelItem(selected.first());
}

void TFormVantrel::ShowTrackTags()
{
    const TStringList* values = TrackList->ValueList(SelectedTrackIndex());
    PnlBordoTags->setEnabled(values != nullptr);
    // With no values, QStringList(n) gives one empty string per field, so the loop below can index
    // every field.
    const QStringList texts = values ? TrackTagTexts(*values) : QStringList(qsizetype(TrackTagFields.size()));
    // setText fires each edit's OnChange, and the flag keeps TagChange from writing the texts just
    // shown back into the track list.
    LoadingTags = true;
    for (size_t i = 0; i < TrackTagFields.size(); ++i)
        TagEdit(TrackTagFields[i])->setText(texts[qsizetype(i)]);
    LoadingTags = false;
}

void TFormVantrel::StoreTrackTags()
{
    QStringList texts;
    // The texts are collected in TrackTagFields order, the same order ShowTrackTags fills them in.
    for (const TTagField& field : TrackTagFields)
        texts << TagEdit(field)->text();
    ::StoreTrackTags(*TrackList, SelectedTrackIndex(), texts);
}

TEdit* TFormVantrel::TagEdit(const TTagField& field) const
{
    // Each edit is found by its component name. The Q_ASSERT checks the lookup only in debug
    // builds.
    auto* edit = dynamic_cast<TEdit*>(FindComponent(QLatin1String(field.EditName)));
    Q_ASSERT(edit);
    return edit;
}

void TFormVantrel::TagChange(TObject*)
{
    if (!LoadingTags)
        StoreTrackTags();
}
