/*
 * A settings dialog: a tree of the store's template sections on the left and, on the right, a page
 * with one captioned editor per key of the selected section. Execute records the store and the
 * start section, then shows the form modally. FormShow writes the language list and the captions
 * file, fills the tree, snapshots the settings, takes a backup and selects the start section. Each
 * tree change saves the page on show, checking every field before any is written, and only then
 * builds and loads the new page. If the store refuses, the old page stays. Conferma saves the
 * shown page and closes, while Annulla restores the backup or the snapshot. m_keptValues records
 * editors that could not show their stored value, so that leaving them untouched does not
 * overwrite that value.
 */
#include "Support/gui/Impostazioni.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/MinModal.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/Paths.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/ToolEdit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// A QPointer, so it reads null once the form object is destroyed.
QPointer<TFormImpostazioni> FormImpostazioni;

namespace {

// Pixel measures of a page row. An editor's height is capped at kRowHeight - 4.
constexpr int kRowHeight = 28;
constexpr int kLabelLeft = 7;
constexpr int kLabelTop = 6;
constexpr int kEditorGap = 10;
constexpr int kEditorTop = 2;
constexpr int kTitleHeight = 24;
// What a date key holds while nothing usable is stored.
const QDate kNoDate(1899, 1, 1);

template <class T>
T* Named(T* component, const char* name)
{
    component->SetName(QString::fromUtf8(name));
    return component;
}

QVBoxLayout* StackIn(QWidget* container)
{
    // With no margins or spacing, the stacked children touch each other.
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    return stack;
}

void DesignTitleStrip(TFlatPanel* strip)
{
    // These are fixed colours only at build time, since ColorTitlePanels recolours both strips at
    // each show.
    strip->SetColor(12299908);
    strip->SetColorHighLight(14933966);
    strip->SetColorShadow(7892035);
    strip->setFixedHeight(kTitleHeight);
}

TCustomComboBox* ComboBox(TComponent* owner, bool editable)
{
    auto* combo = new TComboBox(owner);
    // Only cftChoice takes free text; the other choice types pick from the list.
    combo->setEditable(editable);
    return combo;
}

// What an editor shows, as one text, to tell whether the user changed it.
QString EditorState(TControl* editor)
{
    if (auto* combo = dynamic_cast<TCustomComboBox*>(editor))
        return QString::number(combo->currentIndex()) + u'\n' + combo->currentText();
    if (auto* picker = dynamic_cast<TDateTimePicker*>(editor))
        return picker->Date().toString(Qt::ISODate);
    if (auto* edit = dynamic_cast<TCustomEdit*>(editor))
        return edit->text();
    // Any other editor gives an empty text, so it always looks unchanged.
    return {};
}

// What a field of a text type writes, as its editor holds it; nothing for the other types,
// whose numbers, dates and letters every store can hold.
std::optional<QString> WrittenText(TControl* editor, int type)
{
    switch (type) {
    case cftString:
    case cftDirectory:
    // The casts rely on CreateEditor having built the editor for this same field type.
    case cftFile: return static_cast<TCustomEdit*>(editor)->text();
    case cftChoice:
    case cftFixedChoice: return static_cast<TCustomComboBox*>(editor)->Text();
    default: return std::nullopt;
    }
}

bool IsNumberText(const QString& text)
{
    double value = 0;
    // Integer fields are checked with this same float test.
    return TryStrToFloat(text, value);
}

} // namespace

