// The name templates, the target folder and the processing run of the main window: its
// start, the worker's reports, and cancelling.

#include "ripper/Vantrel.h"

#include "cdengine/Mcicdplayer.h"

#include "ripper/DiscScan.h"
#include "ripper/ListaFiles.h"
#include "ripper/NameTemplates.h"
#include "ripper/ProcessingRun.h"
#include "ripper/Settings.h"
#include "ripper/StatusLog.h"
#include "ripper/TrackList.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/Supportaspetto.h"
#include "cdengine/CdReader.h"
#include "cdengine/LameCoder.h"
#include "cdengine/Mcicdplayer.h"
#include "vcl/core/Exception.h"
#include "vcl/core/NumberText.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

#include <QScopedValueRollback>
#include <utility>

namespace {

QString TrackText(const char* id, const char* defaultText, int track)
{
    // Fills {0} in the translated text with the track number. Callers pass CurrentTrack + 1, so
    // index 0 is shown as track 1.
    return TranslateFormat(QLatin1String(id), QString::fromUtf8(defaultText), {QString::number(track)});
}

} // namespace

void TFormVantrel::BindRunEvents()
{
    BtnRipCD->OnClick = Handler(&TFormVantrel::BtnRipCDClick);
    // The popup entry and the toolbar button share one handler, so both go through
    // StartProcessing.
    PopCatturaTracce->OnClick = Handler(&TFormVantrel::BtnRipCDClick);
    BtnCancel->OnClick = Handler(&TFormVantrel::BtnCancelClick);
    BtnTagsNomeFile->OnClick = Handler(&TFormVantrel::BtnTagsNomeFileClick);
    BtnTagsNomeDirectory->OnClick = Handler(&TFormVantrel::BtnTagsNomeDirectoryClick);
    BtnSelezionaDirectory->OnClick = Handler(&TFormVantrel::BtnSelezionaDirectoryClick);
}

void TFormVantrel::BuildTemplateVariables()
{
    // The window keeps its own copy of the variable names, and the same list fills both the
    // file-name menu and the folder-name menu.
    TemplateVariables = std::make_unique<TStringList>();
    TemplateVariables->AddStrings(::TemplateVariables());
    FillTemplateMenu(EditFormatoFile, PopupTagsNomeFile, *TemplateVariables);
    FillTemplateMenu(EditFormatoFolder, PopupTagsNomeDirectory, *TemplateVariables);
}

void TFormVantrel::FillTemplateMenu(TCustomComboBox* comboBox, TPopupMenu* menu, const TStrings& variables)
{
    // Each name becomes a menu item captioned in square brackets, for example "[CDTITLE]". The
    // combo box passed first is read back as the item's owner in TemplateMenuClick.
    for (int i = 0; i < variables.Count(); ++i)
        CreateMenuItem(
            comboBox, menu->Items(), QString(), QLatin1Char('[') + variables[i] + QLatin1Char(']'),
            [this](TObject* sender) { TemplateMenuClick(dynamic_cast<TMenuItem*>(sender)); }, 0, -1);
}

void TFormVantrel::TemplateMenuClick(TMenuItem* item)
{
    // The caption is added at the end of the text, not at the cursor. An item whose owner is not a
    // combo box does nothing.
    if (auto* comboBox = dynamic_cast<TCustomComboBox*>(item->Owner()))
        comboBox->SetText(comboBox->Text() + item->Caption());
}

void TFormVantrel::BtnTagsNomeFileClick(TObject*)
{
    // The mapped point is the button's bottom-left corner, so the menu opens just below the
    // button.
    PopupTagsNomeFile->Popup(BtnTagsNomeFile->mapToGlobal(QPoint(0, BtnTagsNomeFile->height())));
}

void TFormVantrel::BtnTagsNomeDirectoryClick(TObject*)
{
    PopupTagsNomeDirectory->Popup(BtnTagsNomeDirectory->mapToGlobal(QPoint(0, BtnTagsNomeDirectory->height())));
}

