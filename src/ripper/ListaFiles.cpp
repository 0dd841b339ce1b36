/*
 * Runs the list of track targets shown before a run. Execute loads the caller's list and shows it
 * modally, FormShow marks the selected tracks, and ShowTargetCheck checks every target for
 * conflicts and existing files. A double click renames one target through the save dialog, writes
 * the new name into both the caller's list and the window, and checks again. Confirm checks once
 * more, refuses while any conflict remains and asks before replacing existing files. The window
 * frees itself on close and remembers only its position.
 */
#include "ripper/ListaFiles.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "cdengine/TrackProcesser.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

QPointer<TFormListaFiles> FormListaFiles;

namespace {

// Where renaming a target starts: its own folder, or, as folders are made only when the run
// starts, the deepest folder of its path that exists.
QString RenameStartFolder(const QString& target)
{
    // Climbs parent by parent until a folder exists; when even the root is missing it stops there,
    // where the parent equals the folder itself.
    QString folder = QFileInfo(target).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

// The target a rename names. A name saved in the folder the dialog started in keeps the
// target's own folder, which may not exist yet; a folder the user went to stands.
QString RenamedTarget(const QString& target, const QString& startFolder, const QString& chosen)
{
    const QFileInfo file(chosen);
    // Example: target /music/A/B/01.mp3 with B missing starts in /music/A; saving Intro.mp3 there
    // gives /music/A/B/Intro.mp3, while saving in any other folder keeps that folder.
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(startFolder))
        return chosen;
    return QDir(QFileInfo(target).absolutePath()).filePath(file.fileName());
}

} // namespace