TFormImpostazioni::TFormImpostazioni(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormImpostazioni"));
    SetCaption(QStringLiteral("Impostazioni"));
    resize(640, 440);

    Splitter = Named(new TRxSplitter(this), "Splitter");
    PnlSinistro = Named(new TPanel(this, Splitter), "PnlSinistro");
    PnlColAlbero = Named(new TFlatPanel(this, PnlSinistro), "PnlColAlbero");
    AlberoImpostazioni = Named(new TTreeView(this, PnlSinistro), "AlberoImpostazioni");
    PnlLavoro = Named(new TPanel(this, Splitter), "PnlLavoro");
    PnlColSezione = Named(new TFlatPanel(this, PnlLavoro), "PnlColSezione");
    LblSezione = Named(new TRxLabel(this, PnlColSezione), "LblSezione");
    ScrollImpostazioni = Named(new TScrollBox(this, PnlLavoro), "ScrollImpostazioni");
    // The page is made in the viewport and then handed to the scroll box by setWidget.
    PnlImpostazioni = Named(new TPanel(this, ScrollImpostazioni->viewport()), "PnlImpostazioni");
    PaintBox = Named(new TPaintBox(this, PnlLavoro), "PaintBox");
    PnlPulsanti = Named(new TPanel(this), "PnlPulsanti");
    BtnAnnulla = Named(new TBitBtn(this, PnlPulsanti), "BtnAnnulla");
    BtnConferma = Named(new TBitBtn(this, PnlPulsanti), "BtnConferma");
    FormPlacement = Named(new TFormPlacement(this), "FormPlacement");
    SceltaColore = Named(new TColorDialog(this), "SceltaColore");
    MinModal = Named(new TMinModal(this), "MinModal");

    QVBoxLayout* window = StackIn(this);
    window->addWidget(Splitter, 1);
    window->addWidget(PnlPulsanti);

    QVBoxLayout* left = StackIn(PnlSinistro);
    left->addWidget(PnlColAlbero);
    left->addWidget(AlberoImpostazioni, 1);
    DesignTitleStrip(PnlColAlbero);
    AlberoImpostazioni->SetHideSelection(false);
    // Tree changes drive every page switch: save, then build, then load.
    AlberoImpostazioni->OnChange = [this](TObject* sender) { AlberoImpostazioniChange(sender); };

    QVBoxLayout* work = StackIn(PnlLavoro);
    work->addWidget(PnlColSezione);
    work->addWidget(ScrollImpostazioni, 1);
    work->addWidget(PaintBox);
    // At zero size the paint box stays out of sight, yet its TextWidth still measures the key
    // captions for GetLabelWidth.
    PaintBox->setFixedSize(0, 0);
    DesignTitleStrip(PnlColSezione);
    StackIn(PnlColSezione)->addWidget(LblSezione);
    QFont title = LblSezione->font();
    title.setPixelSize(13);
    title.setBold(true);
    LblSezione->setFont(title);
    LblSezione->setContentsMargins(6, 0, 0, 0);
    QPalette white = LblSezione->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LblSezione->setPalette(white);
    LblSezione->SetShadowColor(5194280);

    for (TPanel* plain : {PnlSinistro, PnlLavoro})
        plain->setFrameStyle(QFrame::NoFrame);
    // The page side takes any growth of the window, starting at 180 pixels for the tree and 460
    // for the page.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 460});
    ScrollImpostazioni->setFrameStyle(QFrame::NoFrame);
    ScrollImpostazioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollImpostazioni->verticalScrollBar()->setTracking(true);
    ScrollImpostazioni->setWidget(PnlImpostazioni);
    PnlImpostazioni->setFrameStyle(QFrame::NoFrame);
    m_rows = StackIn(PnlImpostazioni);
    // Rows are inserted at index 0, so this stretch always stays below them and keeps the rows at
    // the top of the page.
    m_rows->addStretch();

    auto* buttons = new QHBoxLayout(PnlPulsanti);
    buttons->addStretch();
    buttons->addWidget(BtnAnnulla);
    buttons->addWidget(BtnConferma);
    BtnAnnulla->SetCaption(QStringLiteral("Annulla"));
    BtnAnnulla->SetHint(QStringLiteral("Chiude la finestra, senza effettuare modifiche."));
    BtnAnnulla->SetCancel(true);
    BtnAnnulla->OnClick = [this](TObject* sender) { BtnAnnullaClick(sender); };
    BtnConferma->SetCaption(QStringLiteral("Conferma"));
    BtnConferma->SetHint(QStringLiteral("Salva le impostazioni e chiude la finestra"));
    BtnConferma->SetDefault(true);
    BtnConferma->OnClick = [this](TObject* sender) { BtnConfermaClick(sender); };

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

void TFormImpostazioni::Initialize()
{
    BindFormPlacement(GetConfigurazione(), FormPlacement, this);
}

// FormShow reads Store and StartSection during ShowModal. The result is mrOk after a saved
// Conferma or mrCancel after Annulla.
int TFormImpostazioni::Execute(TConfigurazione* store, const QString& section)
{
    Store = store;
    StartSection = section;
    return ShowModal();
}

TConfigurazione* TFormImpostazioni::GetConfigurazione()
{
    // EditB_RestoreDefaultClick restores defaults in this store, not in Store.
    return GetUserConfig();
}

std::unique_ptr<TStringList> TFormImpostazioni::GetChoiceList(const QString&)
{
    // Nothing extra here. FillChoiceItems puts whatever this returns before the lines of the key's
    // .lst file.
    return nullptr;
}

void TFormImpostazioni::FormShow(TObject*)
{
    ApplyLanguage(this, Language.isEmpty() ? CurrentLanguage() : Language);
    // A file the show writes may be refused (a full disk): the dialog fills all the same, and
    // the first refusal is shown once, with its reason.
    QString refusal;
    // Only Exception is caught, and only the first message is kept.
    const auto write = [&refusal](const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& error) {
            if (refusal.isEmpty())
                refusal = error.Message();
        }
    };
    write([this] { WriteLanguageList(); });
    const auto captions = Store->GetSectionCaptions();
    write([&captions] {
        captions->SaveToFile(GetUserAppDataSubDir(QStringLiteral("Temp")) + QStringLiteral("SettingsTree.ini"));
    });
    LoadSectionTree(*captions);
    // The snapshot comes before the backup, so Annulla has something to restore even when the
    // backup fails.
    m_shownSettings = Store->CopySettings();
    write([this] {
        Store->BackupSettings();
        // Set only after BackupSettings returns, so a failed backup sends Annulla to the snapshot
        // instead.
        m_backupTaken = true;
    });
    ColorTitlePanels();
    // Without a start section, the first template section is shown.
    SelectSection(Store, StartSection.isEmpty() ? Store->GetTemplateSection(0) : StartSection);
    // Over the dialog once it is on the screen, not before it.
    if (!refusal.isEmpty())
        QTimer::singleShot(0, this, [refusal] { ShowErrorMessage(refusal); });
}

