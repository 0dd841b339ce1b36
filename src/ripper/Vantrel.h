#pragma once
// The ripper's main window: owns every component of the ripper (CD reader, CDDB, encoder, tag,
// CD events, tray icon), its track list, its operations log, and the run in progress. Its
// handlers are spread over files by area: Vantrel.cpp (life of the window, menus, tray),
// VantrelLayout.cpp (the components), VantrelPresets.cpp (options and presets),
// VantrelStatus.cpp (status line and log), VantrelTracks.cpp (scan, track list, tags),
// VantrelRun.cpp (name templates and the processing run), VantrelCddb.cpp (the CDDB lookup),
// VantrelPlayer.cpp (CD playback, disc arrival and removal, the one-click rip).
// GUI thread only.

#include "cdengine/TrackProcesser.h"
#include "ripper/CddbLookup.h"
#include "vcl/core/Synchronize.h"
#include "vcl/widgets/Forms.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QTimer;
class TCDEvents;
class TCdReader;
class TCddb;
class TCoolTrayIcon;
class TCustomCheckBox;
class TCustomComboBox;
class TEdit;
class TFlatButton;
class TFlatCheckBox;
class TFlatComboBox;
class TFlatGroupBox;
class TFlatPanel;
class TFlatSpeedButton;
class TFormPlacement;
class TImage;
class TImageList;
class TLabel;
class TLameCoder;
class TListView;
class TMainMenu;
class TMciCdPlayer;
class TMenuItem;
class TPNGButton;
class TPanel;
class TPopupMenu;
class TProgressBar;
class TScrollBar;
class TSecretPanel;
class TStringList;
class TTimer;
class TTrackList;
struct TTagField;
class Tmp3Tag;
struct TPresetOptions;

class TFormVantrel : public TForm, public TTrackHost, public TCddbLookupHost {
    Q_OBJECT
public:
    TFormVantrel();
    ~TFormVantrel() override;

    // Handlers of the window's life.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender);
    // A close asked for from outside (a kill, the end of the session): no question, a run
    // going on is cancelled first.
    void CloseWithoutAsking();
    // What the end of the window would put back, for a run that ends without it.
    void PutAutoRunBack();
    void EditDrivesChange(TObject* Sender);
    void BtnImpostazioniClick(TObject* Sender);
    void BtnLogClick(TObject* Sender);
    void PopAutoreClick(TObject* Sender);
    void PopRipristinaClick(TObject* Sender);
    void TrayIconDblClick(TObject* Sender);
    void PopEsciClick(TObject* Sender);
    // The picture of a menu item: Tag - 1 for a Tag above 0, else imageIndex unchanged.
    void MainMenuGetImageIndex(TMenuItem* Item, int& ImageIndex) const;

    void LoadButtonImages();
    void LayoutTagPanel();
    void ApplyFormLanguage();
    // The device path of the selected drive, which stands for the drive letter; empty
    // without one.
    QString SelectedDriveLetter() const;

    // Options and presets.
    bool SavePreset(const QString& path);
    bool LoadPreset(const QString& path);
    void RefreshPresetList();
    void DefaultOptions();
    void UpdateOptionControls();
    void BtnSalvaCombinazioneClick(TObject* Sender);
    void BtnCombinazioneDefaultClick(TObject* Sender);
    void EditCombinazioneChange(TObject* Sender);
    void EditFormatoChange(TObject* Sender);
    void ChkVBRClick(TObject* Sender);
    QString FormatCode() const;

    // Status line, operations log and tray notices.
    void SetStatus(int level, const QString& text) override;
    void AddLogLine(const QString& text) override;
    void NotifyDone(int iconKind, const QString& text) override;
    const TStringList* Log() const { return OperationsLog.get(); }

    // Disc scan and track list. No scan while a run reads the disc and the list.
    void BtnScanCDClick(TObject* Sender);
    bool ScanCd(bool silent);
    void ReadTrackList();
    void FillTrackListView(const TTrackList& list, bool keepChecks);
    void BtnCheckAllClick(TObject* Sender);
    void PopSelezionaTuttoClick(TObject* Sender);
    void PopInvertiSelezioneClick(TObject* Sender);
    void SetAllChecked(bool checked);
    void InvertChecks();
    // The check mark of every track, in list order.
    std::vector<bool> TrackChecks() const;
    void SetTrackChecks(const std::vector<bool>& checks);
    const TTrackList& Tracks() const { return *TrackList; }

    // The track-list report.
    void FillTracksTable();
    void PopStampaTracceClick(TObject* Sender);
    QString QueryText() const { return DiscQueryText; }

