#pragma once
// The player's main window: a borderless window with its own title bar, the current track,
// position and volume bars and the transport buttons, three menus and the tray icon. It owns
// the playback sequencing (TPlaybackController) and the back end through it. Its handlers are
// spread over files by area: Pollwick.cpp (life of the window, the single instance),
// PollwickLayout.cpp (components and menus), PollwickPlayback.cpp (transport, timers, volume).
// GUI thread only.

#include "player/ColorScheme.h"
#include "player/DisplayNames.h"
#include "player/MRUManager.h"
#include "player/PlaybackController.h"
#include "player/PlayerSettings.h"
#include "platform/desktop/ShellCommandInterface.h"
#include "vcl/widgets/Forms.h"

#include <QPointer>
#include <memory>

class IRandomNumbers;
class TAppEvents;
class TfisHotKey;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QProxyStyle;
class TCoolTrayIcon;
class TEdit;
class TFlatPanel;
class TFlatScrollbar;
class TFlatButton;
class TFlatTitlebar;
class TFormCommandPanel;
class TFormPlacement;
class TFormVideo;
class TImageList;
class TInstanceServer;
class TLabel;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TSecretPanel;
class TTimer;
class Tmp3Tag;
struct TFileRefusal;
struct TInstanceMessage;
struct TTrackInfo;

class TFormPollwick : public TForm, public TPlaybackHost {
    Q_OBJECT
public:
    // random null: the program's numbers.
    explicit TFormPollwick(const QStringList& arguments, IRandomNumbers* random = nullptr);
    ~TFormPollwick() override;

    // Life of the window.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SaveRepeatShuffle();
    void LoadSettings();
    void LoadLanguage();
    void LoadStartupPlaylist(const QStringList& arguments);
    // Listens for the messages of a second start; false when the socket cannot be made.
    bool RegisterMessages(const QString& executableFileName);
    void AppEventsMessage(const TInstanceMessage& message);
    // What a second start brings to the front: the windows from the tray or a minimise, or
    // the video window while the main window is hidden for the video.
    void BringToFront();

    // The playlist and its files (PollwickPlaylist.cpp).
    void AddFile(const QString& path);
    void AddFiles(const QStringList& paths);
    void StorePlaylist();
    // False, the list and its files left as they were, when the file is missing or refused.
    bool OpenPlaylist(const QString& path);
    // Writes the playlist to a file of the user's choice; false (and said) when it cannot.
    bool SavePlaylistAs(const QString& path);
    bool IsPlaylistFile(const QString& path) const;
    void ToggleDisplayMode();
    // Titles or file names in the title strip and the playlist window.
    void SetDisplayMode(bool fileNames);
    void PopupAddClick(TObject* Sender);
    void MRUManagerClick(const QString& fileName);
    void ButtonPlaylistClick(TObject* Sender);
    void WMDropFiles(const QStringList& paths);
    // The recent playlists as the items of the play menu's "Playlist" submenu.
    void ShowRecentPlaylists();

    // The back end.
    void CreatePlayer(const QString& name);
    void CreateConfiguredPlayer();
    void DestroyPlayer();
    TBasePlayer* GetPlayer() const { return Playback.GetPlayer(); }

    // Transport.
    void PlayCurrent();
    bool PlayTrack() { return Playback.PlayTrack(); }
    void ButtonPlayClick(TObject* Sender);
    void ButtonNextClick(TObject* Sender);
    void ButtonPrevClick(TObject* Sender);
    void ButtonPauseClick(TObject* Sender);
    void ButtonStopClick(TObject* Sender);
    void StopPlayback();
    void PosizioneScroll(TObject* Sender, int ScrollPos);
    void VolumeScroll(TObject* Sender, int ScrollPos);
    void PlayerTimerTimer(TObject* Sender);
    void VolumeTimerTimer(TObject* Sender);
    void MediaPlayerNotify(TObject* Sender);
    void DetectVolumeDevice();
    void ReadVolume();
    void SetVolume(int value);
    void ShowMainWindow();
    void LaunchRipper();

    // The information and tag panels (PollwickTrackInfo.cpp).
    void ClearTrackInfo();
    int ReadMp3Info(const QString& path);
    int ReadWmaInfo(const QString& path);
    int ReadOggInfo(const QString& path);
    bool IsMp3File(const QString& path) const;
    // The tag panel's edits, with the checked track number.
    void TakeTagEdits(Tmp3Tag& tag, int track) const;
    // True when the tag edits fit an ID3v1 tag, or the user agrees to lose what does not.
    bool MayLoseTagCharacters();
    void BtnSaveTagClick(TObject* Sender);

