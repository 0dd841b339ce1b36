#pragma once
// The file list of a run: shows the target of every track before the run starts and lets the
// user rename a checked track's target. Targets that conflict (the same file for two tracks,
// no name) and targets whose files exist are marked and told below the list; the list is
// confirmed only without conflicts, and with existing files only once the user agrees to
// replace them. Created by CreateFormListaFiles, shown once by Execute, freed when closed.
// GUI thread only.

#include "ripper/ProcessingRun.h"
#include "vcl/widgets/Forms.h"

#include <QPointer>

class TCheckListBox;
class TLabel;
class TFormPlacement;
class TPNGButton;
class TSaveDialog;
class TStrings;

class TFormListaFiles : public TForm {
    Q_OBJECT
public:
    TFormListaFiles();

    // Shows files (the caller's list, which a rename changes) modally; returns the modal result.
    // deleteWav: the run deletes its WAV files, which are then none of its targets.
    int Execute(TStrings& files, const QString& formatCode, bool deleteWav);

    void FormShow(TObject* Sender);
    void CheckListFilesDblClick(TObject* Sender);
    void BtnConfermaClick(TObject* Sender);
    void BtnAnnullaClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TCheckListBox* CheckListFiles;
    TLabel* LblAvvisi;
    TPNGButton* BtnConferma;
    TPNGButton* BtnAnnulla;
    TSaveDialog* DialogSalva;
    TFormPlacement* FormPlacement;

private:
    // Checks the targets again and shows the result: marks and the notice below the list.
    void ShowTargetCheck();

    // Shown until Execute hands the run's list, so the window never points at nothing.
    TStringList NoFiles;
    TStrings* Files = &NoFiles;
    QString FormatCode;
    bool DeleteWav = false;
    TTargetCheck TargetCheck;
};

extern QPointer<TFormListaFiles> FormListaFiles;

// Creates the list into FormListaFiles; false, after the exception display, when that fails.
bool CreateFormListaFiles();