    // Tag editing of the selected track.
    void CheckListTracceClick(TObject* Sender);
    void ShowTrackTags();
    void StoreTrackTags();
    void TagChange(TObject* Sender);
    int SelectedTrackIndex() const;

    // Name templates and the target folder.
    void BuildTemplateVariables();
    void FillTemplateMenu(TCustomComboBox* comboBox, TPopupMenu* menu, const TStrings& variables);
    void TemplateMenuClick(TMenuItem* item);
    void BtnTagsNomeFileClick(TObject* Sender);
    void BtnTagsNomeDirectoryClick(TObject* Sender);
    void BtnSelezionaDirectoryClick(TObject* Sender);

    // The processing run.
    void BtnRipCDClick(TObject* Sender);
    void StartProcessing(bool silent);
    void ConfigureLame();
    void BtnCancelClick(TObject* Sender);
    bool Processing() const { return !Worker.isNull(); }
    const TStringList* Targets() const { return TargetFiles.get(); }

    // What the run's worker calls, on the GUI thread (EncodeOgg on the worker's).
    void RipProgress(int percent) override;
    void RipDone() override;
    void ClearProgress() override;
    void LameCoderBeginFile() override;
    void LameCoderProgress(int percent) override;
    void LameCoderEndFile() override;
    bool EncodeOgg(const QString& wavPath, const QString& oggPath, const QString& tagPath) override;
    // The Ogg encoder library's progress callback and the settings it is handed.
    int OggProgress(int percent);
    int OggSampleRate() const;
    int OggBitrate() const;
    void SwitchControls(bool enabled) override;
    void SetTrayCycling(bool cycling) override;
    void SetCurrentTrack(int index) override;
    void SelectTrack(int index) override;
    void ShowException(const QString& message) override;
    void ProcessingEnded() override;

    // The CDDB lookup: its commands, and what the lookup needs of the window.
    void BtnCdInfoClick(TObject* Sender);
    void QueryCddb(bool silent);
    bool IsSilentQuery() const;
    TTrackList& LookupTracks() override;
    bool IsProcessing() const override { return Processing(); }
    bool HoldsTrackList() const override { return m_starting; }
    QString ListedDiscQuery() const override { return DiscQueryText; }
    std::unique_ptr<TStringList> ChooseMatches(const QString& caption, const TStrings& entries) override;
    void ShowCddbResult() override;
    void ContinueSilentRip() override;

    // CD playback. Refused during a run.
    void BtnPlayClick(TObject* Sender);
    void BtnStopClick(TObject* Sender);
    void BtnPrevClick(TObject* Sender);
    void BtnNextClick(TObject* Sender);
    void BtnEjectClick(TObject* Sender);
    void CheckListTracceTDblClick(TObject* Sender);
    void TrackbarScroll(int position);
    void PlayerTimerTimer(TObject* Sender);
    // The end of a play: 1 at the track's end, 8 when the disc or the output failed.
    void MciNotify(int notifyCode);
    void PlayTrack(int track);
    void StopPlayback();
    void ShowPlayerStatus(bool paused);
    void SetPlayerStatusText(const QString& text, bool scrolling);
    void ShowPlayerStopped();
    TMciCdPlayer& Player() const { return *CdPlayer; }
    int PlayingTrackNumber() const { return PlayingTrack; }
    bool Paused() const { return PlayerPaused; }

    // Discs arriving and leaving the selected drive, and the one-click rip. Disc events change
    // nothing during a run, and wait while the start of one asks its questions.
    void CdEventsAfterArrival(QObject* Sender, const QString& drive);
    void CdEventsAfterRemove(QObject* Sender, const QString& drive);
    void HandleCdInserted(bool wait);
    // Checks for the disc up to five times, 500 ms apart, and goes on with it once it is
    // there; a second call starts the one wait again.
    void WaitForMedia();
    bool WaitingForMedia() const;
    void BtnSilentRipClick(TObject* Sender);
    void SilentRip();

    // A run in progress keeps the window from closing: a confirmed close cancels the run and
    // is completed by the run's end step.
    void RunStarted(std::function<void()> cancel);
    void RunEnded();
    bool RunActive() const { return static_cast<bool>(m_cancelRun); }

    // Tool bar.
    TFlatPanel* BarraStrumenti;
    TPNGButton* BtnSilentRip;
    TPNGButton* BtnScanCD;
    TPNGButton* BtnCdInfo;
    TPNGButton* BtnRipCD;
    TPNGButton* BtnImpostazioni;
    TPanel* Panel4;
    TFlatComboBox* EditDrives;