void TFormImpostazioni::WriteLanguageList()
{
    GetLanguages()->SaveToFile(PathJoin(Store->GetConfigFolder(), QStringLiteral("Lingua.lst")));
}

void TFormImpostazioni::LoadSectionTree(const TStrings& captions)
{
    // No node is current yet: selecting the start section builds and loads its page, and
    // writes no page the user never saw.
    AlberoImpostazioni->SetNodes(captions);
    FitTreeToCaptions();
}

// The translated captions may be longer than the designed width: the tree widens, the page
// gives way, and the splitter never cuts a caption.
void TFormImpostazioni::FitTreeToCaptions()
{
    int widest = 0;
    for (int i = 0; i < AlberoImpostazioni->Count(); ++i)
        widest = std::max(widest, AlberoImpostazioni->fontMetrics().horizontalAdvance(AlberoImpostazioni->NodeText(i)));
    constexpr int kItemMargins = 16;
    // Traced with made-up numbers: a widest caption of 120, indentation 20, a frame of 1 and a
    // 12-pixel scroll bar give 120 + 16 + 20 + 2 + 12 = 170.
    const int wanted = widest + kItemMargins + AlberoImpostazioni->indentation() + 2 * AlberoImpostazioni->frameWidth()
                       + AlberoImpostazioni->verticalScrollBar()->sizeHint().width();
    AlberoImpostazioni->setMinimumWidth(wanted);
}

