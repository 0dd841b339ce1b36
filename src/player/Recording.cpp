/*
 * Builds a frameless recorder window that captures a chosen mixer line to a wave file, with a
 * format chosen from three lists, a start/end timer and saved presets. ReportRecorderTo delivers
 * the recorder's events queued on the window's thread; they update IsRecording and the status
 * label. The Rec button, both timer alarms and closing all act through StartRecording and
 * StopRecording. The two TRealAlarm objects share m_timerPath, m_timerMayReplace and m_timerNote,
 * which are set when the timer is armed and read when it fires. Windows check each other through
 * Writes, and a window closed while recording hides until the recorder reports its end, then
 * deletes itself.
 */
#include "player/Recording.h"

#include "player/Colori.h"
#include "player/Pollwick.h"
#include "player/RealAlarm.h"
#include "player/RecorderSettings.h"
#include "player/TransportButtons.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "capture/WaveMixer.h"
#include "capture/WaveRecorders.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QString kRecordGlyph = QStringLiteral("\u25CF");
const QString kStopGlyph = QStringLiteral("\u25A0");

// Non-editable, so the current text is one of the items or empty, never free text.
TFlatComboBox* NewList(TComponent* owner, QWidget* parent, const QString& name, const QStringList& items = {})
{
    auto* combo = new TFlatComboBox(owner, parent);
    combo->SetName(name);
    combo->setEditable(false);
    for (const QString& item : items)
        combo->Items().Add(item);
    return combo;
}

TLabel* NewLabel(TComponent* owner, QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new TLabel(owner, parent);
    label->SetName(name);
    label->SetCaption(caption);
    return label;
}

TFlatGroupBox* NewGroup(TComponent* owner, QWidget* parent, const QString& name, const QString& caption)
{
    auto* group = new TFlatGroupBox(owner, parent);
    group->SetName(name);
    group->SetCaption(caption);
    return group;
}

// path, or when a file is there, the first of "name (2).ext", "name (3).ext", ... that is free.
QString FreeRecordingPath(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    const int dot = path.lastIndexOf(u'.');
    // The extension is cut at the last dot only when at least one character stands between that
    // dot and the last slash, so a leading-dot name or a dot in a folder name puts the number at
    // the end. Example: /a/take.wav becomes /a/take (2).wav, and /a.b/take becomes /a.b/take (2).
    const qsizetype cut = dot > slash + 1 ? dot : path.size();
    QString free = path;
    // Tries n = 2, 3, and so on until nothing exists at that name. Each try is built from the
    // original path, so the numbers never stack.
    for (int n = 2; QFileInfo::exists(free); ++n)
        free = path.left(cut) + QStringLiteral(" (%1)").arg(n) + path.mid(cut);
    return free;
}

TMaskEdit* NewTimeEdit(TComponent* owner, QWidget* parent, const QString& name)
{
    auto* edit = new TMaskEdit(owner, parent);
    edit->SetName(name);
    // Hours (the first digit optional) and minutes, with the system's separator where the timer
    // takes it.
    edit->setInputMask(QStringLiteral("09") + TimeSeparator(QLocale()) + QStringLiteral("99;_"));
    return edit;
}

void SelectLine(TFlatComboBox* combo, const QString& value)
{
    // findText gives -1 for a value that is missing, which clears the selection instead of keeping
    // the old one.
    combo->setCurrentIndex(combo->findText(value));
}

// True when a recorder window of the program other than self is writing the file at path.
bool WrittenByAnotherRecorder(const TFormRecording* self, const QString& path)
{
    // Recorder windows are searched for among the top-level widgets. Self is skipped, so a window
    // never blocks its own file.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* window) {
        const auto* recorder = qobject_cast<const TFormRecording*>(window);
        return recorder && recorder != self && recorder->Writes(path);
    });
}

} // namespace