void TFormVantrel::BtnSelezionaDirectoryClick(TObject*)
{
    const QString title = Translate(QStringLiteral("TTL_SCELTA_DIRECTORY"),
                                    QStringLiteral("Seleziona la directory in cui salvare i file elaborati"));
    // The dialog opens on the current folder, and cancelling it leaves the field unchanged.
    if (const auto folder = Dialogs().SelectDirectory(this, title, EditDirectory->text()))
        EditDirectory->setText(*folder);
}

void TFormVantrel::BtnRipCDClick(TObject*)
{
    StartProcessing(false);
}

void TFormVantrel::StartProcessing(bool silent)
{
    // A second start is refused while a worker runs or while a start is still asking its
    // questions, because those questions run nested event loops. The rollback clears m_starting on
    // leaving the block, even if an exception is thrown. Events held by HeldForTheStart are
    // replayed only after that.
    if (Worker || m_starting)
        return;
    {
        // The targets the user confirms are named by the track list as it is now.
        const QScopedValueRollback starting(m_starting, true);
        PrepareAndStart(silent);
    }
    ReleaseHeldEvents();
}

void TFormVantrel::PrepareAndStart(bool silent)
{
    if (SelectedDriveLetter().isEmpty()) {
        ShowNoCdBox();
        return;
    }
    // The questions below run nested loops, in which the disc may leave or change.
    const QString listedQuery = DiscQueryText;
    if (!DiscStillListed(listedQuery, silent))
        return;
    if (EditDirectory->text().trimmed().isEmpty()) {
        // Asks for a folder when the field is blank. The run stops if the field is still blank,
        // and the disc is checked again because the dialog ran its own loop.
        BtnSelezionaDirectoryClick(this);
        if (EditDirectory->text().trimmed().isEmpty() || !DiscStillListed(listedQuery, silent))
            return;
    }
    // The marks are read once. The same vector builds the file list and the worker's run, so both
    // agree on which tracks are included.
    const std::vector<bool> checks = TrackChecks();
    // Everything that can refuse the run comes before anything is created.
    const bool prepared = StartStep([&] {
        // StartStep turns any exception from the LAME setup or from building the list into a
        // FailStart, before any folder or worker exists.
        if (FormatCode() == QLatin1String("MP3"))
            ConfigureLame();
        TargetFiles = std::make_unique<TStringList>();
        TargetFiles->AddStrings(::BuildFileList(
            *TrackList, checks, {TargetFolder(EditDirectory->text()), EditFormatoFile->Text(), EditFormatoFolder->Text(), FormatCode()}));
    });
    // A disc changed while the questions were open would be ripped under the old disc's names.
    if (!prepared || !TargetsAccepted(silent) || !DiscStillListed(listedQuery, silent))
        return;
    SetStatus(1, Translate(QStringLiteral("MSG_INITPROCESS"), QStringLiteral("Inizializzazione in corso")));
    // Playback is stopped and the player closed before the worker starts reading the drive.
    if (CdPlayer->IsOpen()) {
        StopPlayback();
        CdPlayer->Close(true);
    }
    // Folders are created only after the targets were accepted and the disc confirmed, so a
    // refused run leaves nothing on disk.
    if (!StartStep([this] { CreateTargetFolders(TargetFiles->ToStringList()); }))
        return;

    const TRipperSettings& settings = RipperSettings();
    TProcessingRun options;
    options.Format = FormatCode();
    options.DeleteWav = ChkDeleteWav->isChecked();
    options.SegnalaAdOgniTraccia = settings.SegnalaAdOgniTraccia;
    options.SegnalaAlTermine = settings.SegnalaAlTermine;
    options.EspelliAlTermine = settings.EspelliAlTermine;
    // The one-click rip asks nothing, so it replaces nothing either.
    options.KeepExisting = silent;
    options.ReadSettings = {settings.LetturaSettori, settings.AbilitaCorrezione, settings.OverlapBlocchi,
                            settings.FinestraConfronto};
    // The run goes on the marks the file list was built from; later changes reach it one by one.
    Worker = new TTrackProcesser(*this, *Reader, *LameCoder,
                                 MakeProcessingRun(*TrackList, checks, TargetFiles->ToStringList(), options));
    // Only the one-click run ejects when it is done. RunStarted receives the cancel action as its
    // callback.
    Worker->SetEjectWhenDone(silent);
    RunStarted([this] { BtnCancelClick(this); });
    Worker->start();
}

