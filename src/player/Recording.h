#pragma once
// The recorder window: records the default capture device into a WAV file in the chosen
// format, by its button or between a start and an end time, with the mixer's destination,
// source, volume and mute, and named presets. It frees itself when closed, but a recording
// under way is finished first: the window goes when the recorder reports its end.
// GUI thread only; the recorder's reports reach it through TRecordingHost on this thread.

#include "capture/WaveUtils.h"
#include "vcl/widgets/Forms.h"

#include <QString>

class TAudioMixer;
class TAudioMixerLine;
class TFlatCheckBox;
class TFlatComboBox;
class TFlatGroupBox;
class TFlatButton;
class TFlatTitlebar;
class TFormPlacement;
class TLabel;
class TMaskEdit;
class TEdit;
class TPanel;
class TFlatProgressBar;
class TRealAlarm;
class TSaveDialog;
class TStockAudioRecorder;

// What a recorder reports to its window, on the GUI thread.
class TRecordingHost {
public:
    virtual ~TRecordingHost() = default;
    // The device answered the open: the recording runs.
    virtual void RecordingAnswered() = 0;
    // The device gives no audio: the recording waits for it.
    virtual void DeviceNotAnswering() = 0;
    // The device gives audio again, after a gap of milliseconds.
    virtual void DeviceAnsweringAgain(qint64 gapMilliseconds) = 0;
    // The device has closed and the file is complete.
    virtual void RecordingEnded() = 0;
    // The recording stopped on a failure; text says why.
    virtual void RecordingFailed(const QString& text) = 0;
};

// Routes the recorder's events, which may come on its callback thread, to host on the
// recorder's thread.
void ReportRecorderTo(TStockAudioRecorder& recorder, TRecordingHost& host);

class TFormRecording : public TForm, public TRecordingHost {
    Q_OBJECT
public:
    // A new window; null when it cannot be made (the failure is shown).
    static TFormRecording* Create();
    explicit TFormRecording(TComponent* owner = nullptr);
    ~TFormRecording() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButtonCloseClick(TObject* Sender);
    void RecClick(TObject* Sender);
    void BtnFileDestinazioneClick(TObject* Sender);
    void BtnImpostaTimerClick(TObject* Sender);
    void OraInizioAlarm(TObject* Sender);
    void OraFineAlarm(TObject* Sender);
    void ComboDestinazioneChange(TObject* Sender);
    void ComboSorgenteChange(TObject* Sender);
    void LVolumeMouseUp(TObject* Sender);
    void CbMuteClick(TObject* Sender);
    void BtnCombinazioneClick(TObject* Sender);
    void EditCombinazioneChange(TObject* Sender);

    void StartRecording(const QString& path);
    void StopRecording();
    TPCMFormat SelectedPCMFormat() const;
    void ApplyPCMFormat();
    void EnableSettings(bool on);
    void FillSourceList();
    void SavePreset(const QString& path);
    void LoadPreset(const QString& path);
    void ListPresets();

    void RecordingAnswered() override;
    void DeviceNotAnswering() override;
    void DeviceAnsweringAgain(qint64 gapMilliseconds) override;
    void RecordingEnded() override;
    void RecordingFailed(const QString& text) override;
    // Closed, and finishing its file before it goes.
    bool Finishing() const { return m_freeWhenEnded; }
    // True while its recording writes the file at path (the same file by any of its names).
    bool Writes(const QString& path) const;

    bool IsRecording = false;

    TFlatTitlebar* BarraTitolo;
    // The window's surface, under everything but the title bar.
    TPanel* PannelloPrincipale;
    TFlatButton* ButtonClose;
    TFlatGroupBox* GroupSorgente;
    TFlatComboBox* ComboDestinazione;
    TFlatComboBox* ComboSorgente;
    TFlatGroupBox* GroupFormato;
    TLabel* LabelCanali;
    TFlatComboBox* ComboCanali;
    TLabel* LabelBits;
    TFlatComboBox* ComboBits;
    TLabel* LabelFrequenza;
    TFlatComboBox* ComboFrequenza;
    TFlatGroupBox* GroupVolume;
    TFlatProgressBar* LVolume;
    TFlatProgressBar* RVolume;
    TFlatCheckBox* CbMute;
    TEdit* EditFileDestinazione;
    TFlatButton* BtnFileDestinazione;
    TSaveDialog* SceltaFile;
    TFlatButton* ButtonRec;
    TPanel* PannelloTimer;
    TLabel* LabelInizio;
    TMaskEdit* EditOraInizio;
    TLabel* LabelFine;
    TMaskEdit* EditOraFine;
    TFlatButton* BtnImpostaTimer;
    TLabel* LabelCombinazione;
    TFlatComboBox* EditCombinazione;
    TFlatButton* BtnCombinazione;
    TLabel* LblErrore;
    TRealAlarm* OraInizio;
    TRealAlarm* OraFine;
    TStockAudioRecorder* AudioRecorder;
    TAudioMixer* AudioMixer;
    TFormPlacement* FormPlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateSourceGroup(QWidget* body);
    void CreateFormatGroup(QWidget* body);
    void CreateVolumeGroup(QWidget* body);
    void CreateFileAndTimer(QWidget* body);
    void CreatePresetRow(QWidget* body);
    void ShowIdle();
    // "Recording...", or where the timed recording went when its path was taken.
    void ShowRecording();
    // The destination in the edit, or the "missing destination" box and nothing.
    QString CheckedDestination();
    // True when path does not exist or the user agrees to replace it.
    bool MayReplace(const QString& path);
    // True, after a box naming path, when another recorder window is writing it.
    bool RefusedAsWrittenElsewhere(const QString& path);
    // True when a recording may start into path now: no other window writes it, the user agrees
    // to replace it, and this window records nothing; otherwise a box said why.
    bool MayRecordTo(const QString& path);
    TAudioMixerLine* SelectedLine() const;

    bool m_freeWhenEnded = false;
    // The file the last recording started went to.
    QString m_recordingPath;
    // The timer's destination as agreed when it was armed; replacing it was agreed when it
    // existed then.
    QString m_timerPath;
    bool m_timerMayReplace = false;
    // Where the timed recording went when its path was taken meanwhile; empty otherwise.
    QString m_timerNote;
};