void ReportRecorderTo(TStockAudioRecorder& recorder, TRecordingHost& host)
{
    // The device answers, stalls and closes on the callback thread; the window hears of it on its
    // own.
    const auto tell = [&recorder](std::function<void()> report) {
        // The report is queued on the recorder object, so it runs later in the event loop. By then
        // the state may have moved on, which is why each host handler rechecks IsRecording and the
        // recorder's flags.
        QMetaObject::invokeMethod(&recorder, std::move(report), Qt::QueuedConnection);
    };
    // host is captured by reference, so these handlers must not outlive the window; the destructor
    // clears them.
    recorder.OnActivate = [tell, &host](TObject*) { tell([&host] { host.RecordingAnswered(); }); };
    recorder.OnStalled = [tell, &host](TObject*) { tell([&host] { host.DeviceNotAnswering(); }); };
    // gap is copied into the queued report, so the shown value is the one measured when the device
    // answered again.
    recorder.OnRecovered = [tell, &host](TObject*, qint64 gap) {
        tell([&host, gap] { host.DeviceAnsweringAgain(gap); });
    };
    recorder.OnDeactivate = [tell, &host](TObject*) { tell([&host] { host.RecordingEnded(); }); };
    // The library delivers its errors on the recorder's thread already.
    recorder.OnError = [&recorder, &host](TObject*) { host.RecordingFailed(recorder.GetLastErrorText()); };
}

TFormRecording* TFormRecording::Create()
{
    TFormRecording* form = nullptr;
    // The window frees itself when closed.
    Guarded([&] { form = new TFormRecording(nullptr); });
    return form;
}

