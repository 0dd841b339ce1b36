/*
 * Shows the main window's Playback.Playlist as a check list in a frameless window built in code,
 * with a title bar, a close button and a corner grip for resizing. Its buttons pass their work to
 * the main window (add files, rip a CD, load or save a list) or set Repeat and Shuffle on Playback
 * directly. At most one instance exists: ShowPlaylist creates it into FormPlaylist, and closing
 * frees it and clears the pointer. Mouse and key input on the list and the grip arrive through
 * eventFilter, and dropped files go on to the main window. RefreshList must run after the playlist
 * changes to keep the lines in step with the entries.
 */
#include "player/Playlist.h"

#include "player/Colori.h"
#include "player/PlaylistEdits.h"
#include "player/PlaylistFile.h"
#include "player/TransportButtons.h"
#include "player/Pollwick.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

// QPointer becomes null on its own when the form is destroyed; FormClose also clears it.
QPointer<TFormPlaylist> FormPlaylist;

namespace {

// How far inside the list a double click has to be to play.
constexpr int kDblClickMargin = 12;

} // namespace

QString MediaFileFilter()
{
    // Each filter is a description and its patterns separated by '|', with ';' between the
    // patterns. MOV appears only in its own entry, not under Media files.
    return QStringLiteral(
        "Media files (*.MP3;*.OGG;*.WMA;*.WAV;*.MP2;*.AVI;*.MPEG;*.MPG;*.VOB)|*.MP3;*.OGG;*.WMA;*.WAV;*.MP2;*.AVI;*.MPEG;*.MPG;*.VOB"
        "|Audio files (*.MP3;*.OGG;*.WMA;*.WAV;*.MP2)|*.MP3;*.OGG;*.WMA;*.WAV;*.MP2"
        "|Video files (*.AVI;*.MPEG;*.MPG;*.VOB)|*.AVI;*.MPEG;*.MPG;*.VOB"
        "|MP3 files (*.MP3)|*.MP3|WAV files (*.WAV)|*.WAV|OGG files (*.OGG)|*.OGG|WMA files (*.WMA)|*.WMA"
        "|AVI files (*.AVI)|*.AVI|MPG files (*.MPG;*.MPEG)|*.MPG;*.MPEG|VOB files (*.VOB)|*.VOB"
        "|MOV files (*.MOV)|*.MOV|All files (*.*)|*.*");
}

QString PlaylistFileFilter()
{
    // The order matters: SavePlaylist's FilterIndex, given to PlaylistSaveName, chooses between
    // these two entries.
    return QStringLiteral("Pollwick playlist (*.pvl)|*.PVL|M3U playlist (*.m3u)|*.M3U");
}

