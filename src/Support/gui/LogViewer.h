#pragma once
// The framework's modal viewer of log lines, which can save them to a text file. Created by
// CreateFormLogViewer, shown once by Execute, freed when closed. GUI thread only.

#include "vcl/widgets/Forms.h"

#include <QPointer>

class TFormPlacement;
class TPNGButton;
class TSaveDialog;
class TStrings;
class TTextListBox;

class TFormLogViewer : public TForm {
    Q_OBJECT
public:
    TFormLogViewer();

    // Shows lines (a copy) under title, modally; returns the modal result.
    int Execute(const QString& title, const TStrings& lines);

    void FormShow(TObject* Sender);
    void BtnConfermaClick(TObject* Sender);
    // Writes the lines to the chosen file, one per line ended by CR LF; raises EFCreateError
    // when the file cannot be written.
    void BtnSalvaClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TTextListBox* ListBoxLog;
    TPNGButton* BtnSalva;
    TPNGButton* BtnConferma;
    TSaveDialog* DialogSalva;
    TFormPlacement* FormPlacement;
};

extern QPointer<TFormLogViewer> FormLogViewer;

// Creates the viewer into FormLogViewer; false, after the exception display, when that fails.
bool CreateFormLogViewer();