    // Options panel.
    TPanel* PnlOpzioni;
    TPanel* Panel2;
    TLabel* LblCombinazione;
    TFlatComboBox* EditCombinazione;
    TFlatButton* BtnSalvaCombinazione;
    TFlatButton* BtnCombinazioneDefault;
    TLabel* LblFormato;
    TFlatComboBox* EditFormato;
    TLabel* LblBitRate;
    TFlatComboBox* EditBitRate;
    TLabel* LblBitRateMassimo;
    TFlatComboBox* EditBitRateMassimo;
    TLabel* LblFrequenza;
    TFlatComboBox* EditFrequenza;
    TFlatCheckBox* ChkVBR;
    TLabel* LblVBR;
    TFlatCheckBox* ChkOriginale;
    TLabel* LblOriginale;
    TFlatCheckBox* ChkCopyright;
    TLabel* LblCopyright;
    TFlatCheckBox* ChkPrivato;
    TLabel* LblPrivato;
    TFlatCheckBox* ChkDeleteWav;
    TLabel* LblDeleteWav;
    TFlatGroupBox* GrpNomi;
    TLabel* LblFormatoFile;
    TFlatComboBox* EditFormatoFile;
    TFlatButton* BtnTagsNomeFile;
    TLabel* LblFormatoDirectory;
    TFlatComboBox* EditFormatoFolder;
    TFlatButton* BtnTagsNomeDirectory;
    TLabel* LblDirectory;
    TEdit* EditDirectory;
    TFlatButton* BtnSelezionaDirectory;
    TPanel* PnlBordoTags;
    TPanel* PannelloTags;
    TLabel* LabelTagTitolo;
    TEdit* TagTitolo;
    TLabel* LabelTagArtista;
    TEdit* TagArtista;
    TLabel* LabelTagAlbum;
    TEdit* TagAlbum;
    TLabel* LabelTagTraccia;
    TEdit* TagTraccia;
    TLabel* LabelTagAnno;
    TEdit* TagAnno;
    TLabel* LabelTagGenere;
    TEdit* TagGenere;
    TLabel* LabelTagCommento;
    TEdit* TagCommento;

    // Track list.
    TPanel* PnlHeader;
    TFlatSpeedButton* BtnCheckAll;
    TListView* CheckListTracce;

    // Status area.
    TPanel* PnlStatus;
    TLabel* LblProgress;
    TImage* LedGreen;
    TImage* LedYellow;
    TImage* LedRed;
    TProgressBar* ProgressBar;
    TFlatSpeedButton* BtnLog;
    TPanel* PnlCancel;
    TFlatSpeedButton* BtnCancel;

    // Player bar.
    TFlatPanel* BarraPlayer;
    TFlatSpeedButton* BtnPlay;
    TFlatSpeedButton* BtnStop;
    TFlatSpeedButton* BtnPrev;
    TFlatSpeedButton* BtnNext;
    TFlatSpeedButton* BtnEject;
    TLabel* LblPlayerStatus;
    TSecretPanel* ScrollPlayerStatus;
    TScrollBar* Trackbar;
    TLabel* LblPosition;
    TTimer* PlayerTimer;

    // Non-visual components.
    TFormPlacement* FormPlacement;
    Tmp3Tag* Mp3Tags;
    TLameCoder* LameCoder;
    TImageList* TrayList;
    TImageList* MenuPicList;
    TCoolTrayIcon* TrayIcon;
    TCddb* Cddb;
    TCDEvents* CdEvents;

