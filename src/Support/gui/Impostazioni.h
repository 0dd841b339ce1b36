#pragma once
// TFormImpostazioni: the framework's settings dialog. It knows no program's settings: its
// section tree and its pages (one row per key, with the editor of the key's field type) come
// from the field template of the store it edits. The store is backed up when the dialog is
// shown and restored when the user cancels; a restore the store refuses is shown with its
// reason, and the dialog stays. A page is written in one replace when it is left
// and at Confirm, once every field of it is one the store can take; a field or a write the
// store refuses is shown with its reason, nothing of the page is stored, and the page with its
// edits, and the dialog, stay. The dialog frees itself when it closes; it does
// not own the store. GUI thread only.

#include "Support/core/Configurazione.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/Graphics.h"

#include <QPointer>
#include <map>
#include <memory>
#include <optional>

class TBitBtn;
class TColorDialog;
class TControl;
class TFlatPanel;
class TFormPlacement;
class TMinModal;
class TPaintBox;
class TPanel;
class TRxLabel;
class TRxSplitter;
class TScrollBox;
class TTreeView;
class QVBoxLayout;

class TFormImpostazioni : public TForm {
    Q_OBJECT
public:
    // Builds the window. Initialize must follow before it is shown; CreateFormImpostazioni
    // does both, so a descendant's virtuals are the ones the dialog uses.
    explicit TFormImpostazioni(TComponent* owner = nullptr);
    // The part of the construction that asks the virtuals: the window placement is kept in
    // the store GetConfigurazione returns.
    void Initialize();

    // Edits store, opening on section (the first section when it is empty or not in the
    // template); returns mrOk after BtnConferma, mrCancel otherwise.
    int Execute(TConfigurazione* store, const QString& section);

    TFlatPanel* PnlColAlbero;
    TTreeView* AlberoImpostazioni;
    TPanel* PnlSinistro;
    TRxSplitter* Splitter;
    TPanel* PnlLavoro;
    TFlatPanel* PnlColSezione;
    TRxLabel* LblSezione;
    TScrollBox* ScrollImpostazioni;
    // The page: owner and parent of every row and editor; a key's editor is "Edit_" + key.
    TPanel* PnlImpostazioni;
    TPaintBox* PaintBox;
    TPanel* PnlPulsanti;
    TBitBtn* BtnAnnulla;
    TBitBtn* BtnConferma;
    TFormPlacement* FormPlacement;
    TColorDialog* SceltaColore;
    TMinModal* MinModal;

    // Position in the tree of the section whose values the page holds; -1 before any page.
    int PageSectionIndex = -1;
    QString StartSection;
    // Applied at show; empty means CurrentLanguage().
    QString Language;
    // Base colour of the two title strips.
    TColor TitleColor = 12299908;
    TConfigurazione* Store = nullptr;

    void FormShow(TObject* Sender);
    void AlberoImpostazioniChange(TObject* Sender);
    void BtnConfermaClick(TObject* Sender);
    void BtnAnnullaClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The numeric check of INT and FLOAT edits: a text that is no number becomes "0".
    void NumberChange(TObject* Sender);
    void ComboColorButtonClick(TObject* Sender);
    // Asks, then gives every template key of GetConfigurazione()'s store its default.
    void EditB_RestoreDefaultClick(TObject* Sender);

protected:
    // The store that keeps the dialog's placement and that restore-defaults acts on.
    virtual TConfigurazione* GetConfigurazione();
    // Extra items of the choice editors of key, listed before those of its choice file.
    virtual std::unique_ptr<TStringList> GetChoiceList(const QString& key);

private:
    struct EditorRow {
        int rightEdge;
        int height;
    };

    void WriteLanguageList();
    void LoadSectionTree(const TStrings& captions);
    void FitTreeToCaptions();
    void ColorTitlePanels();
    TPanel* CreateRowPanel(TPanel* parent, int height);
    int GetLabelWidth(const QString& section, const TStrings& keys) const;
    EditorRow CreateFieldEditor(TPanel* page, int labelWidth, int fieldWidth, const QString& key, int type,
                                const QString& caption, const QString& hint);
    TControl* CreateEditor(int type, const QString& key);
    void FillChoiceItems(TStrings& items, const QString& key);
    void ClearPage();
    void BuildPage();
    TControl* FieldEditor(const QString& key) const;
    void LoadFieldValue(const QString& section, const QString& key);
    void SaveFieldValue(const QString& section, const QString& key);
    // Why the store cannot take what the field's editor holds; nothing when it can.
    std::optional<QString> FieldRefusal(const QString& section, const QString& key) const;
    void LoadPageValues();
    // Writes the page's editors to the store in one replace; the reason when the store
    // refused it, and then the store holds what it held before.
    std::optional<QString> SavePageValues();
    // Selects the page's node again without leaving the page.
    void ReturnToPage();
    void ShowSaveRefusal(const QString& reason);
    // Puts back what the store held at show; the reason when the store refused it, and then
    // the store holds what it held before.
    std::optional<QString> RestoreShownSettings();
    // Runs action for each key of the section at position index, each guarded, so one key's
    // failure leaves the others loaded or saved.
    template <class Action>
    void ForEachKey(int index, Action action);
    void SelectSection(TConfigurazione* store, const QString& name);
    // A stored value the editor cannot show is kept until the user changes the editor.
    void KeepStoredValue(const QString& key, TControl* editor);
    bool KeepsStoredValue(const QString& key, TControl* editor) const;

    QVBoxLayout* m_rows;
    bool m_backupTaken = false;
    // What the store held at show, for a Cancel when the backup file could not be written.
    TConfigurazione::TSettingsCopy m_shownSettings;
    bool m_returningToPage = false;
    // Per key: what its editor showed when its unshowable stored value was loaded.
    std::map<QString, QString> m_keptValues;
};

// The dialog the application created last; null once it has freed itself.
extern QPointer<TFormImpostazioni> FormImpostazioni;

// Creates the dialog (TFormImpostazioni or a descendant) in both phases into
// FormImpostazioni. A failure is shown by the standard exception display and gives null,
// so the caller does not touch the dialog.
template <class Form = TFormImpostazioni, class... Args>
Form* CreateFormImpostazioni(Args&&... args)
{
    Form* created = nullptr;
    Guarded([&] {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        form->Initialize();
        created = form.release();
    });
    FormImpostazioni = created;
    return created;
}