QStringList DroppedFiles(const QDropEvent& event)
{
    QStringList files;
    // Only local file URLs count; no mime data, or only remote URLs, gives an empty list.
    if (const QMimeData* data = event.mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    return files;
}

void AcceptFileDrag(QDragEnterEvent& event)
{
    // A drag with no local file is not accepted, so the window will not receive its drop.
    if (!DroppedFiles(event).isEmpty())
        event.acceptProposedAction();
}

void TakeFileDrop(QDropEvent& event, const std::function<void(const QStringList&)>& addFiles)
{
    const QStringList files = DroppedFiles(event);
    // The drop is accepted even when no file came with it, and addFiles then gets an empty list.
    event.acceptProposedAction();
    Guarded([&] { addFiles(files); });
}

TFormPlaylist::TFormPlaylist(TFormPollwick* main) : TForm(main), m_main(main)
{
    SetName(QStringLiteral("FormPlaylist"));
    SetCaption(QStringLiteral("Pollwick - Playlist"));
    CreateComponents();
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
    // Called once the components and handlers exist, since it colours the form and fills the list
    // from the main window.
    FormCreate(this);
}

TFormPlaylist::~TFormPlaylist() = default;

void TFormPlaylist::ShowPlaylist(TFormPollwick* main)
{
    // Later calls reuse the open window and only show it again.
    if (!FormPlaylist)
        FormPlaylist = new TFormPlaylist(main);
    FormPlaylist->show();
}

TFlatButton* TFormPlaylist::AddButton(QWidget* parent, const QString& name, const QString& caption,
                                           const QString& hint, void (TFormPlaylist::*handler)(TObject*))
{
    auto* button = new TFlatButton(this, parent);
    button->SetName(name);
    button->SetCaption(caption);
    button->SetHint(hint);
    // The member pointer is bound to this form, so each button runs its own handler with the
    // sender.
    button->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
    FitFlatButton(*button);
    return button;
}

void TFormPlaylist::CreateComponents()
{
    // Without a frame, BarraTitolo serves as the title bar and PnlResizer replaces resizing by the
    // border.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(300, 320);
    // The width's minimum is the layout's: the count and the buttons always fit side by side.
    setMinimumHeight(120);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    BarraTitolo = new TFlatTitlebar(this);
    BarraTitolo->SetName(QStringLiteral("BarraTitolo"));
    BarraTitolo->SetCaption(QStringLiteral("Pollwick - Playlist"));
    BarraTitolo->Tag = 3;
    BarraTitolo->setFixedHeight(18);
    BtnClose = AddButton(BarraTitolo, QStringLiteral("BtnClose"), QStringLiteral("x"), QString(), &TFormPlaylist::BtnCloseClick);
    // The button stays out of any layout; FormResize places it at the title bar's right end.
    BtnClose->setFixedSize(14, 14);
    outer->addWidget(BarraTitolo);

    PnlInner = new TPanel(this, this);
    PnlInner->SetName(QStringLiteral("PnlInner"));
    outer->addWidget(PnlInner, 1);
    auto* body = new QVBoxLayout(PnlInner);
    body->setContentsMargins(4, 4, 4, 10);
    body->setSpacing(3);

    PlaylistView = new TFlatCheckListBox(this, PnlInner);
    PlaylistView->SetName(QStringLiteral("PlaylistView"));
    // The list itself receives the key releases. Mouse double clicks arrive on its viewport, so
    // both are watched.
    PlaylistView->installEventFilter(this);
    PlaylistView->viewport()->installEventFilter(this);
    body->addWidget(PlaylistView, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    LblNumeroTracce = new TLabel(this, PnlInner);
    LblNumeroTracce->SetName(QStringLiteral("LblNumeroTracce"));
    LblNumeroTracce->SetCaption(QStringLiteral("Elenco vuoto"));
    row->addWidget(LblNumeroTracce, 1);
    BtnAggiungiTraccia = AddButton(PnlInner, QStringLiteral("BtnAggiungiTraccia"), QStringLiteral("+"),
                                   QStringLiteral("Aggiunge nuovi files alla Playlist"), &TFormPlaylist::BtnAggiungiTracciaClick);
    BtnEliminaTraccia = AddButton(PnlInner, QStringLiteral("BtnEliminaTraccia"), QStringLiteral("\u2212"),
                                  QStringLiteral("Elimina i files selezionati dalla Playlist"),
                                  &TFormPlaylist::BtnEliminaTracciaClick);
    BtnRipCD = AddButton(PnlInner, QStringLiteral("BtnRipCD"), QStringLiteral("CD"), QStringLiteral("Acquisisce le tracce del CD"),
                         &TFormPlaylist::BtnRipCDClick);
    BtnCaricaPlaylist = AddButton(PnlInner, QStringLiteral("BtnCaricaPlaylist"), QStringLiteral("\u21E7"),
                                  QStringLiteral("Carica una playlist precedentemente salvata"),
                                  &TFormPlaylist::BtnCaricaPlaylistClick);
    BtnSalvaPlaylist = AddButton(PnlInner, QStringLiteral("BtnSalvaPlaylist"), QStringLiteral("\u21E9"),
                                 QStringLiteral("Salva la playlist corrente"), &TFormPlaylist::BtnSalvaPlaylistClick);
    BtnRepeat = AddButton(PnlInner, QStringLiteral("BtnRepeat"), QStringLiteral("\u21BB"),
                          QStringLiteral("Abilita/disabilita la ripetizione delle tracce nella playlist"),
                          &TFormPlaylist::BtnRepeatClick);
    BtnShuffle = AddButton(PnlInner, QStringLiteral("BtnShuffle"), QStringLiteral("\u2928"),
                           QStringLiteral("Abilita/Disabilita l'esecuzione casuale della playlist"),
                           &TFormPlaylist::BtnShuffleClick);
    BtnViewMode = AddButton(PnlInner, QStringLiteral("BtnViewMode"), QStringLiteral("T"),
                            QStringLiteral("Visualizza il titolo della traccia o il nome del file"),
                            &TFormPlaylist::BtnViewModeClick);
    // Checkable buttons flip their state on click, and BtnRepeatClick and BtnShuffleClick copy
    // that state to Playback.
    BtnRepeat->setCheckable(true);
    BtnShuffle->setCheckable(true);
    for (QWidget* button : {BtnAggiungiTraccia, BtnEliminaTraccia, BtnRipCD, BtnCaricaPlaylist, BtnSalvaPlaylist, BtnRepeat,
                            BtnShuffle, BtnViewMode})
        row->addWidget(button);
    body->addLayout(row);

    // The grip lies over the inner panel's corner, outside its layout.
    PnlResizer = new TPanel(this, PnlInner);
    PnlResizer->SetName(QStringLiteral("PnlResizer"));
    // FormResize, through PnlResizerMouseUp, sets its place after every resize.
    PnlResizer->setFixedSize(8, 8);
    PnlResizer->setCursor(Qt::SizeFDiagCursor);
    PnlResizer->installEventFilter(this);

    FileChooser = new TOpenDialog(this);
    FileChooser->SetName(QStringLiteral("FileChooser"));
    FileChooser->Title = QStringLiteral("Load Tracks");
    FileChooser->Filter = MediaFileFilter();
    // With several files allowed, BtnAggiungiTracciaClick passes Files, not FileName.
    FileChooser->AllowMultiSelect = true;
    FileChooserPlaylist = new TOpenDialog(this);
    FileChooserPlaylist->SetName(QStringLiteral("FileChooserPlaylist"));
    FileChooserPlaylist->Title = QStringLiteral("Load Playlist");
    FileChooserPlaylist->Filter = PlaylistFileFilter();
    SavePlaylist = new TSaveDialog(this);
    SavePlaylist->SetName(QStringLiteral("SavePlaylist"));
    SavePlaylist->Title = QStringLiteral("Save Playlist");
    SavePlaylist->Filter = PlaylistFileFilter();
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
}

void TFormPlaylist::RefreshList()
{
    // Entries are the stored paths. The lines show DisplayName, which depends on the main window's
    // display mode.
    const QStringList entries = m_main->Playback.Playlist.ToStringList();
    QStringList names;
    names.reserve(entries.size());
    for (const QString& entry : entries)
        names.append(m_main->DisplayName(entry));
    TStrings& lines = PlaylistView->Items();
    if (entries == m_listedEntries) {
        // Only the names that changed: a long list keeps its ticks and its place.
        for (int i = 0; i < lines.Count(); ++i)
            if (lines[i] != names[i])
                lines.SetStrings(i, names[i]);
    } else {
        // Other entries: a tick set on a line would now mark an entry the user never ticked.
        lines.Clear();
        lines.AddStrings(names);
        // Kept to compare with on the next refresh.
        m_listedEntries = entries;
    }
    // For example, 12 entries show "12 tracce", or the current language's word for LBL_NUMTRACCE.
    LblNumeroTracce->SetCaption(QString::number(entries.size()) + u' '
                                + Translate(QStringLiteral("LBL_NUMTRACCE"), QStringLiteral("tracce")));
}

void TFormPlaylist::DeleteCheckedTracks()
{
    QList<int> ticked;
    // Rows mirror playlist entries one to one, so a ticked row number is also the entry's index.
    for (int row = 0; row < PlaylistView->count(); ++row)
        if (PlaylistView->Checked(row))
            ticked.append(row);
    // The list changes in the main window, which stores it. The entries then differ from
    // m_listedEntries, so RefreshList rebuilds the lines and no ticks remain.
    DeleteEntries(m_main->Playback.Playlist, ticked, m_main->Playback.CurrentIndex);
    m_main->StorePlaylist();
    RefreshList();
}

void TFormPlaylist::ShowModeButtons()
{
    BtnRepeat->setChecked(m_main->Playback.Repeat);
    BtnShuffle->setChecked(m_main->Playback.Shuffle);
}

void TFormPlaylist::WMDropFiles(const QStringList& paths)
{
    m_main->WMDropFiles(paths);
}

void TFormPlaylist::FormCreate(TObject*)
{
    TFormColori::ApplyScheme(this, m_main->CurrentColorFile());
    RefreshList();
    setAcceptDrops(true);
}

void TFormPlaylist::FormShow(TObject*)
{
    // The language is applied on every show, so a change made while hidden appears. An empty
    // language keeps the captions built in.
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(this, CurrentLanguage());
    ShowModeButtons();
}

void TFormPlaylist::FormClose(TObject*, TCloseAction& Action)
{
    // caFree frees the form. Clearing the pointer makes the next ShowPlaylist build a new one.
    Action = caFree;
    FormPlaylist = nullptr;
}

void TFormPlaylist::FormResize(TObject*)
{
    // 17 is the button's 14-pixel width plus a 3-pixel margin; y = 2 centres 14 pixels in the
    // bar's 18.
    BtnClose->move(BarraTitolo->width() - 17, 2);
    PnlResizerMouseUp();
}

void TFormPlaylist::BtnCloseClick(TObject*)
{
    close();
}

void TFormPlaylist::BtnAggiungiTracciaClick(TObject*)
{
    // Execute is true only when the user confirmed the choice.
    if (FileChooser->Execute())
        m_main->AddFiles(FileChooser->Files);
}

void TFormPlaylist::BtnEliminaTracciaClick(TObject*)
{
    DeleteCheckedTracks();
}

void TFormPlaylist::BtnRipCDClick(TObject*)
{
    m_main->LaunchRipper();
}

void TFormPlaylist::BtnCaricaPlaylistClick(TObject*)
{
    if (FileChooserPlaylist->Execute())
        m_main->OpenPlaylist(FileChooserPlaylist->FileName);
}

void TFormPlaylist::BtnSalvaPlaylistClick(TObject*)
{
    if (SavePlaylist->Execute())
        m_main->SavePlaylistAs(PlaylistSaveName(SavePlaylist->FileName, SavePlaylist->FilterIndex));
}

void TFormPlaylist::BtnRepeatClick(TObject*)
{
    // The click has already flipped the checked state, so isChecked is the new setting.
    m_main->Playback.Repeat = BtnRepeat->isChecked();
}

void TFormPlaylist::BtnShuffleClick(TObject*)
{
    m_main->Playback.Shuffle = BtnShuffle->isChecked();
}

void TFormPlaylist::BtnViewModeClick(TObject*)
{
    m_main->ToggleDisplayMode();
    // Only names change here, so RefreshList takes its same-entries path and the ticks and scroll
    // place are kept.
    RefreshList();
}

void TFormPlaylist::PlaylistViewDblClick(int y)
{
    // With a viewport 200 pixels high, only y from 13 to 187 plays; clicks near either edge are
    // ignored.
    if (y <= kDblClickMargin || y >= PlaylistView->viewport()->height() - kDblClickMargin)
        return;
    const int count = m_main->Playback.Playlist.Count();
    const int selected = PlaylistView->ItemIndex();
    if (count == 0 || selected < 0)
        return;
    // The modulo keeps a selected row past the end of the playlist inside its range.
    m_main->Playback.CurrentIndex = selected % count;
    m_main->PlayTrack();
}

void TFormPlaylist::PlaylistViewKeyUp(int key)
{
    // Delete removes the ticked lines, not the selected one.
    if (key == Qt::Key_Delete)
        DeleteCheckedTracks();
}

void TFormPlaylist::PnlResizerMouseDown(const QPoint& screen)
{
    // Screen positions are used, so the window moving under the cursor while it grows does not
    // skew the offset.
    m_gripStart = screen;
    m_sizeAtGrip = size();
}

void TFormPlaylist::PnlResizerMouseMove(const QPoint& screen)
{
    const QPoint offset = screen - m_gripStart;
    // For example, a 300x320 window dragged by +40, -20 becomes 340x300, and setMinimumHeight
    // keeps the height at 120 or more.
    resize(m_sizeAtGrip.width() + offset.x(), m_sizeAtGrip.height() + offset.y());
}

void TFormPlaylist::PnlResizerMouseUp()
{
    // The grip's centre sits 5 pixels from the inner panel's right edge and 4 from its bottom.
    // raise keeps it above the list.
    PnlResizer->move(PnlInner->width() - 5 - PnlResizer->width() / 2, PnlInner->height() - 4 - PnlResizer->height() / 2);
    PnlResizer->raise();
    update();
}

bool TFormPlaylist::eventFilter(QObject* watched, QEvent* event)
{
    // Only the mouse events below are QMouseEvents.
    const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only the left button starts a resize; other buttons leave m_gripStart as it was.
        if (watched == PnlResizer && mouse()->button() == Qt::LeftButton)
            Guarded([&] { PnlResizerMouseDown(mouse()->globalPosition().toPoint()); });
        break;
    case QEvent::MouseMove:
        // Moves count only while the left button is held.
        if (watched == PnlResizer && (mouse()->buttons() & Qt::LeftButton))
            Guarded([&] { PnlResizerMouseMove(mouse()->globalPosition().toPoint()); });
        break;
    case QEvent::MouseButtonRelease:
        // Any release on the grip puts it back in its corner.
        if (watched == PnlResizer)
            Guarded([&] { PnlResizerMouseUp(); });
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == PlaylistView->viewport()) {
            // The first click of the pair has selected the line under the cursor.
            Guarded([&] { PlaylistViewDblClick(mouse()->position().toPoint().y()); });
        }
        break;
    case QEvent::KeyRelease:
        // The key is read before the lambda, which only needs the value.
        if (watched == PlaylistView) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            Guarded([&] { PlaylistViewKeyUp(key); });
        }
        break;
    default:
        break;
    }
    // The base result is returned, so the watched widgets still get every event, double clicks and
    // keys included.
    return TForm::eventFilter(watched, event);
}

void TFormPlaylist::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptFileDrag(*event);
}

void TFormPlaylist::dropEvent(QDropEvent* event)
{
    // The dropped paths go to the main window through WMDropFiles.
    TakeFileDrop(*event, [this](const QStringList& files) { WMDropFiles(files); });
}