void TFormImpostazioni::ColorTitlePanels()
{
    const TColor color = Darken(TitleColor, 20);
    SetFlatPanelColors(PnlColSezione, color, 40);
    SetFlatPanelColors(PnlColAlbero, color, 40);
}

void TFormImpostazioni::SelectSection(TConfigurazione* store, const QString& name)
{
    Store = store;
    int index = Store->IndexOfTemplateSection(name);
    // A name not found falls back to the first node, while an empty tree stays at -1.
    if (index < 0 && AlberoImpostazioni->Count() > 0)
        index = 0;
    // Another node's change saves the shown page and builds and loads the new one.
    AlberoImpostazioni->SelectNode(index);
}

void TFormImpostazioni::AlberoImpostazioniChange(TObject*)
{
    // The SelectNode in ReturnToPage fires this handler again, and without this guard it would
    // save and rebuild in the middle of returning.
    if (m_returningToPage)
        return;
    // The selection has already moved, but PageSectionIndex still names the page on show, so it is
    // that page that gets saved.
    if (const std::optional<QString> refusal = SavePageValues()) {
        // The page stays, edits and all, so that nothing the user typed is lost.
        ReturnToPage();
        ShowSaveRefusal(*refusal);
        return;
    }
    BuildPage();
    // LoadPageValues makes the new section the page on show.
    LoadPageValues();
}

void TFormImpostazioni::ReturnToPage()
{
    // The rollback clears the flag when the scope ends, even through an exception.
    const QScopedValueRollback returning(m_returningToPage, true);
    AlberoImpostazioni->SelectNode(PageSectionIndex);
}

void TFormImpostazioni::ShowSaveRefusal(const QString& reason)
{
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTWRITESETTINGS"),
                                     QStringLiteral("Non è stato possibile salvare le impostazioni: {0}"), {reason}));
}

void TFormImpostazioni::ClearPage()
{
    // Kept values belong to the editors being freed, so they are dropped along with them.
    m_keptValues.clear();
    FreeChildControls(PnlImpostazioni, false);
}

void TFormImpostazioni::BuildPage()
{
    const int selected = AlberoImpostazioni->SelectedIndex();
    if (selected < 0)
        return;
    ClearPage();
    const QString section = Store->GetTemplateSection(selected);
    LblSezione->SetCaption(AlberoImpostazioni->NodeText(selected));
    const auto keys = Store->GetTemplateKeys(section);
    // Every editor starts after the widest caption, so all editors line up in one column.
    const int labelWidth = GetLabelWidth(section, *keys);
    int height = 0;
    int width = 0;
    for (int i = 0; i < keys->Count(); ++i) {
        const QString key = keys->Strings(i);
        const EditorRow row =
            CreateFieldEditor(PnlImpostazioni, labelWidth, Store->GetFieldWidth(section, key),
                              key, Store->GetFieldType(section, key), Store->GetKeyCaption(section, key),
                              Store->GetKeyHint(section, key));
        height += row.height;
        width = std::max(width, row.rightEdge);
    }
    // Inserted last at index 0, this 5-pixel row ends up topmost as the page's top margin.
    CreateRowPanel(PnlImpostazioni, 5)->show();
    // For three keys the page is 3 * 28 + 5 + 6 = 95 pixels high.
    PnlImpostazioni->resize(width + 14, height + 5 + 6);
    // The layout is applied now, without waiting for the next event pass.
    m_rows->activate();
}

int TFormImpostazioni::GetLabelWidth(const QString& section, const TStrings& keys) const
{
    int widest = 0;
    for (int i = 0; i < keys.Count(); ++i)
        widest = std::max(widest, PaintBox->TextWidth(Store->GetKeyCaption(section, keys[i])));
    return widest;
}

