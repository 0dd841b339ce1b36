// The encoder and naming options of the main window and their presets.

#include "ripper/Vantrel.h"

#include "ripper/Presets.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/Supportform.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/FlatStyle.h"

namespace {

// Selects the first item equal to text; none when there is none.
void SelectItem(TFlatComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->Items().IndexOf(text));
}

} // namespace

// Gathers every preset field from the controls. SavePreset writes this set to disk, and LoadPreset
// passes it to ReadPresetFile along with the path.
TPresetOptions TFormVantrel::PresetOptionsOfControls() const
{
    TPresetOptions o;
    o.Formato = EditFormato->Text();
    o.BitRate = EditBitRate->Text();
    o.Frequenza = EditFrequenza->Text();
    o.VBR = ChkVBR->isChecked();
    o.BitRateMassimo = EditBitRateMassimo->Text();
    o.Originale = ChkOriginale->isChecked();
    o.Copyright = ChkCopyright->isChecked();
    o.Privato = ChkPrivato->isChecked();
    o.FormatoFile = EditFormatoFile->Text();
    o.FormatoFolder = EditFormatoFolder->Text();
    o.Directory = EditDirectory->text();
    o.DeleteWav = ChkDeleteWav->isChecked();
    return o;
}

// The combo values go through SelectItem, so a value that is not in a box's list leaves that box
// unselected.
void TFormVantrel::ShowPresetOptions(const TPresetOptions& o)
{
    SelectItem(EditFormato, o.Formato);
    // Only the format gets a fallback: if the file names an unknown format, the first list entry
    // is chosen, so FormatCode still has a format to read.
    if (EditFormato->currentIndex() < 0)
        EditFormato->setCurrentIndex(0);
    SelectItem(EditBitRate, o.BitRate);
    SelectItem(EditFrequenza, o.Frequenza);
    ChkVBR->setChecked(o.VBR);
    SelectItem(EditBitRateMassimo, o.BitRateMassimo);
    ChkOriginale->setChecked(o.Originale);
    ChkCopyright->setChecked(o.Copyright);
    ChkPrivato->setChecked(o.Privato);
    EditFormatoFile->SetText(o.FormatoFile);
    EditFormatoFolder->SetText(o.FormatoFolder);
    EditDirectory->setText(o.Directory);
    // This must run before the DeleteWav line below. It enables the box and checks it for every
    // format except WAV, and the preset's own value then replaces that check. For WAV the box
    // stays unchecked and disabled.
    UpdateOptionControls();
    // A preset that keeps its WAV files keeps them for MP3 and Ogg too.
    if (FormatCode() != QStringLiteral("WAV"))
        ChkDeleteWav->setChecked(o.DeleteWav);
}

bool TFormVantrel::SavePreset(const QString& path)
{
    WritePresetFile(path, PresetOptionsOfControls());
    return true;
}

bool TFormVantrel::LoadPreset(const QString& path)
{
    // Whatever ReadPresetFile returns is shown through ShowPresetOptions, so the WAV rule is
    // applied again after every load.
    ShowPresetOptions(ReadPresetFile(path, PresetOptionsOfControls()));
    return true;
}

void TFormVantrel::RefreshPresetList()
{
    // Clearing first keeps names from piling up on each refresh. The list is rebuilt from the .cmb
    // files in the Presets subfolder, listed without their extension.
    EditCombinazione->Items().Clear();
    ListFileNamesWithoutExt(EditCombinazione->Items(), GetUserSubDir(QStringLiteral("Presets")) + QStringLiteral("*.cmb"));
}

// Resets the boxes by item position, not by text, so the result depends on the order of each list.
// The closing UpdateOptionControls can undo the DeleteWav check set just before it when the first
// format is WAV.
void TFormVantrel::DefaultOptions()
{
    EditFormatoFile->setCurrentIndex(0);
    EditFrequenza->setCurrentIndex(0);
    EditFormatoFolder->setCurrentIndex(0);
    EditFormato->setCurrentIndex(0);
    EditBitRateMassimo->setCurrentIndex(5);
    EditBitRate->setCurrentIndex(6);
    ChkVBR->setChecked(false);
    ChkDeleteWav->setChecked(true);
    UpdateOptionControls();
}

void TFormVantrel::UpdateOptionControls()
{
    EditBitRateMassimo->setEnabled(ChkVBR->isChecked());
    const bool keepsWav = FormatCode() == QStringLiteral("WAV");
    ChkDeleteWav->setEnabled(!keepsWav);
    ChkDeleteWav->setChecked(!keepsWav);
}

QString TFormVantrel::FormatCode() const
{
    // The global qualifier reaches the free function that turns the shown format text into a code.
    // Without it, the call would resolve to this member itself.
    return ::FormatCode(EditFormato->Text());
}

void TFormVantrel::EditFormatoChange(TObject*)
{
    UpdateOptionControls();
}

void TFormVantrel::ChkVBRClick(TObject*)
{
    // Unlike UpdateOptionControls, this leaves the delete-WAV box untouched.
    EditBitRateMassimo->setEnabled(ChkVBR->isChecked());
}

void TFormVantrel::EditCombinazioneChange(TObject*)
{
    const QString path = PresetFilePath(EditCombinazione->Text());
    // An empty path from PresetFilePath means there is nothing to load, so the controls stay as
    // they are.
    if (!path.isEmpty())
        LoadPreset(path);
}

void TFormVantrel::BtnSalvaCombinazioneClick(TObject*)
{
    const QString name = AskPresetName();
    // An empty name is taken as a cancelled question.
    if (name.isEmpty())
        return;
    SavePreset(PresetFilePath(name));
    // Refreshing makes a newly saved name appear in the preset list at once.
    RefreshPresetList();
}

void TFormVantrel::BtnCombinazioneDefaultClick(TObject*)
{
    // Saves the current controls only when AskConfirmation returns the affirmative code. The file
    // goes to the user folder, not to the Presets subfolder that RefreshPresetList reads.
    if (AskConfirmation(Translate(QStringLiteral("MSG_DEFAULT_COMBO"), QStringLiteral("Impostare i parametri attuali all'avvio?")),
                        Translate(QStringLiteral("TTL_QUESTION"), QStringLiteral("Conferma operazione")))
        == 6)
        SavePreset(GetUserDir() + QStringLiteral("Default.cmb"));
}