bool TFormVantrel::TargetsAccepted(bool silent)
{
    // An interactive start with confirmation turned on hands the whole decision to the file-list
    // dialog. Otherwise, conflicts fail the start, and existing files are replaced only after a
    // yes. A silent run accepts them unasked and keeps them through KeepExisting.
    if (!silent && RipperSettings().ConfermaListaFile) {
        // The list refuses a confirmation while targets conflict, and asks before replacing.
        return CreateFormListaFiles() && FormListaFiles->Execute(*TargetFiles, FormatCode(), ChkDeleteWav->isChecked()) == mrOk;
    }
    const TTargetCheck check = CheckTargets(TargetFiles->ToStringList(), FormatCode(), ChkDeleteWav->isChecked());
    if (!check.Conflicts.isEmpty()) {
        FailStart(check.Conflicts.join(u'\n'));
        return false;
    }
    return silent || !check.HasExisting()
        || AskConfirmation(check.ReplaceQuestion(), Translate(QStringLiteral("TTL_QUESTION"), QStringLiteral("Conferma operazione")))
        == mrYes;
}

bool TFormVantrel::ListedDiscInDrive(const QString& listedQuery, bool silent)
{
    // No disc was scanned when both the snapshot and the list are empty: an interactive start may
    // go on, a silent one may not. In every other case the cheap comparisons come first, and the
    // drive is opened only if the stored identity and a non-empty list still match.
    if (listedQuery.isEmpty() && TrackList->Count() == 0)
        return !silent;
    return DiscQueryText == listedQuery && TrackList->Count() > 0 && Reader->Open(SelectedDriveLetter())
        && ::DiscQueryText(*Reader) == listedQuery;
}

bool TFormVantrel::DiscStillListed(const QString& listedQuery, bool silent)
{
    if (ListedDiscInDrive(listedQuery, silent))
        return true;
    FailStart(Translate(QStringLiteral("MSG_DISC_CHANGED"), QStringLiteral("Il CD è cambiato: nessuna traccia estratta")));
    return false;
}

bool TFormVantrel::HeldForTheStart(std::function<void()> event)
{
    // Outside a start this returns false, so the caller handles the event itself. During a start
    // the event is queued and true tells the caller it is taken.
    if (!m_starting)
        return false;
    m_heldEvents.push_back(std::move(event));
    return true;
}

void TFormVantrel::ReleaseHeldEvents()
{
    // The lookup's result first: it belongs to the list it was asked for, which a disc event
    // may replace and look up anew.
    m_cddbLookup->ReleaseHeldResult();
    // std::exchange empties the queue before the loop runs, so an event that touches m_heldEvents
    // cannot disturb the vector being walked.
    for (const std::function<void()>& event : std::exchange(m_heldEvents, {}))
        event();
}

bool TFormVantrel::StartStep(const std::function<void()>& step)
{
    try {
        // True only if the step returned normally; any exception becomes a FailStart with its
        // message.
        step();
        return true;
    } catch (...) {
        FailStart(ExceptionMessage(std::current_exception()));
        return false;
    }
}

void TFormVantrel::FailStart(const QString& reason)
{
    // Level 2 shows the red light and logs the reason, and the same reason is then shown to the
    // user.
    SetStatus(2, reason);
    ShowException(reason);
}