TFormListaFiles::TFormListaFiles() : TForm(nullptr)
{
    SetName(QStringLiteral("FormListaFiles"));
    SetCaption(QStringLiteral("Lista file"));
    resize(560, 360);
    CheckListFiles = new TCheckListBox(this);
    CheckListFiles->SetName(QStringLiteral("CheckListFiles"));
    // The warning marks keep the rows as high as the unmarked ones.
    CheckListFiles->setIconSize(QSize(16, 16));
    LblAvvisi = new TLabel(this);
    LblAvvisi->SetName(QStringLiteral("LblAvvisi"));
    LblAvvisi->setWordWrap(true);
    LblAvvisi->SetFontColor(clRed);
    BtnConferma = new TPNGButton(this);
    BtnConferma->SetName(QStringLiteral("BtnConferma"));
    BtnConferma->SetCaption(QStringLiteral("Conferma"));
    BtnAnnulla = new TPNGButton(this);
    BtnAnnulla->SetName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->SetCaption(QStringLiteral("Annulla"));
    DialogSalva = new TSaveDialog(this);
    DialogSalva->SetName(QStringLiteral("DialogSalva"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    // Only the window's position is saved and restored, not its size.
    FormPlacement->Options = TFormPlacement::fpPosition;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConferma);
    buttons->addWidget(BtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckListFiles);
    layout->addWidget(LblAvvisi);
    layout->addLayout(buttons);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    CheckListFiles->OnDblClick = [this](TObject* sender) { CheckListFilesDblClick(sender); };
    BtnConferma->OnClick = [this](TObject* sender) { BtnConfermaClick(sender); };
    BtnAnnulla->OnClick = [this](TObject* sender) { BtnAnnullaClick(sender); };
    BtnConferma->SetDefault(true);
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

int TFormListaFiles::Execute(TStrings& files, const QString& formatCode, bool deleteWav)
{
    // Only a pointer is kept: the caller's list must live until the window closes, and renames
    // write into it.
    Files = &files;
    FormatCode = formatCode;
    DeleteWav = deleteWav;
    CheckListFiles->Items().Assign(files);
    return ShowModal();
}

void TFormListaFiles::FormShow(TObject*)
{
    ApplyLanguage(this, CurrentLanguage());
    LoadButtonImage(BtnConferma, QStringLiteral("BtnConferma"), 2);
    LoadButtonImage(BtnAnnulla, QStringLiteral("BtnAnnulla"), 2);
    // The marks only show which tracks the run takes.
    const TStrings& entries = CheckListFiles->Items();
    for (int i = 0; i < entries.Count(); ++i)
        CheckListFiles->SetChecked(i, entries[i] != NotSelectedTarget);
    ShowTargetCheck();
}

void TFormListaFiles::ShowTargetCheck()
{
    // Checks the caller's list rather than the window's items; the rename keeps the two equal.
    TargetCheck = CheckTargets(Files->ToStringList(), FormatCode, DeleteWav);
    QStringList notices = TargetCheck.Conflicts;
    if (TargetCheck.HasExisting())
        notices << TargetCheck.ExistingNotice();
    LblAvvisi->SetCaption(notices.join(u'\n'));
    LblAvvisi->setVisible(!notices.isEmpty());
    for (int i = 0; i < CheckListFiles->count(); ++i) {
        const size_t index = size_t(i);
        // The bounds checks leave a row unmarked when the check returns fewer flags than there are
        // rows.
        const bool conflicting = index < TargetCheck.Conflicting.size() && TargetCheck.Conflicting[index];
        const bool existing = index < TargetCheck.Existing.size() && TargetCheck.Existing[index];
        QListWidgetItem* item = CheckListFiles->item(i);
        // A conflict wins over an existing file: red text, otherwise dark orange for an existing
        // file, and the default brush when neither applies.
        item->setForeground(conflicting ? QBrush(Qt::red) : existing ? QBrush(QColor(0xB0, 0x60, 0x00)) : QBrush());
        item->setIcon(conflicting || existing ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    }
}

void TFormListaFiles::CheckListFilesDblClick(TObject*)
{
    const int index = CheckListFiles->ItemIndex();
    // No selection, a row past the list, or a track left out of the run has nothing to rename.
    if (index < 0 || index >= Files->Count() || (*Files)[index] == NotSelectedTarget)
        return;
    DialogSalva->Title = Translate(QStringLiteral("TTL_CHANGE_FILENAME"), QStringLiteral("Cambia nome file"));
    DialogSalva->DefaultExt = FormatCode;
    // For format code MP3 the filter reads "MP3 files (*.mp3)|*.MP3|All files (*.*)|*.*".
    DialogSalva->Filter = FormatCode + QStringLiteral(" files (*.") + FormatCode.toLower() + QStringLiteral(")|*.")
        + FormatCode + QStringLiteral("|All files (*.*)|*.*");
    const QString target = (*Files)[index];
    const QString startFolder = RenameStartFolder(target);
    // The dialog opens in a folder that exists, with the target's current file name.
    DialogSalva->FileName = QDir(startFolder).filePath(QFileInfo(target).fileName());
    if (!DialogSalva->Execute())
        return;
    const QString renamed = RenamedTarget(target, startFolder, DialogSalva->FileName);
    // Both lists change at the same index, so the caller's targets and the shown rows stay equal.
    Files->SetStrings(index, renamed);
    CheckListFiles->Items().SetStrings(index, renamed);
    ShowTargetCheck();
}

void TFormListaFiles::BtnConfermaClick(TObject*)
{
    // Checks again, as files may have appeared or gone since the last check.
    ShowTargetCheck();
    if (!TargetCheck.Conflicts.isEmpty()) {
        ShowErrorBox(TargetCheck.Conflicts.join(u'\n'), Translate(QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore")));
        return;
    }
    // Existing files alone do not block: the user must answer Yes to the replace question, and any
    // other answer keeps the window open.
    if (TargetCheck.HasExisting()
        && AskConfirmation(TargetCheck.ReplaceQuestion(),
                           Translate(QStringLiteral("TTL_QUESTION"), QStringLiteral("Conferma operazione")))
            != mrYes)
        return;
    SetModalResult(mrOk);
}

void TFormListaFiles::BtnAnnullaClick(TObject*)
{
    SetModalResult(mrCancel);
}

void TFormListaFiles::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}

bool CreateFormListaFiles()
{
    // created becomes true only once the constructor has returned inside Guarded, so a
    // construction that throws leaves it false.
    bool created = false;
    Guarded([&] {
        FormListaFiles = new TFormListaFiles;
        created = true;
    });
    return created;
}
