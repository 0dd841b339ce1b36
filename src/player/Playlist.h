#pragma once
// The playlist window: the entries by their display names with ticks for deleting, buttons to
// add files, open and save playlist files, Repeat, Shuffle and the names shown. Borderless,
// made on demand, one at a time (FormPlaylist), freed when it closes. GUI thread only.

#include "vcl/widgets/Forms.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>

class TFlatCheckListBox;
class TFlatButton;
class TFlatTitlebar;
class TFormPlacement;
class TFormPollwick;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;

class TFormPlaylist : public TForm {
    Q_OBJECT
public:
    explicit TFormPlaylist(TFormPollwick* main);
    ~TFormPlaylist() override;

    // Makes the window when there is none and shows it.
    static void ShowPlaylist(TFormPollwick* main);

    void RefreshList();
    void DeleteCheckedTracks();
    void ShowModeButtons();
    void WMDropFiles(const QStringList& paths);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void BtnCloseClick(TObject* Sender);
    void BtnAggiungiTracciaClick(TObject* Sender);
    void BtnEliminaTracciaClick(TObject* Sender);
    void BtnRipCDClick(TObject* Sender);
    void BtnCaricaPlaylistClick(TObject* Sender);
    void BtnSalvaPlaylistClick(TObject* Sender);
    void BtnRepeatClick(TObject* Sender);
    void BtnShuffleClick(TObject* Sender);
    void BtnViewModeClick(TObject* Sender);
    // y in the list's client coordinates: only well inside the list plays.
    void PlaylistViewDblClick(int y);
    void PlaylistViewKeyUp(int key);
    void PnlResizerMouseDown(const QPoint& screen);
    void PnlResizerMouseMove(const QPoint& screen);
    void PnlResizerMouseUp();

    TFlatTitlebar* BarraTitolo;
    TFlatButton* BtnClose;
    TPanel* PnlInner;
    TFlatCheckListBox* PlaylistView;
    TLabel* LblNumeroTracce;
    TFlatButton* BtnAggiungiTraccia;
    TFlatButton* BtnEliminaTraccia;
    TFlatButton* BtnRipCD;
    TFlatButton* BtnCaricaPlaylist;
    TFlatButton* BtnSalvaPlaylist;
    TFlatButton* BtnRepeat;
    TFlatButton* BtnShuffle;
    TFlatButton* BtnViewMode;
    TPanel* PnlResizer;
    TOpenDialog* FileChooser;
    TOpenDialog* FileChooserPlaylist;
    TSaveDialog* SavePlaylist;
    TFormPlacement* FormPlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    TFlatButton* AddButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                                void (TFormPlaylist::*handler)(TObject*));

    TFormPollwick* m_main;
    // The entries the lines show, in their order.
    QStringList m_listedEntries;
    QPoint m_gripStart;
    QSize m_sizeAtGrip;
};

// The playlist window while it is open.
extern QPointer<TFormPlaylist> FormPlaylist;

// The media file dialog's filter, shared by the main window and the playlist window.
QString MediaFileFilter();
// The playlist file dialogs' filter: 1 is the .pvl kind.
QString PlaylistFileFilter();
// The local files among dropped URLs, in the drop's order.
QStringList DroppedFiles(const QDropEvent& event);
// A drag is taken when it carries a local file.
void AcceptFileDrag(QDragEnterEvent& event);
// Takes the drop and hands its local files to addFiles.
void TakeFileDrop(QDropEvent& event, const std::function<void(const QStringList&)>& addFiles);