    // Menus and the title strip.
    void PlayMenuPopup();
    void PlaylistPopupSelect(TMenuItem* item);
    void VolumeItemClick(TMenuItem* item);
    void PannelloTitoloClick(TObject* Sender);
    void PannelloScorrevoleClick(TObject* Sender);
    void PopVisualizzaFileClick(TObject* Sender);
    void PopVisualizzaNomeFileClick(TObject* Sender);
    void RollTagsClick(TObject* Sender);
    void ToggleTagPanel();
    void ButtonSplashClick(TObject* Sender);
    // The colour-scheme editor, modal.
    void PopupCambiaColoriClick(TObject* Sender);

    // The colour scheme in use: the user folder's CurrentColor.clr, and its colours as the
    // scheme editor and the menus' drawing read them.
    QString CurrentColorFile() const;
    TSchemeColors Colours = DefaultSchemeColors();

    // Options, associations, hot keys and the tray (PollwickOptions.cpp).
    void PopupOpzioniClick(TObject* Sender);
    void OpenOptions();
    void LoadAssociations();
    std::unique_ptr<TStringList> BuildAssociationEntries(const TStrings& extensions) const;
    void ShellCmdCmdOpenFile(const QString& FileName, const QString& Option);
    void ShellCmdCmdCustom(const QString& Command, const QString& FileName, const QString& Option);
    void LoadHotKeys();
    void ClearHotKeys();
    void EnableEscHotKey(bool on);
    void PlayerHotKey(TObject* Sender);
    void CoolTrayIconMouseMove(TObject* Sender, const QPoint& Global);
    void CoolTrayIconMouseUp(TObject* Sender, Qt::MouseButton Button);
    void CoolTrayIconMouseExit(TObject* Sender);
    // Both "Nascondi" entries of the menus get the caption of command (LabelHide or LabelShow).
    void OfferInTrayMenus(const TLabel& command);
    void CoolTrayIconDblClick(TObject* Sender);
    void ButtonMinimizeClick(TObject* Sender);
    void PopupTray1Click(TObject* Sender);
    void AppEventsRestore(TObject* Sender);
    void PopupCorrenteClick(TObject* Sender);

    // Full screen and the recorder (PollwickVideo.cpp).
    void ToggleFullScreen();
    // Leaves full screen whatever the back end holds now (the video window closing).
    void LeaveFullScreen();
    void FullScreenTimerTimer(TObject* Sender);
    void PopupRegistratoreClick(TObject* Sender);

    // What the sequencing asks of the window.
    void ShowCurrentTitle() override;
    void ShowOpenedFile(bool audioOnly) override;
    int ReadTrackInfo(const QString& path) override;
    void ShowDuration(const QString& text) override;
    void ShowTime(const QString& text) override;
    void SetPositionBar(int value) override;
    int PositionBar() const override;
    QString TagArtist() const override;
    QString TagTitle() const override;
    QString DisplayName(const QString& path) const override;
    void SetTrayHint(const QString& text) override;
    void ShowPaused(bool paused) override;
    void ShowPlayFailure(const QString& reason) override;

    TPlaybackController Playback;
    TPlayerSettings Settings;
    TStringList Associations;
    TStringList HotKeyList;
    TShellCommandInterface ShellCmd;
    TfisHotKey* EscHotKey = nullptr;
    TAppEvents* AppEvents = nullptr;
    TImageList* IconList = nullptr;
    TLabel* LabelHide = nullptr;
    TLabel* LabelShow = nullptr;
    TMenuItem* PopupNascondi = nullptr;
    TMenuItem* PopupTray1 = nullptr;
    bool TagPanelWasOpen = false;
    bool PlayOnActivate = false;
    bool PlayerCreated = false;
    bool ShowFileNames = false;
    int VolumeDevice = -1;

    TFormVideo* FormVideo = nullptr;
    TFormCommandPanel* FormCommandPanel = nullptr;
    bool FullScreen = false;
    TTimer* FullScreenTimer = nullptr;

