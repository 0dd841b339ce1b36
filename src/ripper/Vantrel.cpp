// The life of the main window, its menus and its tray icon.

#include "ripper/Vantrel.h"

#include "ripper/Settings.h"
#include "ripper/StatusLog.h"
#include "ripper/TrackList.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/AboutBox.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Impostazioni.h"
#include "Support/gui/LogViewer.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "cdengine/CDEvents.h"
#include "cdengine/CdReader.h"
#include "cdengine/Mcicdplayer.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

#include <QFile>
#include <algorithm>

// Being a QPointer, it reads null once the window is destroyed, so code that reaches the window
// through it can check for that first.
QPointer<TFormVantrel> FormVantrel;

TFormVantrel::TFormVantrel() : TForm(nullptr)
{
    FormVantrel = this;
    SetMainForm(this);
    SetName(QStringLiteral("FormVantrel"));
    SetCaption(QStringLiteral("Sorvell"));
    resize(860, 680);
    // The components come first, because the settings and the placement binding below work on
    // controls created here.
    CreateComponents();
    LoadSettings(*this);
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    TrackList = std::make_unique<TTrackList>();
    LoadingTags = false;
    SetPlayerStatusText(QString(), false);
    Reader = std::make_unique<TCdReader>();
    CdPlayer = std::make_unique<TMciCdPlayer>([this](int notifyCode) { Guarded([&] { MciNotify(notifyCode); }); });
    CentreOnScreen(*this);
    // FormCreate runs last, once the reader and the player exist. It fills the drive list and the
    // template variables.
    FormCreate(this);
}

TFormVantrel::~TFormVantrel()
{
    // A run still going ends here, before anything it uses goes; none of its calls waits for
    // this thread any more.
    m_workerCalls.Close();
    // Worker is a QPointer, so a worker that is already deleted reads null here. A live one is
    // abandoned before it is deleted with the window.
    if (Worker) {
        Worker->Abandon();
        delete Worker;
    }
}

void TFormVantrel::FormCreate(TObject*)
{
    OperationsLog = std::make_unique<TStringList>();
    // The text kept here is empty when AutoRun went off. FormShow logs a non-empty one at the
    // first show.
    m_autoRunLeftOn = SwitchAutoRunOff(CdEvents->Options());
    EditDrives->Items().Assign(CdEvents->DriveList());
    // With no drive listed, nothing is selected, and SelectedDriveLetter then returns the empty
    // text.
    if (EditDrives->Items().Count() > 0)
        EditDrives->setCurrentIndex(0);
    BuildTemplateVariables();
}

void TFormVantrel::FormShow(TObject*)
{
    // Every show, whether the first or one from the tray, reapplies the language set in the
    // settings.
    ApplyFormLanguage();
    // The rest happens once: a window shown again from the tray keeps its options and log.
    if (m_shown)
        return;
    m_shown = true;
    CopyTrayPlaybackItems();
    // Logged now that the texts are in the window's language.
    if (!m_autoRunLeftOn.isEmpty())
        AddLogLine(LogPrefix(2)
                   + TranslateFormat(QStringLiteral("MSG_AUTORUN_NOT_KEPT"),
                                     QStringLiteral("L'avvio automatico dei CD resta com'era: non è stato possibile "
                                                    "conservarne lo stato ({0})"),
                                     {m_autoRunLeftOn}));
    SetStatus(0, Translate(QStringLiteral("MSG_NOOP"), QStringLiteral("Nessuna elaborazione")));
    const QString startPreset = GetUserDir() + QStringLiteral("Default.cmb");
    // A Default.cmb preset in the user folder sets the starting options. Without it, the built-in
    // defaults apply.
    if (QFile::exists(startPreset))
        LoadPreset(startPreset);
    else
        DefaultOptions();
    RefreshPresetList();
    LoadButtonImages();
    // Called directly, so the tag panel is laid out before the first resize event arrives.
    FormResize(this);
    const TRipperSettings& settings = RipperSettings();
    // A disc already in the drive at startup is handled at once, without the media wait, when
    // either reading setting is on.
    if (settings.LetturaTracceInserimento || settings.LetturaTitoliInserimento)
        HandleCdInserted(false);
}

void TFormVantrel::CopyTrayPlaybackItems()
{
    CopyMenuItems(this, PopTrayPlayback, PopPlayback, 0);
    // The copies follow the originals by index, so each tray item takes the enabled state of its
    // original.
    for (int i = 0; i < PopPlayback->Count(); ++i)
        PopTrayPlayback->Items(i)->setEnabled(PopPlayback->Items(i)->isEnabled());
    ShowMenuImages(PopTrayPlayback);
}