TPanel* TFormImpostazioni::CreateRowPanel(TPanel* parent, int height)
{
    // The parent serves as both owner and parent of the row.
    auto* row = new TPanel(parent, parent);
    row->setFrameStyle(QFrame::NoFrame);
    row->setFixedHeight(height);
    // Each row goes above those before it, so the last key is shown at the top. The caller
    // shows the row once it is filled: a control added to a row already shown stays hidden.
    static_cast<QBoxLayout*>(parent->layout())->insertWidget(0, row);
    return row;
}

TFormImpostazioni::EditorRow TFormImpostazioni::CreateFieldEditor(TPanel* page, int labelWidth, int fieldWidth,
                                                                  const QString& key, int type,
                                                                  const QString& caption, const QString& hint)
{
    TPanel* row = CreateRowPanel(page, kRowHeight);
    row->setContentsMargins(3, 3, 3, 3);
    auto* label = new TLabel(page, row);
    label->SetCaption(caption);
    label->move(kLabelLeft, kLabelTop);
    label->resize(label->sizeHint());
    if (!hint.isEmpty())
        label->SetHint(hint);

    TControl* editor = CreateEditor(type, key);
    if (!editor) {
        row->show();
        // A type with no editor still shows its caption, and the row's right edge is then the
        // label's.
        return {kLabelLeft + label->width(), kRowHeight};
    }
    QWidget* widget = editor->Widget();
    widget->setParent(row);
    const QSize natural = widget->sizeHint();
    // The store's width is used when it is positive, else the natural width; the height never
    // exceeds 24 pixels.
    widget->resize(fieldWidth > 0 ? fieldWidth : natural.width(), std::min(natural.height(), kRowHeight - 4));
    // This name is how FieldEditor finds the editor again.
    editor->SetName(QStringLiteral("Edit_") + key);
    const bool isCheckBox = dynamic_cast<TCustomCheckBox*>(editor) != nullptr;
    // With a label width of 100, the editor goes at x = 7 + 100 + 10 = 117. A check box sits level
    // with the label, while other editors sit higher.
    widget->move(kLabelLeft + labelWidth + kEditorGap, isCheckBox ? kLabelTop : kEditorTop);
    // Editors start empty until LoadPageValues fills them; a check box has no caption because its
    // label already shows it.
    if (isCheckBox)
        editor->SetCaption(QString());
    else if (auto* edit = dynamic_cast<TCustomEdit*>(editor))
        edit->clear();
    else if (auto* combo = dynamic_cast<TCustomComboBox*>(editor))
        combo->SetText(QString());
    int rightEdge = widget->x() + widget->width();
    // Numeric fields get up-down arrows and a change handler that turns a non-number into "0". The
    // row's right edge is then taken from the arrows after SetAssociate.
    if (type == cftInteger || type == cftFloat) {
        auto* edit = static_cast<TCustomEdit*>(editor);
        auto* arrows = new TUpDown(page, row);
        arrows->SetAssociate(edit);
        edit->OnChange = [this](TObject* sender) { NumberChange(sender); };
        rightEdge = arrows->x() + arrows->width();
    }
    if (!hint.isEmpty())
        editor->SetHint(hint);
    row->show();
    return {rightEdge, kRowHeight};
}