TFormRecording::TFormRecording(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormRecording"));
    SetCaption(QStringLiteral("Recorder"));
    // Frameless: the flat title bar below stands in for the system one and carries the close
    // button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BarraTitolo = new TFlatTitlebar(this);
    BarraTitolo->SetName(QStringLiteral("BarraTitolo"));
    BarraTitolo->SetCaption(QStringLiteral("Recorder"));
    BarraTitolo->Tag = 3;
    BarraTitolo->setFixedHeight(18);
    layout->addWidget(BarraTitolo);
    auto* titleRow = new QHBoxLayout(BarraTitolo);
    titleRow->setContentsMargins(0, 1, 4, 1);
    titleRow->addStretch();
    ButtonClose = AddFlatButton(this, BarraTitolo, titleRow, QStringLiteral("ButtonClose"), QStringLiteral("\u2715"),
                                {}, [this] { ButtonCloseClick(this); });
    PannelloPrincipale = new TPanel(this);
    PannelloPrincipale->SetName(QStringLiteral("PannelloPrincipale"));
    TPanel* body = PannelloPrincipale;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(6, 6, 6, 2);
    layout->addWidget(body);
    CreateSourceGroup(body);
    CreateFormatGroup(body);
    CreateVolumeGroup(body);
    CreateFileAndTimer(body);
    CreatePresetRow(body);
    LblErrore = NewLabel(this, body, QStringLiteral("LblErrore"), QString());
    LblErrore->SetEndEllipsis(true);
    LblErrore->setContentsMargins(0, 2, 0, 2);
    bodyLayout->addWidget(LblErrore);

    // Both alarms stay disarmed until BtnImpostaTimerClick arms them. OraInizio starts the timed
    // recording and OraFine stops it.
    OraInizio = new TRealAlarm(this);
    OraInizio->SetName(QStringLiteral("OraInizio"));
    OraInizio->OnAlarm = [this](TObject* sender) { OraInizioAlarm(sender); };
    OraFine = new TRealAlarm(this);
    OraFine->SetName(QStringLiteral("OraFine"));
    OraFine->OnAlarm = [this](TObject* sender) { OraFineAlarm(sender); };
    AudioRecorder = new TStockAudioRecorder(this);
    AudioRecorder->SetName(QStringLiteral("AudioRecorder"));
    AudioRecorder->SetPCMFormat(Stereo16bit44100Hz);
    // Async: RecordToFile returns before the device answers, and the outcome arrives later through
    // the handlers set just below.
    AudioRecorder->SetAsync(true);
    ReportRecorderTo(*AudioRecorder, *this);
    AudioMixer = new TAudioMixer(this);
    AudioMixer->SetName(QStringLiteral("AudioMixer"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;

    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    TStringList destinations;
    AudioMixer->FetchDestinationNames(destinations);
    for (int i = 0; i < destinations.Count(); ++i)
        ComboDestinazione->Items().Add(destinations[i]);
    ComboDestinazione->setCurrentIndex(ComboDestinazione->count() > 0 ? 0 : -1);
    // Setting the index runs no change handler, so it is called by hand. That points the mixer at
    // the first destination and fills the source list.
    ComboDestinazioneChange(this);
    // The format lists open on Stereo, 16 and 44100, the same values as the preset defaults.
    SelectLine(ComboCanali, QStringLiteral("Stereo"));
    SelectLine(ComboBits, QStringLiteral("16"));
    SelectLine(ComboFrequenza, QStringLiteral("44100"));
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    // Runs last, once every control it recolours, translates and fills exists.
    FormCreate(this);
}

TFormRecording::~TFormRecording()
{
    // The recorder may still report while the window goes.
    AudioRecorder->OnActivate = {};
    AudioRecorder->OnStalled = {};
    AudioRecorder->OnRecovered = {};
    AudioRecorder->OnDeactivate = {};
    AudioRecorder->OnError = {};
}

void TFormRecording::CreateSourceGroup(QWidget* body)
{
    GroupSorgente = NewGroup(this, body, QStringLiteral("GroupSorgente"), QStringLiteral("Sorgente Audio"));
    auto* layout = new QVBoxLayout(GroupSorgente);
    // Destination comes first, because its change handler rebuilds ComboSorgente from the mixer's
    // lines.
    ComboDestinazione = NewList(this, GroupSorgente, QStringLiteral("ComboDestinazione"));
    ComboDestinazione->OnChange = [this](TObject* sender) { ComboDestinazioneChange(sender); };
    layout->addWidget(ComboDestinazione);
    ComboSorgente = NewList(this, GroupSorgente, QStringLiteral("ComboSorgente"));
    ComboSorgente->OnChange = [this](TObject* sender) { ComboSorgenteChange(sender); };
    layout->addWidget(ComboSorgente);
    body->layout()->addWidget(GroupSorgente);
}

void TFormRecording::CreateFormatGroup(QWidget* body)
{
    GroupFormato = NewGroup(this, body, QStringLiteral("GroupFormato"), QStringLiteral("Formato Registrazione"));
    auto* grid = new QGridLayout(GroupFormato);
    LabelCanali = NewLabel(this, GroupFormato, QStringLiteral("LabelCanali"), QStringLiteral("Canali"));
    ComboCanali = NewList(this, GroupFormato, QStringLiteral("ComboCanali"),
                          {QStringLiteral("Stereo"), QStringLiteral("Mono")});
    LabelBits = NewLabel(this, GroupFormato, QStringLiteral("LabelBits"), QStringLiteral("Bits"));
    ComboBits = NewList(this, GroupFormato, QStringLiteral("ComboBits"), {QStringLiteral("16"), QStringLiteral("8")});
    LabelFrequenza = NewLabel(this, GroupFormato, QStringLiteral("LabelFrequenza"), QStringLiteral("Frequenza"));
    ComboFrequenza = NewList(this, GroupFormato, QStringLiteral("ComboFrequenza"),
                             {QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("22050"),
                              QStringLiteral("11025"), QStringLiteral("8000")});
    int column = 0;
    // column runs from 0 to 2: each label sits in row 0 above its list in row 1.
    for (auto [label, combo] : {std::pair{LabelCanali, ComboCanali}, std::pair{LabelBits, ComboBits},
                                std::pair{LabelFrequenza, ComboFrequenza}}) {
        grid->addWidget(label, 0, column);
        grid->addWidget(combo, 1, column++);
        // The three format lists share the source handler, which only reloads the selected line's
        // mute and volume. The format itself is read from the lists only when a recording starts.
        combo->OnChange = [this](TObject* sender) { ComboSorgenteChange(sender); };
    }
    body->layout()->addWidget(GroupFormato);
}

void TFormRecording::CreateVolumeGroup(QWidget* body)
{
    GroupVolume = NewGroup(this, body, QStringLiteral("GroupVolume"), QStringLiteral("Volume"));
    auto* row = new QHBoxLayout(GroupVolume);
    // Both meters are built alike through pointers to the members; only LVolume takes the mouse.
    for (TFlatProgressBar** bar : {&LVolume, &RVolume}) {
        *bar = new TFlatProgressBar(this, GroupVolume);
        (*bar)->setOrientation(Qt::Vertical);
        (*bar)->setRange(0, 100);
        (*bar)->setTextVisible(false);
        (*bar)->setFixedSize(14, 60);
        row->addWidget(*bar);
    }
    LVolume->SetName(QStringLiteral("LVolume"));
    RVolume->SetName(QStringLiteral("RVolume"));
    LVolume->setCursor(Qt::PointingHandCursor);
    // The filter turns presses and drags on LVolume into a volume (see eventFilter); RVolume only
    // mirrors it.
    LVolume->installEventFilter(this);
    CbMute = new TFlatCheckBox(this, GroupVolume);
    CbMute->SetName(QStringLiteral("CbMute"));
    CbMute->SetCaption(QStringLiteral("Muto"));
    row->addWidget(CbMute);
    row->addStretch();
    // Only the user's click reaches the mixer; loading a line's state sets the box quietly.
    connect(CbMute, &QCheckBox::clicked, this, [this] { Guarded([&] { CbMuteClick(CbMute); }); });
    body->layout()->addWidget(GroupVolume);
}

void TFormRecording::CreateFileAndTimer(QWidget* body)
{
    auto* fileRow = new QHBoxLayout;
    EditFileDestinazione = new TEdit(this, body);
    EditFileDestinazione->SetName(QStringLiteral("EditFileDestinazione"));
    EditFileDestinazione->SetHint(QStringLiteral("Il percorso di destinazione del file contenente la registrazione"));
    fileRow->addWidget(EditFileDestinazione, 1);
    BtnFileDestinazione = AddFlatButton(this, body, fileRow, QStringLiteral("BtnFileDestinazione"), QStringLiteral("..."),
                                        QStringLiteral("Permette di definire il file di destinazione."),
                                        [this] { BtnFileDestinazioneClick(this); });
    ButtonRec = AddFlatButton(this, body, fileRow, QStringLiteral("ButtonRec"), kRecordGlyph,
                              QStringLiteral("Avvia la registrazione"), [this] { RecClick(this); });
    // The cast is needed because QLayout has no addLayout. The body's layout, made in the
    // constructor before this runs, is a QVBoxLayout.
    static_cast<QBoxLayout*>(body->layout())->addLayout(fileRow);
    SceltaFile = new TSaveDialog(this);
    SceltaFile->SetName(QStringLiteral("SceltaFile"));
    SceltaFile->Filter = QStringLiteral("Wave (*.wav)|*.wav");
    SceltaFile->DefaultExt = QStringLiteral("wav");

    PannelloTimer = new TPanel(this, body);
    PannelloTimer->SetName(QStringLiteral("PannelloTimer"));
    auto* timerRow = new QHBoxLayout(PannelloTimer);
    timerRow->setContentsMargins(0, 0, 0, 0);
    LabelInizio = NewLabel(this, PannelloTimer, QStringLiteral("LabelInizio"), QStringLiteral("Inizio"));
    EditOraInizio = NewTimeEdit(this, PannelloTimer, QStringLiteral("EditOraInizio"));
    LabelFine = NewLabel(this, PannelloTimer, QStringLiteral("LabelFine"), QStringLiteral("Fine"));
    EditOraFine = NewTimeEdit(this, PannelloTimer, QStringLiteral("EditOraFine"));
    for (QWidget* widget : std::initializer_list<QWidget*>{LabelInizio, EditOraInizio, LabelFine, EditOraFine})
        timerRow->addWidget(widget);
    BtnImpostaTimer = AddFlatButton(this, PannelloTimer, timerRow, QStringLiteral("BtnImpostaTimer"),
                                    QStringLiteral("\u25F7"), QStringLiteral("Programma la registrazione"),
                                    [this] { BtnImpostaTimerClick(this); });
    body->layout()->addWidget(PannelloTimer);
}

void TFormRecording::CreatePresetRow(QWidget* body)
{
    auto* row = new QHBoxLayout;
    LabelCombinazione = NewLabel(this, body, QStringLiteral("LabelCombinazione"), QStringLiteral("Combinazione"));
    row->addWidget(LabelCombinazione);
    EditCombinazione = NewList(this, body, QStringLiteral("EditCombinazione"));
    EditCombinazione->OnChange = [this](TObject* sender) { EditCombinazioneChange(sender); };
    row->addWidget(EditCombinazione, 1);
    BtnCombinazione = AddFlatButton(this, body, row, QStringLiteral("BtnCombinazione"), QStringLiteral("..."), {},
                                    [this] { BtnCombinazioneClick(this); });
    static_cast<QBoxLayout*>(body->layout())->addLayout(row);
}

void TFormRecording::FormCreate(TObject*)
{
    // Colours follow the main window's scheme only when the main form is a TFormPollwick.
    if (const auto* main = qobject_cast<const TFormPollwick*>(MainForm()))
        TFormColori::ApplyScheme(this, main->CurrentColorFile());
    // With no language set, translation is skipped and the captions built above stay.
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(this, CurrentLanguage());
    LblErrore->SetCaption(QString());
    ListPresets();
}

void TFormRecording::FormClose(TObject*, TCloseAction& Action)
{
    // Stopping first lets the Active check below tell whether the file is still being finished.
    StopRecording();
    // The file is finished on the recorder's thread: the window waits for its end.
    if (AudioRecorder->Active()) {
        m_freeWhenEnded = true;
        // Hidden, not freed: RecordingEnded frees the window once the recorder reports its end, so
        // a late report never reaches a deleted window.
        Action = caHide;
    } else {
        Action = caFree;
    }
}

void TFormRecording::ButtonCloseClick(TObject*)
{
    close();
}

QString TFormRecording::CheckedDestination()
{
    const QString path = EditFileDestinazione->text().trimmed();
    // The empty result doubles as the refusal. Callers check for it after the error has already
    // been shown.
    if (path.isEmpty())
        ShowTranslatedError(QStringLiteral("MSG_FILEDEST"), QStringLiteral("E' necessario specificare il file di destinazione."),
                            QStringLiteral("TTL_FILEDEST"), QStringLiteral("File di destinazione mancante"));
    return path;
}

bool TFormRecording::RefusedAsWrittenElsewhere(const QString& path)
{
    if (!WrittenByAnotherRecorder(this, path))
        return false;
    ShowErrorBox(TranslateFormat(QStringLiteral("MSG_REC_PATH_IN_USE"),
                                 QStringLiteral("Il file {0} è in registrazione in un'altra finestra del registratore."), {path}),
                 Translate(QStringLiteral("TTL_REC_PATH_IN_USE"), QStringLiteral("File di destinazione in uso")));
    return true;
}

bool TFormRecording::MayRecordTo(const QString& path)
{
    // The check against other windows comes before the question, so a file in use elsewhere is
    // refused without asking. An existing file is replaced only after a yes.
    if (RefusedAsWrittenElsewhere(path) || !MayReplace(path))
        return false;
    // While the question was open the timer may have started a recording, and another window
    // may have started on the file: only what still holds counts.
    if (IsRecording) {
        ShowTranslatedError(QStringLiteral("MSG_RECUNDERWAY"), QStringLiteral("Una registrazione è già in corso."),
                            QStringLiteral("TTL_RECUNDERWAY"), QStringLiteral("Registrazione in corso"));
        return false;
    }
    return !RefusedAsWrittenElsewhere(path);
}

bool TFormRecording::Writes(const QString& path) const
{
    // canonicalFilePath is empty for a file that does not exist, so a path not yet created never
    // counts as being written. Two spellings of one existing file compare equal.
    const QString file = QFileInfo(path).canonicalFilePath();
    return AudioRecorder->Active() && !file.isEmpty() && file == QFileInfo(m_recordingPath).canonicalFilePath();
}

bool TFormRecording::MayReplace(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return AskYesNo(TranslateFormat(QStringLiteral("MSG_REPLACEREC"),
                                    QStringLiteral("Il file {0} esiste già. Sostituirlo con la nuova registrazione?"), {path}),
                    Translate(QStringLiteral("TTL_REPLACEREC"), QStringLiteral("File di destinazione esistente")))
        == mrYes;
}

void TFormRecording::RecClick(TObject*)
{
    // The button toggles: while recording, Rec acts as the stop button.
    if (IsRecording) {
        StopRecording();
        return;
    }
    const QString path = CheckedDestination();
    if (!path.isEmpty() && MayRecordTo(path))
        StartRecording(path);
}

void TFormRecording::BtnFileDestinazioneClick(TObject*)
{
    // The dialog opens on what the edit holds; a cancel leaves the edit unchanged.
    SceltaFile->FileName = EditFileDestinazione->text();
    if (SceltaFile->Execute())
        EditFileDestinazione->setText(SceltaFile->FileName);
}

void TFormRecording::StartRecording(const QString& path)
{
    bool started = false;
    QString reason;
    // Both steps sit inside the try, so anything derived from std::exception that either throws
    // ends as a failed start, with IsRecording still false.
    try {
        ApplyPCMFormat();
        started = AudioRecorder->RecordToFile(path);
    } catch (const std::exception& error) {
        // A file that cannot be created is named with the system's reason.
        reason = ExceptionMessage(error);
    }
    if (!started) {
        LblErrore->SetCaption(Translate(QStringLiteral("MSG_RECERROR"), QStringLiteral("Errore in fase di registrazione")));
        // The hint carries the detail: the exception's message when there was one, else the
        // recorder's last error text.
        LblErrore->SetHint(reason.isEmpty() ? AudioRecorder->GetLastErrorText() : reason);
        return;
    }
    // Kept for Writes, which compares against the file actually started, not against the edit's
    // current text.
    m_recordingPath = path;
    ButtonRec->SetCaption(kStopGlyph);
    // The device answers later; a stop meanwhile gives it up.
    LblErrore->SetCaption(Translate(QStringLiteral("MSG_RECOPENING"), QStringLiteral("Apertura del dispositivo audio...")));
    LblErrore->SetHint(QString());
    // IsRecording becomes true only after RecordToFile succeeded, while the device may still be
    // opening.
    IsRecording = true;
    EnableSettings(false);
}

void TFormRecording::StopRecording()
{
    // recording holds the state from before the stop. SetActive(false) can run RecordingFailed
    // directly through OnError, which clears IsRecording and shows the reason before the call
    // returns.
    const bool recording = IsRecording;
    try {
        AudioRecorder->SetActive(false);
        // The stop met a failure (a device that no longer answered), shown with its reason.
        if (recording && !IsRecording)
            return;
        ButtonRec->SetCaption(kRecordGlyph);
        LblErrore->SetCaption(Translate(QStringLiteral("MSG_STOPREC"), QStringLiteral("Registrazione interrotta")));
        LblErrore->SetHint(QString());
        IsRecording = false;
        EnableSettings(true);
    } catch (const std::exception&) {
        // A throw skips the lines above, so IsRecording and the disabled settings stay as they
        // were; only the label reports the failure.
        LblErrore->SetCaption(
            Translate(QStringLiteral("MSG_ERRORSTOPREC"), QStringLiteral("Errore nell'arresto della registrazione")));
        LblErrore->SetHint(AudioRecorder->GetLastErrorText());
    }
}

void TFormRecording::RecordingAnswered()
{
    // Only what still holds: the recording may have ended, or another begun, meanwhile.
    if (IsRecording && !AudioRecorder->Opening() && !AudioRecorder->Stalled())
        ShowRecording();
}

void TFormRecording::DeviceNotAnswering()
{
    // A stall that has already cleared by the time this queued report runs shows nothing.
    if (IsRecording && AudioRecorder->Stalled())
        LblErrore->SetCaption(Translate(QStringLiteral("MSG_RECNOANSWER"),
                                        QStringLiteral("Il dispositivo audio non risponde: in attesa...")));
}

void TFormRecording::DeviceAnsweringAgain(qint64 gapMilliseconds)
{
    if (!IsRecording || AudioRecorder->Stalled())
        return;
    // Milliseconds become seconds with one decimal, in the user's locale: a gap of 2300 shows as
    // 2.3 (or 2,3).
    const QString seconds = QLocale().toString(gapMilliseconds / 1000.0, 'f', 1);
    LblErrore->SetCaption(TranslateFormat(QStringLiteral("MSG_RECGAP"),
                                          QStringLiteral("Registrazione in corso... (dispositivo muto per {0} s)"),
                                          {seconds}));
}

void TFormRecording::ShowRecording()
{
    // A timed recording that took a free name keeps that note in place of the plain busy text, so
    // the real file stays on show.
    LblErrore->SetCaption(m_timerNote.isEmpty()
                              ? Translate(QStringLiteral("MSG_RECBUSY"), QStringLiteral("Registrazione in corso..."))
                              : m_timerNote);
}

void TFormRecording::RecordingEnded()
{
    // Only a window closed during a recording waits for this. Otherwise an ended recording changes
    // nothing here.
    if (m_freeWhenEnded)
        deleteLater();
}

void TFormRecording::RecordingFailed(const QString& text)
{
    // A failure reported after the recording was stopped, or before one started, is dropped and
    // the status stays as it is.
    if (!IsRecording)
        return;
    ShowIdle();
    LblErrore->SetCaption(Translate(QStringLiteral("MSG_RECERROR"), QStringLiteral("Errore in fase di registrazione")));
    LblErrore->SetHint(text);
}

void TFormRecording::ShowIdle()
{
    ButtonRec->SetCaption(kRecordGlyph);
    IsRecording = false;
    EnableSettings(true);
}

TPCMFormat TFormRecording::SelectedPCMFormat() const
{
    return PCMFormatOf(ComboCanali->currentText(), ComboBits->currentText(), ComboFrequenza->currentText());
}

void TFormRecording::ApplyPCMFormat()
{
    AudioRecorder->SetPCMFormat(SelectedPCMFormat());
}

void TFormRecording::EnableSettings(bool on)
{
    // Rec and the preset row stay enabled; Rec is what stops the recording.
    for (QWidget* widget : std::initializer_list<QWidget*>{GroupSorgente, GroupFormato, GroupVolume, EditFileDestinazione,
                                                          BtnFileDestinazione, PannelloTimer})
        widget->setEnabled(on);
}

void TFormRecording::BtnImpostaTimerClick(TObject*)
{
    // The question comes now: nobody may be there when the start time comes.
    const QString path = CheckedDestination();
    if (path.isEmpty() || !MayRecordTo(path))
        return;
    const std::optional<QTime> start = ParseTimeOfDay(EditOraInizio->text());
    const std::optional<QTime> end = ParseTimeOfDay(EditOraFine->text());
    if (!start || !end) {
        ShowTranslatedError(QStringLiteral("MSG_WRONGFORMAT_TIME"), QStringLiteral("L'ora indicata non sembra essere valida."),
                            QStringLiteral("TTL_FORMATERROR"), QStringLiteral("Errore formato"));
        return;
    }
    // The path agreed now is the one recorded to, whatever the edit holds by then.
    m_timerPath = path;
    // Whether the file existed when the user agreed to it: only then may the start replace it.
    m_timerMayReplace = QFileInfo::exists(path);
    // A note from an earlier timed run is dropped.
    m_timerNote.clear();
    OraInizio->SetAlarmTime(*start);
    OraFine->SetAlarmTime(*end);
    // The start is armed from now, and the end from the start's due moment. Example: armed at
    // 21:00 with start 22:00 and end 01:00, the start is due today at 22:00 and the end tomorrow
    // at 01:00. An end equal to the start falls a day after it.
    OraInizio->SetActive(true);
    // The end that follows this start, not the next end from now.
    OraFine->ActivateAfter(OraInizio->Due());
}

void TFormRecording::OraInizioAlarm(TObject*)
{
    // A recording under way goes on into its file.
    if (IsRecording)
        return;
    // A file that came to be there since the timer was armed was never agreed to be replaced,
    // nor may a file another window is writing be; nobody may be there to ask: the recording
    // takes a free name.
    const bool mayReplace = m_timerMayReplace && !WrittenByAnotherRecorder(this, m_timerPath);
    // Example: armed on take.wav with no file there, and take.wav exists by the start: the
    // recording goes to take (2).wav, or to the next free number.
    const QString path = mayReplace ? m_timerPath : FreeRecordingPath(m_timerPath);
    StartRecording(path);
    // The note is set only when a recording started under a different name; a failed start leaves
    // its own error on show.
    if (!IsRecording || path == m_timerPath)
        return;
    m_timerNote = TranslateFormat(QStringLiteral("MSG_REC_FREE_NAME"), QStringLiteral("Il file esisteva: registrazione in {0}"),
                                  {path});
    LblErrore->SetCaption(m_timerNote);
}

void TFormRecording::OraFineAlarm(TObject*)
{
    // Both alarms are disarmed first, so the timer is spent whether or not anything records.
    OraInizio->SetActive(false);
    OraFine->SetActive(false);
    // The note is taken out here, so later recordings show the plain busy text again.
    const QString note = std::exchange(m_timerNote, {});
    // Nothing records: a failure stays on show, with its reason, for whoever comes back.
    if (!IsRecording)
        return;
    StopRecording();
    // Whoever comes back to the window learns where the recording went.
    if (!IsRecording && !note.isEmpty())
        LblErrore->SetCaption(note);
}

TAudioMixerLine* TFormRecording::SelectedLine() const
{
    // The source list is filled from the mixer's lines in order, so its index is the line's index.
    // An empty list or an out-of-range index gives null.
    const int index = ComboSorgente->currentIndex();
    if (index < 0 || index >= AudioMixer->LineCount())
        return nullptr;
    return AudioMixer->Lines(index);
}

void TFormRecording::ComboDestinazioneChange(TObject*)
{
    const int index = ComboDestinazione->currentIndex();
    if (index < 0)
        return;
    // The destination list holds the names in the order the mixer fetched them, and its index is
    // passed as the ID.
    AudioMixer->SetDestinationID(index);
    // When lines exist, the master selects the first one, matching the first entry that is
    // selected in the rebuilt list below.
    if (AudioMixer->LineCount() > 0)
        AudioMixer->Master()->SetSelectedLine(AudioMixer->Lines(0)->SourceIndex());
    FillSourceList();
    ComboSorgente->setCurrentIndex(ComboSorgente->count() > 0 ? 0 : -1);
    ComboSorgenteChange(this);
}

void TFormRecording::FillSourceList()
{
    ComboSorgente->Items().Clear();
    for (int i = 0; i < AudioMixer->LineCount(); ++i)
        ComboSorgente->Items().Add(AudioMixer->Lines(i)->Name());
}

void TFormRecording::ComboSorgenteChange(TObject*)
{
    TAudioMixerLine* line = SelectedLine();
    if (!line)
        return;
    AudioMixer->Master()->SetSelectedLine(line->SourceIndex());
    CbMute->setChecked(line->Mute());
    // A negative volume shows as 0 on the 0..100 meters.
    const int volume = qMax(0, line->Volume());
    LVolume->SetPosition(volume);
    RVolume->SetPosition(volume);
}

void TFormRecording::LVolumeMouseUp(TObject*)
{
    // On release the right meter follows the left and the line gets the volume; a drag alone moves
    // only the left meter.
    RVolume->SetPosition(LVolume->Position());
    if (TAudioMixerLine* line = SelectedLine())
        line->SetVolume(LVolume->Position());
}

void TFormRecording::CbMuteClick(TObject*)
{
    if (TAudioMixerLine* line = SelectedLine())
        line->SetMute(CbMute->isChecked());
}

void TFormRecording::BtnCombinazioneClick(TObject*)
{
    // An empty answer saves nothing.
    const QString name = AskPresetName();
    if (name.isEmpty())
        return;
    try {
        // A failed write is reported with its reason, and the list is refreshed either way.
        SavePreset(RecorderPresetPath(name));
    } catch (const Exception& error) {
        ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_PRESET_NOT_SAVED"),
                                         QStringLiteral("La combinazione \"{0}\" non è stata salvata: {1}"),
                                         {name, error.Message()}));
    }
    ListPresets();
}