    TFlatTitlebar* BarraTitolo;
    TFlatButton* ButtonClose;
    TFlatButton* ButtonMinimize;
    TFlatPanel* PannelloPrincipale;
    TFlatPanel* PannelloTitolo;
    TSecretPanel* PannelloScorrevole;
    TPanel* PannelloScorrimento;
    TFlatButton* ButtonAddToPlaylist;
    TFlatButton* ButtonPlaylist;
    TFlatButton* RollTags;
    TPanel* PannelloTagsBox;
    TPanel* PannelloTags;
    TEdit* TagArtista;
    TEdit* TagTitolo;
    TEdit* TagAlbum;
    TEdit* TagAnno;
    TEdit* TagCommento;
    TEdit* TagTraccia;
    TEdit* TagGenere;
    TFlatButton* BtnSaveTag;
    TFlatPanel* PannelloInfo;
    TLabel* Tempo;
    TLabel* LabelFrazione;
    TLabel* Durata;
    TLabel* LabelBitRate;
    TLabel* LabelFrequency;
    TLabel* LabelExtension;
    TFlatScrollbar* Posizione;
    TFlatScrollbar* Volume;
    TFlatButton* ButtonPlay;
    TFlatButton* ButtonPrev;
    TFlatButton* ButtonNext;
    TFlatButton* ButtonPause;
    TFlatButton* ButtonStop;
    TFlatButton* ButtonRec;
    TFlatButton* ButtonSplash;
    TPopupMenu* ConfigMenu;
    TPopupMenu* PlayMenu;
    TPopupMenu* TitleMenu;
    TMenuItem* PopupTracce;
    TMenuItem* PopupPlaylist;
    TMenuItem* PopupVolume;
    TMenuItem* PopupCambiaColori;
    TMenuItem* PopupOpzioni;
    TMenuItem* PopupAcquisisci;
    TMenuItem* PopupRegistratore;
    TMenuItem* PopupAggiungi;
    TMenuItem* PopupAttuale;
    QActionGroup* VolumeGroup;
    TCoolTrayIcon* CoolTrayIcon;
    TImageList* Images;
    TTimer* PlayerTimer;
    TTimer* VolumeTimer;
    TFormPlacement* FormPlacement;
    TOpenDialog* FileChooser;
    TMRUManager MRUManager;

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateComponents();
    void CreateTitleStrip(QWidget* body);
    void CreateTagPanel(QWidget* body);
    void CreateInfoLine(QWidget* body);
    void CreateButtons(QWidget* body);
    void CreateMenus();
    // A window grown past the screen's bottom edge moves up so that its controls stay reachable.
    void KeepBottomOnScreen();
    void CreateOptionComponents();
    void CreateVideoWindows();
    void SetFullScreen(bool on);
    TMenuItem* AddMenuItem(TMenuItem* parent, const QString& name, const QString& caption, int tag,
                           std::function<void()> action);
    TFlatButton* AddButton(QWidget* parent, const QString& name, const QString& hint,
                                std::function<void()> action);
    // Playing the current entry once the window is up, or at once when it is.
    void RunActivation();
    // Copies what the readers found into the panels; returns the length in milliseconds.
    int ShowTrackInfo(const TTrackInfo& info);
    // Adds the entries of the standing playlist; one that is there but refused is told.
    void LoadStandingPlaylist();
    // Replaces the playlist by entries, keeping CurrentIndex as it is.
    void SetPlaylist(const QStringList& entries);
    void ReportWriteFailure(const QString& path, const QString& reason);
    // Tells why a playlist file was refused; a missing one is passed over.
    void ReportReadFailure(const QString& path, const TFileRefusal& refusal);
    // Names the paths that a playlist file would split into two entries.
    void ReportPathsWithLineBreak(const QStringList& paths);
    // Closes every other window of the program; true while a recorder window is still finishing
    // its file, when the main window closes again once it has.
    bool CloseOtherWindows();

    std::unique_ptr<TInstanceServer> m_instanceServer;
    std::unique_ptr<QProxyStyle> m_menuStyle;
    mutable TDisplayNames m_displayNames;
    bool m_shown = false;
    // A list too long to store is told once, until a store succeeds again.
    bool m_toldPlaylistTooLarge = false;
    bool m_tagPanelOpen = true;
    // Counts the fillings of the tag panel: a save asked about tells whether its edits still stand.
    quint64 m_tagPanelFills = 0;
};