TControl* TFormImpostazioni::CreateEditor(int type, const QString& key)
{
    switch (type) {
    case cftInteger:
    case cftFloat:
    // Editors are made on PnlImpostazioni, where FieldEditor looks them up by name, and are moved
    // into their row afterwards.
    case cftString: return new TEdit(PnlImpostazioni);
    case cftCryptedString: {
        auto* edit = new TEdit(PnlImpostazioni);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case cftBool: return new TCheckBox(PnlImpostazioni);
    case cftDate:
    case cftDateTime: return new TDateTimePicker(PnlImpostazioni);
    case cftDirectory: return new TDirectoryEdit(PnlImpostazioni);
    case cftFile: return new TFilenameEdit(PnlImpostazioni);
    case cftChoice:
    case cftFixedChoice:
    case cftChoiceIndex: {
        TCustomComboBox* combo = ComboBox(PnlImpostazioni, type == cftChoice);
        FillChoiceItems(combo->Items(), key);
        return combo;
    }
    case cftColor: {
        auto* colour = new TComboEdit(PnlImpostazioni);
        // Read-only, so the colour changes only through the button's dialog.
        colour->setReadOnly(true);
        colour->OnButtonClick = [this](TObject* sender) { ComboColorButtonClick(sender); };
        return colour;
    }
    // Any other type gets no editor, and its row shows only the caption.
    default: return nullptr;
    }
}

void TFormImpostazioni::FillChoiceItems(TStrings& items, const QString& key)
{
    // The order matters: cftFixedChoice finds its stored text among these items, and
    // cftChoiceIndex stores a position in them.
    if (const auto extra = GetChoiceList(key))
        items.AddStrings(*extra);
    const QString choiceFile = PathJoin(Store->GetConfigFolder(), key + QStringLiteral(".lst"));
    if (QFileInfo(choiceFile).isFile()) {
        TStringList lines;
        lines.LoadFromFile(choiceFile);
        items.AddStrings(lines);
    }
}

TControl* TFormImpostazioni::FieldEditor(const QString& key) const
{
    // Null when the key has no editor on the page on show.
    return dynamic_cast<TControl*>(PnlImpostazioni->FindComponent(QStringLiteral("Edit_") + key));
}

void TFormImpostazioni::KeepStoredValue(const QString& key, TControl* editor)
{
    // Records the editor's state right after the load, so that SaveFieldValue can tell the user
    // left it alone.
    m_keptValues[key] = EditorState(editor);
}

bool TFormImpostazioni::KeepsStoredValue(const QString& key, TControl* editor) const
{
    const auto kept = m_keptValues.find(key);
    // The same state means untouched, so saving and checking skip the key and the stored text
    // stays as it was.
    return kept != m_keptValues.end() && kept->second == EditorState(editor);
}

void TFormImpostazioni::LoadFieldValue(const QString& section, const QString& key)
{
    TControl* editor = FieldEditor(key);
    if (!editor)
        return;
    switch (Store->GetFieldType(section, key)) {
    case cftInteger:
        // Stored values missing or unreadable read as 0.
        static_cast<TCustomEdit*>(editor)->setText(QString::number(Store->ReadInteger(section, key, 0)));
        break;
    case cftFloat:
        static_cast<TCustomEdit*>(editor)->setText(FloatToStr(Store->ReadFloat(section, key, 0.0)));
        break;
    case cftString:
    case cftDirectory:
    case cftFile: static_cast<TCustomEdit*>(editor)->setText(Store->ReadString(section, key, QString())); break;
    case cftCryptedString:
        static_cast<TCustomEdit*>(editor)->setText(Store->ReadCryptedString(section, key, QString()));
        break;
    case cftBool: static_cast<TCustomCheckBox*>(editor)->setChecked(Store->ReadBool(section, key, false)); break;
    case cftDate:
    case cftDateTime: {
        auto* picker = static_cast<TDateTimePicker*>(editor);
        const QString text = Store->ReadString(section, key, QString());
        QDate date = kNoDate;
        // Empty text reads as kNoDate without error. Unreadable text also shows kNoDate, but the
        // state is kept before the throw, so a save leaves the stored text as it is.
        const bool readable = text.isEmpty() || TryStrToDate(text, date);
        picker->SetDate(date);
        if (!readable) {
            KeepStoredValue(key, editor);
            throw Exception(QStringLiteral("'%1' is not a valid date").arg(text));
        }
        break;
    }
    case cftChoice:
        static_cast<TCustomComboBox*>(editor)->SetText(Store->ReadString(section, key, QString()));
        break;
    case cftFixedChoice: {
        auto* combo = static_cast<TCustomComboBox*>(editor);
        // Stored text not in the list gives index -1 and is kept, so an untouched combo does not
        // erase it.
        const int index = combo->Items().IndexOf(Store->ReadString(section, key, QString()));
        combo->setCurrentIndex(index);
        if (index < 0)
            KeepStoredValue(key, editor);
        break;
    }
    case cftChoiceIndex: {
        auto* combo = static_cast<TCustomComboBox*>(editor);
        const int index = Store->ReadInteger(section, key, 0);
        // Traced: a stored 5 with 3 items shows no selection, and since -1 differs from 5 the
        // value is kept.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
        if (combo->currentIndex() != index)
            KeepStoredValue(key, editor);
        break;
    }
    case cftColor: static_cast<TCustomComboEdit*>(editor)->SetColor(Store->ReadInteger(section, key, 0)); break;
    default: break;
    }
}

void TFormImpostazioni::SaveFieldValue(const QString& section, const QString& key)
{
    TControl* editor = FieldEditor(key);
    // Missing editors and untouched kept values write nothing.
    if (!editor || KeepsStoredValue(key, editor))
        return;
    const int type = Store->GetFieldType(section, key);
    // Text types are written here as text; the switch below handles the rest.
    if (const std::optional<QString> text = WrittenText(editor, type)) {
        Store->WriteString(section, key, *text);
        return;
    }
    switch (type) {
    case cftInteger:
        // Text that does not parse is written as 0.
        Store->WriteInteger(section, key, StrToIntDef(static_cast<TCustomEdit*>(editor)->text(), 0));
        break;
    case cftFloat:
        Store->WriteFloat(section, key, StrToFloatSafe(static_cast<TCustomEdit*>(editor)->text(), 0.0));
        break;
    case cftCryptedString:
        Store->WriteCryptedString(section, key, static_cast<TCustomEdit*>(editor)->text());
        break;
    case cftBool: Store->WriteBool(section, key, static_cast<TCustomCheckBox*>(editor)->isChecked()); break;
    case cftDate:
    case cftDateTime:
        Store->WriteString(section, key, DateToStr(static_cast<TDateTimePicker*>(editor)->Date()));
        break;
    case cftChoiceIndex:
        // With nothing selected, -1 is written.
        Store->WriteInteger(section, key, static_cast<TCustomComboBox*>(editor)->currentIndex());
        break;
    case cftColor: Store->WriteInteger(section, key, static_cast<TCustomComboEdit*>(editor)->Color()); break;
    default: break;
    }
}

std::optional<QString> TFormImpostazioni::FieldRefusal(const QString& section, const QString& key) const
{
    TControl* editor = FieldEditor(key);
    if (!editor || KeepsStoredValue(key, editor))
        return std::nullopt;
    const std::optional<QString> text = WrittenText(editor, Store->GetFieldType(section, key));
    // Only text types can be refused, and the store decides which texts it can hold.
    if (!text || Store->CanStoreText(*text))
        return std::nullopt;
    return TranslateFormat(QStringLiteral("MSG_SETTINGLINEBREAK"),
                           QStringLiteral("\"{0}\" contiene un a capo, che un'impostazione non può contenere"),
                           {Store->GetKeyCaption(section, key)});
}

template <class Action>
void TFormImpostazioni::ForEachKey(int index, Action action)
{
    const QString section = Store->GetTemplateSection(index);
    const auto keys = Store->GetTemplateKeys(section);
    for (int i = 0; i < keys->Count(); ++i)
        Guarded([&] { action(section, keys->Strings(i)); });
}

void TFormImpostazioni::LoadPageValues()
{
    if (AlberoImpostazioni->SelectedIndex() < 0)
        return;
    // The page on show now belongs to this section, and later saves use it even after the tree
    // selection moves.
    PageSectionIndex = AlberoImpostazioni->SelectedIndex();
    m_keptValues.clear();
    ForEachKey(PageSectionIndex, [this](const QString& section, const QString& key) { LoadFieldValue(section, key); });
}

std::optional<QString> TFormImpostazioni::SavePageValues()
{
    // There is nothing to save without a selection, a loaded page or an ini file name.
    if (AlberoImpostazioni->SelectedIndex() < 0 || PageSectionIndex < 0 || Store->GetIniFileName().isEmpty())
        return std::nullopt;
    // Every field is checked before any is written: a page the store refuses stores nothing.
    std::optional<QString> refusal;
    ForEachKey(PageSectionIndex, [this, &refusal](const QString& section, const QString& key) {
        // After the first refusal the remaining keys are still visited but not checked.
        if (!refusal)
            refusal = FieldRefusal(section, key);
    });
    if (refusal)
        return refusal;
    // The page reaches the store in one replace, so a refusal is told once, with its reason.
    TIniFile file(Store->GetIniFileName());
    TIniBatch batch(file);
    // The writes go through the batch and reach the file only when Commit runs, so a failure there
    // comes back as the refusal message.
    ForEachKey(PageSectionIndex, [this](const QString& section, const QString& key) { SaveFieldValue(section, key); });
    try {
        batch.Commit();
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

void TFormImpostazioni::NumberChange(TObject* Sender)
{
    auto* edit = dynamic_cast<TCustomEdit*>(Sender);
    // Typing "1a", for example, leaves "0" in the field.
    if (edit && !IsNumberText(edit->text()))
        edit->setText(QStringLiteral("0"));
}

void TFormImpostazioni::ComboColorButtonClick(TObject* Sender)
{
    auto* colour = dynamic_cast<TCustomComboEdit*>(Sender);
    // A cancelled colour dialog leaves the colour as it was.
    if (colour && SceltaColore->Execute())
        colour->SetColor(SceltaColore->Color);
}

void TFormImpostazioni::BtnConfermaClick(TObject*)
{
    // The selected section is saved.
    PageSectionIndex = AlberoImpostazioni->SelectedIndex();
    // Refused, the dialog stays open with the user's edits.
    if (const std::optional<QString> refusal = SavePageValues()) {
        ShowSaveRefusal(*refusal);
        return;
    }
    SetModalResult(mrOk);
}

void TFormImpostazioni::BtnAnnullaClick(TObject*)
{
    // Refused, the dialog stays open: closed, it would leave the cancelled values in effect.
    if (const std::optional<QString> refusal = RestoreShownSettings()) {
        ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTRESTORESETTINGS"),
                                         QStringLiteral("Non è stato possibile ripristinare le impostazioni: {0}"),
                                         {*refusal}));
        return;
    }
    SetModalResult(mrCancel);
}

std::optional<QString> TFormImpostazioni::RestoreShownSettings()
{
    try {
        // Only the backup taken at this show may go back into the store; without it, the
        // values read at show do.
        if (m_backupTaken)
            Store->RestoreSettings();
        else
            Store->RestoreSettings(m_shownSettings);
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

void TFormImpostazioni::FormClose(TObject*, TCloseAction& Action)
{
    // Each close asks for the form to be freed.
    Action = caFree;
}

void TFormImpostazioni::EditB_RestoreDefaultClick(TObject*)
{
    if (AskYesNo(Translate(QStringLiteral("Messages.RestoreDefault"), QStringLiteral("Ripristinare le impostazioni predefinite?")),
                 Translate(QStringLiteral("TTL_CONFERMA"), QStringLiteral("Conferma"))) != MessageBoxResult::Yes)
        return;
    // Defaults are restored in GetConfigurazione's store, and the page is then reloaded from
    // Store.
    if (TConfigurazione* store = GetConfigurazione())
        store->RestoreDefaults();
    LoadPageValues();
}