void TFormRecording::EditCombinazioneChange(TObject*)
{
    // A name that cannot be a preset file gives an empty path and loads nothing.
    const QString path = RecorderPresetPath(EditCombinazione->currentText());
    if (!path.isEmpty())
        LoadPreset(path);
}

void TFormRecording::SavePreset(const QString& path)
{
    TRecorderPreset preset;
    preset.Sorgente = ComboSorgente->currentText();
    preset.Destinazione = ComboDestinazione->currentText();
    preset.Canali = ComboCanali->currentText();
    preset.Bits = ComboBits->currentText();
    preset.Frequenza = ComboFrequenza->currentText();
    preset.FileDestinazione = EditFileDestinazione->text();
    preset.OraInizio = EditOraInizio->text();
    preset.OraFine = EditOraFine->text();
    WriteRecorderPreset(path, preset);
}

void TFormRecording::LoadPreset(const QString& path)
{
    // Selecting by value runs no change handler: the mixer keeps its destination and source.
    const TRecorderPreset preset = ReadRecorderPreset(path);
    // A stored value that is not in its list leaves that list with no selection.
    SelectLine(ComboSorgente, preset.Sorgente);
    SelectLine(ComboDestinazione, preset.Destinazione);
    SelectLine(ComboCanali, preset.Canali);
    SelectLine(ComboBits, preset.Bits);
    SelectLine(ComboFrequenza, preset.Frequenza);
    EditFileDestinazione->setText(preset.FileDestinazione);
    EditOraInizio->setText(preset.OraInizio);
    EditOraFine->setText(preset.OraFine);
}

void TFormRecording::ListPresets()
{
    // The name on show is kept across the refill; a preset gone from the folder leaves no
    // selection.
    const QString current = EditCombinazione->currentText();
    EditCombinazione->Items().Clear();
    for (const QString& name : RecorderPresetNames())
        EditCombinazione->Items().Add(name);
    SelectLine(EditCombinazione, current);
}

bool TFormRecording::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LVolume) {
        // Called for mouse events only: no other event is a QMouseEvent.
        const auto follow = [&] {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            // The position is measured from the top: a click at y = 15 on a bar 60 high gives
            // share 0.75, which is volume 75. qMax keeps a zero height from dividing by zero.
            const double share = 1.0 - mouse->position().y() / qMax(1, LVolume->height());
            // qBound clamps drags beyond the bar's ends to 0..100.
            LVolume->SetPosition(qBound(0, qRound(share * 100), 100));
        };
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
            follow();
            // Returning true keeps the bar from handling the event itself.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            follow();
            // Only the release sends the volume to the mixer; presses and drags just move the
            // meter.
            Guarded([&] { LVolumeMouseUp(LVolume); });
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}