void TFormVantrel::ConfigureLame()
{
    LameCoder->SetBitrate(StrToInt(EditBitRate->Text()));
    LameCoder->SetMaxBitrate(StrToInt(EditBitRateMassimo->Text()));
    LameCoder->SetSampleRate(StrToInt(EditFrequenza->Text()));
    LameCoder->SetCopyright(ChkCopyright->isChecked());
    LameCoder->SetOriginal(ChkOriginale->isChecked());
    LameCoder->SetPrivate(ChkPrivato->isChecked());
    LameCoder->SetEnableVBR(ChkVBR->isChecked());
    LameCoder->SetResampleRate(0);
}

void TFormVantrel::BtnCancelClick(TObject*)
{
    // Cancel only asks the worker to stop. Worker is cleared later in ProcessingEnded.
    if (Worker)
        Worker->Cancel();
}

void TFormVantrel::RipProgress(int percent)
{
    // While a cancel is pending, the waiting line is added only if the last log line does not
    // already end with it. With no log, lines is 0 and SetStatus runs on every call, but
    // AddLogLine then has no log to write to.
    if (Worker && Worker->Cancelled()) {
        const QString waiting =
            Translate(QStringLiteral("MSG_WAIT_ABORT"), QStringLiteral("In attesa di annullo dell'operazione"));
        // Once, not at every percent: the log keeps one line of it.
        const int lines = OperationsLog ? OperationsLog->Count() : 0;
        if (lines == 0 || !OperationsLog->Strings(lines - 1).endsWith(LogPrefix(1) + waiting))
            SetStatus(1, waiting);
    }
    ProgressBar->SetPosition(percent);
}

void TFormVantrel::RipDone()
{
    // CurrentTrack is the zero-based index the worker last set through SetCurrentTrack.
    SetStatus(0, TrackText("MSG_TRACK_RIP_DONE", "Estrazione traccia {0} completata", CurrentTrack + 1));
    ProgressBar->SetPosition(0);
}

void TFormVantrel::ClearProgress()
{
    ProgressBar->SetPosition(0);
}

void TFormVantrel::LameCoderBeginFile()
{
    SetStatus(1, TrackText("LBL_ENC_START", "Compressione traccia {0} in corso", CurrentTrack + 1));
}

void TFormVantrel::LameCoderProgress(int percent)
{
    // Encoding shares the same progress bar and cancel notice as reading.
    RipProgress(percent);
}

void TFormVantrel::LameCoderEndFile()
{
    SetStatus(0, TrackText("LBL_ENC_END", "Compressione traccia {0} completata", CurrentTrack + 1));
    ProgressBar->SetPosition(0);
}

void TFormVantrel::SwitchControls(bool enabled)
{
    // Only the containers: a control switched off on purpose inside them stays off when they
    // come back, and one switched during the run keeps that state.
    for (QWidget* container : std::initializer_list<QWidget*>{BarraStrumenti, PnlOpzioni, BarraPlayer})
        container->setEnabled(enabled);
    // The menu entries are switched one by one, since they are not inside the three containers.
    for (TMenuItem* item : {PopRipCd, PopPlayback, PopTrayPlayback})
        item->setEnabled(enabled);
}

void TFormVantrel::SetTrayCycling(bool cycling)
{
    TrayIcon->SetCycleIcons(cycling);
    // Stopping the cycle also puts the icon back on index 0, so it does not freeze on whichever
    // frame was showing.
    if (!cycling)
        TrayIcon->SetIconIndex(0);
}

void TFormVantrel::SetCurrentTrack(int index)
{
    CurrentTrack = index;
}

void TFormVantrel::SelectTrack(int index)
{
    // Changing the current item emits itemSelectionChanged, which BindTrackEvents connects to
    // showing that track's tags.
    CheckListTracce->setCurrentItem(CheckListTracce->topLevelItem(index));
}

void TFormVantrel::ShowException(const QString& message)
{
    ::ShowException(message);
}

void TFormVantrel::ProcessingEnded()
{
    // Clearing Worker lets StartProcessing and ScanCd accept work again.
    Worker = nullptr;
    RunEnded();
}