void TFormVantrel::LoadButtonImages()
{
    // Two buttons load images under other names: BtnSilentRip uses BtnProcessCD, and BtnCheckAll
    // uses BtnCheck.
    const std::pair<TComponent*, const char*> images[] = {
        {BtnScanCD, "BtnScanCD"}, {BtnCdInfo, "BtnCdInfo"},     {BtnRipCD, "BtnRipCD"}, {BtnSilentRip, "BtnProcessCD"},
        {BtnImpostazioni, "BtnImpostazioni"}, {BtnCancel, "BtnCancel"}, {BtnLog, "BtnLog"},
        {BtnPlay, "BtnPlay"},     {BtnStop, "BtnStop"},         {BtnPrev, "BtnPrev"},   {BtnNext, "BtnNext"},
        {BtnEject, "BtnEject"},   {BtnCheckAll, "BtnCheck"},
    };
    for (const auto& [button, imageName] : images)
        LoadButtonImage(button, QString::fromLatin1(imageName), 2);
}

void TFormVantrel::FormResize(TObject*)
{
    LayoutTagPanel();
}

void TFormVantrel::ApplyFormLanguage()
{
    // The language file holds the status label's design caption: the last status stays.
    const QString status = LblProgress->Caption();
    SetCurrentLanguage(RipperSettings().Lingua);
    ApplyLanguage(this, CurrentLanguage());
    CopyTrayPlaybackCaptions();
    // On the first show, the status label keeps the caption from the language file, and FormShow
    // then sets the status itself.
    if (m_shown)
        LblProgress->SetCaption(status);
}

void TFormVantrel::CopyTrayPlaybackCaptions()
{
    // The shorter menu bounds the loop, so no index beyond either menu is read.
    for (int i = 0; i < std::min(PopPlayback->Count(), PopTrayPlayback->Count()); ++i)
        PopTrayPlayback->Items(i)->SetCaption(PopPlayback->Items(i)->Caption());
}

QString TFormVantrel::SelectedDriveLetter() const
{
    return EditDrives->currentText();
}

void TFormVantrel::EditDrivesChange(TObject*) {}

void TFormVantrel::BtnImpostazioniClick(TObject*)
{
    TFormImpostazioni* dialog = CreateFormImpostazioni();
    if (!dialog)
        return;
    dialog->TitleColor = BtnScanCD->FocusColor();
    dialog->Language = CurrentLanguage();
    dialog->Execute(GetUserConfig(), QString());
    ReadSettings(*this);
    ApplyFormLanguage();
}

void TFormVantrel::BtnLogClick(TObject*)
{
    if (CreateFormLogViewer())
        FormLogViewer->Execute(Translate(QStringLiteral("TTL_LOG"), QStringLiteral("Log operazioni")), *OperationsLog);
}

void TFormVantrel::PopAutoreClick(TObject*)
{
    if (TFormAboutBox* box = TFormAboutBox::Create())
        box->ShowModal();
}

void TFormVantrel::PopRipristinaClick(TObject*)
{
    RestoreApplication();
}

void TFormVantrel::TrayIconDblClick(TObject*)
{
    RestoreApplication();
}

void TFormVantrel::PopEsciClick(TObject*)
{
    close();
}

void TFormVantrel::MainMenuGetImageIndex(TMenuItem* Item, int& ImageIndex) const
{
    // A Tag of 3, for example, gives image 2.
    if (Item->Tag > 0)
        ImageIndex = Item->Tag - 1;
}

void TFormVantrel::FormCloseQuery(TObject*, bool& CanClose)
{
    // The run's end step completes a close that was confirmed while the run went on.
    if (m_closePending) {
        // This is the second close, called by RunEnded after it cleared the cancel function, so
        // RunActive is false and the window closes without asking again. A close tried while the
        // run is still ending is refused.
        CanClose = !RunActive();
        return;
    }
    // A close from CloseWithoutAsking skips the question.
    CanClose = m_closeConfirmed
               || AskYesNo(Translate(QStringLiteral("Messages.ConfermaEsci"), QStringLiteral("Uscire dall'applicazione?")),
                           Translate(QStringLiteral("Messages.TtlConferma"), QStringLiteral("Conferma operazione")))
                      == 6;
    // A confirmed close during a run is refused for now. It is marked pending and the run is
    // cancelled, and RunEnded calls close again once the run stops.
    if (CanClose && RunActive()) {
        m_closePending = true;
        CanClose = false;
        m_cancelRun();
    }
}

void TFormVantrel::CloseWithoutAsking()
{
    // Set before close, so FormCloseQuery skips the question.
    m_closeConfirmed = true;
    close();
}

void TFormVantrel::PutAutoRunBack()
{
    CdEvents->Options().PutBack();
}

void TFormVantrel::FormClose(TObject*)
{
    // The media wait stops here, so no disc check fires on a window that is closing.
    m_mediaWait->stop();
    StopPlayback();
}

void TFormVantrel::RunStarted(std::function<void()> cancel)
{
    // A non-empty cancel function is what RunActive reports as a run going on.
    m_cancelRun = std::move(cancel);
}

void TFormVantrel::RunEnded()
{
    // Cleared before close, so FormCloseQuery sees no active run. Close is called only when a
    // confirmed close was waiting for this run.
    m_cancelRun = nullptr;
    if (m_closePending)
        close();
}