    // Menus.
    TMainMenu* MainMenu;
    TMenuItem* PopRipCd;
    TMenuItem* PopCatturaCD;
    TMenuItem* PopAnalizzaCD;
    TMenuItem* PopScaricaInfo;
    TMenuItem* PopCatturaTracce;
    TMenuItem* PopChiudi;
    TMenuItem* PopPlayback;
    TMenuItem* PopRiproduciTraccia;
    TMenuItem* PopPausaRiproduzione;
    TMenuItem* PopArrestaRiproduzione;
    TMenuItem* PopTracciaSuccessiva;
    TMenuItem* PopTracciaPrecedente;
    TMenuItem* PopEspelliCD;
    TMenuItem* PopAiuto;
    TMenuItem* PopGuidaInLinea;
    TMenuItem* PopAutore;
    TPopupMenu* TrayMenu;
    TMenuItem* PopTrayPlayback;
    TMenuItem* PopRipristina;
    TMenuItem* PopEsci;
    TPopupMenu* MenuTracce;
    TMenuItem* PopSelezionaTutto;
    TMenuItem* PopInvertiSelezione;
    TMenuItem* PopStampaTracce;
    TPopupMenu* PopupTagsNomeFile;
    TPopupMenu* PopupTagsNomeDirectory;

private:
    // VantrelRun.cpp: the steps of a start that may refuse it. TargetsAccepted: the targets
    // conflict with nothing, and the user confirmed the list or replacing existing files.
    void PrepareAndStart(bool silent);
    bool TargetsAccepted(bool silent);
    // The track list still shows the disc of identifier text listedQuery, and that disc is in
    // the drive. A window that never listed a disc passes for a plain start only: a one-click
    // start needs its disc.
    bool ListedDiscInDrive(const QString& listedQuery, bool silent);
    // The same; otherwise the start fails, saying the disc changed.
    bool DiscStillListed(const QString& listedQuery, bool silent);
    // While a start asks its questions, what would change the track list waits: event is kept
    // for ReleaseHeldEvents and true returned.
    bool HeldForTheStart(std::function<void()> event);
    void ReleaseHeldEvents();
    // Runs a step of the start; what it raises ends the start as FailStart does.
    bool StartStep(const std::function<void()>& step);
    // A start that fails ends on a failed status with its reason, shown in a box too.
    void FailStart(const QString& reason);

    // VantrelLayout.cpp: the components, their places and their events.
    void CreateComponents();
    void CreateToolBar(QBoxLayout* layout);
    void CreateTrackList(QBoxLayout* layout);
    void CreateOptionsPanel(QBoxLayout* layout);
    void CreateOptionControls(QWidget* parent);
    void CreateTagPanel(QWidget* parent);
    void CreateStatusArea(QBoxLayout* layout);
    void CreatePlayerBar(QBoxLayout* layout);
    void CreateNonVisualComponents();
    void CreateMenus();
    void BindEvents();
    // VantrelTracks.cpp, VantrelRun.cpp and VantrelCddb.cpp bind their own handlers.
    void BindTrackEvents();
    void BindRunEvents();
    void BindCddbEvents();
    void BindPlayerEvents();
    // The picture of BtnPlay and the play and pause menu items (with their tray copies).
    void ShowPlayButtons(bool playing);
    // The disc in the selected drive is there: scan and look it up as the settings say.
    void ScanInsertedDisc();
    void CheckMedia();
    bool MediaInSelectedDrive() const;
    // Empties the track list and forgets its disc, so nothing meant for that disc goes on.
    void ClearTrackList();
    // The controls whose handlers are not part of the window yet.
    void DisableUnbuiltCommands();
    void ShowMenuImages(TMenuItem* root);
    void CopyTrayPlaybackItems();
    // The tray's copies carry names of their own, which no language line reaches.
    void CopyTrayPlaybackCaptions();
    TNotifyEvent Handler(void (TFormVantrel::*handler)(TObject*));
    template <class Control>
    Control* Make(QWidget* parent, const char* name);
    template <class Component>
    Component* MakeComponent(const char* name);

    TEdit* TagEdit(const TTagField& field) const;
    // The error box of a command that finds no disc, with the reason the drive or the image
    // gave when there is one.
    void ShowNoCdBox(const QString& reason = {});

    TPresetOptions PresetOptionsOfControls() const;
    void ShowPresetOptions(const TPresetOptions& options);

    std::unique_ptr<TStringList> TemplateVariables;
    std::unique_ptr<TStringList> OperationsLog;
    QString DiscQueryText;
    bool LoadingTags = false;
    bool PlayerPaused = false;
    int PlayingTrack = 0;
    std::unique_ptr<TTrackList> TrackList;
    std::unique_ptr<TStringList> TargetFiles;
    int CurrentTrack = 0;
    std::unique_ptr<TCdReader> Reader;
    std::unique_ptr<TMciCdPlayer> CdPlayer;
    QTimer* m_mediaWait = nullptr;
    int m_mediaChecks = 0;
    QPointer<TTrackProcesser> Worker;
    std::unique_ptr<TCddbLookup> m_cddbLookup;

    // The Ogg conversion's calls from the worker's thread; closed as the window goes.
    TThreadGate m_workerCalls{*this};
    bool m_shown = false;
    // Why CD AutoRun was left on at the start, for the log at the first show; empty when it
    // went off.
    QString m_autoRunLeftOn;
    bool m_starting = false;
    std::vector<std::function<void()>> m_heldEvents;
    bool m_closePending = false;
    bool m_closeConfirmed = false;
    std::function<void()> m_cancelRun;
};

// The main window, set as its construction begins.
extern QPointer<TFormVantrel> FormVantrel;
