/*
 * Tests of the settings dialog on a user store of its own, built from a template of three
 * sections, two language files and a user folder file that the fixture writes before each test.
 * Each test shows the dialog modelessly through Show, or runs it with Execute and does its steps
 * from a zero-delay timer inside the modal loop. It then drives the dialog by mouse, keys,
 * clipboard or direct calls, and checks the ini file on disk through Stored or the store's
 * readers. Message boxes and file and colour dialogs are faked: tests queue their answers and read
 * back what was shown. Full-disk cases put a FileSizeLimit scope around exactly the action whose
 * writes must fail.
 */
#include "Support/gui/Impostazioni.h"

#include "Support/core/ConfigTestFixture.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/SettingsDialogProbe.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/FileSizeLimit.h"
#include "support/KeyboardFocus.h"
#include "support/WaitFor.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/Paths.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/ToolEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

namespace {

// Section names as the template's headers spell them, used both to address the store and to pick a
// start page.
const QString kGenerale = QStringLiteral("Generale");
const QString kPercorsi = QStringLiteral("Percorsi");
const QString kScelte = QStringLiteral("Scelte");

// Three pages with every field type, one key without a type and one of type TIME.
const char* const kTemplate = "[Generale]\n"
                              "Nome=FieldType=STRING,DefaultValue=Pippo,FieldWidth=200\n"
                              "Numero=FieldType=INT,DefaultValue=5\n"
                              "Attivo=FieldType=BOOL,DefaultValue=TRUE\n"
                              "Peso=FieldType=FLOAT,DefaultValue=2.5,FieldWidth=0\n"
                              "Segreto=FieldType=CRYPTEDSTRING\n"
                              "Ora=FieldType=TIME\n"
                              "Strano=FieldType=TEXT\n"
                              "[Percorsi]\n"
                              "Cartella=FieldType=DIRECTORY\n"
                              "Programma=FieldType=FILE\n"
                              "Giorno=FieldType=DATE\n"
                              "Momento=FieldType=DATETIME\n"
                              "[Scelte]\n"
                              "Lingua=FieldType=CHOICE,DefaultValue=English\n"
                              "Formato=FieldType=FIXEDCHOICE\n"
                              "Qualita=FieldType=CHOICEINDEX\n"
                              "Colore=FieldType=COLOR,DefaultValue=255\n";

// The dialog on a ripper's user store of its own with English texts; boxes and dialogs answered
// by the test.
class SettingsDialogTest : public ConfigTest {
protected:
    // Records every message box as text, caption and flags, and answers from the queued answers;
    // tests read boxes->boxes and clear or take from it between steps.
    ScopedFakeMessageBoxes boxes;
    // Answers colour and browse dialogs from the queues colors and answers (nullopt acts as a
    // cancelled dialog) and records the colour each colour dialog opened on.
    ScopedFakeDialogs dialogs;

    // The order matters: template and language files go to disk first, then messages are freed and
    // English selected, and only then are configurations set up and the user store taken from
    // them.
    SettingsDialogTest()
    {
        WriteTemplate(kTemplate);
        // English translates only Generale, Nome and Percorsi, so the Scelte section and every
        // other key keep their untranslated "Config." or "section.key" captions. It also holds the
        // three messages whose {0} the refusal tests expect filled.
        WriteLanguage("English", "*Config.Generale=General\n"
                                 "*Config.Generale.Nome=Name\n"
                                 "*Config.Generale.Nome.Hint=What you are called\n"
                                 "*Config.Percorsi=Paths\n"
                                 "FormImpostazioni.BtnConferma.Caption=OK\n"
                                 "*MSG_CANTWRITESETTINGS=The settings could not be saved: {0}\n"
                                 "*MSG_CANTRESTORESETTINGS=The settings could not be restored: {0}\n"
                                 "*MSG_SETTINGLINEBREAK=\"{0}\" holds a line break, which a setting cannot hold\n");
        // A second language file, so the language list built at show holds English and Italiano.
        WriteLanguage("Italiano", "*Config.Generale=Generale\n");
        FreeMessages();
        SetCurrentLanguage(QStringLiteral("English"));
        // A user folder of this test's own, in the program folder.
        temp.Write("Kestrun/Config/Grelvant/Sorvell.ini", "[Avvio]\nUserDir=<APPDIR>\n");
        // Uses the same Grelvant\Sorvell name as the ini written just above, whose UserDir points
        // the user folder at the program folder.
        InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
        store = GetUserConfig();
    }
    // The dialog goes before the configurations: deleting it writes its placement into the store
    // (see the descendant's store test), so the store must still exist. delete on a null QPointer
    // value does nothing when the dialog already freed itself.
    ~SettingsDialogTest() override
    {
        delete dialog.data();
        // Runs pending deleteLater calls now, so a dialog that frees itself on close is gone
        // before FreeConfigurations frees its store.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeConfigurations();
        FreeMessages();
    }

    // Writes Kestrun/Langs/<name>.lng in the temporary tree; calling it again for English replaces
    // the fixture's texts, which the long-caption test relies on.
    void WriteLanguage(const char* name, const char* text) const
    {
        temp.Write(QStringLiteral("Kestrun/Langs/%1.lng").arg(QString::fromUtf8(name)).toUtf8().constData(), text);
    }
    // Files in the store's config folder: the .lst choice lists and Settings.bkp live there.
    QString ConfigFile(const QString& name) const { return PathJoin(store->GetConfigFolder(), name); }
    QString Stored(const QString& section, const QString& key) const
    {
        return TIniFile(store->GetIniFileName()).ReadString(section, key, QStringLiteral("<none>"));
    }

    // Creates the dialog and shows it (modeless, so the test drives it) on section.
    template <class Form = TFormImpostazioni>
    Form* Show(const QString& section = QString())
    {
        // CreateFormImpostazioni returns null when construction throws (see
        // CreationFailureIsShownAndGivesNull); Store and StartSection are set before show(), since
        // the tree and start page are checked right after it returns.
        Form* created = CreateFormImpostazioni<Form>();
        // The QPointer lets the destructor free the dialog, and turns null when the dialog frees
        // itself.
        dialog = created;
        created->Store = store;
        created->StartSection = section;
        created->show();
        return created;
    }
    // Selects the node by index in code, not by mouse; leaving a page this way still saves it, as
    // LeavingAPageSavesItAndConfirmSavesTheCurrentOne shows.
    void Open(int page) { dialog->AlberoImpostazioni->SelectNode(page); }
    template <class T = TControl>
    T* Editor(const QString& key) const
    {
        // Null when the current page has no such key, when its type has no editor (TIME, or no
        // type), or when the editor is not a T.
        return FieldEditor<T>(*dialog, key);
    }
    QStringList RowCaptions() const
    {
        // The labels are the row captions; findChildren gives them in creation order, so they are
        // sorted by their y in window coordinates to get top-to-bottom order.
        QList<TLabel*> labels = dialog->PnlImpostazioni->findChildren<TLabel*>();
        std::sort(labels.begin(), labels.end(), [](TLabel* a, TLabel* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList captions;
        for (TLabel* label : labels)
            captions << label->text();
        return captions;
    }
    // Qualified with :: to call the free helper of that name, not this member.
    QStringList TreeTexts() const { return ::TreeTexts(*dialog); }
    // A click on the page's node in the tree, as a user leaves a page.
    void ClickNode(int page) const
    {
        TTreeView* tree = dialog->AlberoImpostazioni;
        // Clicks the centre of the item's rectangle in the viewport, so the change goes through
        // the tree's own mouse handling, as a user's would.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(page)).center());
    }
    // The line a user types into: the edit, or the text of an editable combo box.
    QLineEdit* TextLine(const QString& key) const
    {
        // An editable choice types into its combo box's line edit; otherwise the key's editor is
        // taken as an edit.
        if (auto* combo = Editor<TCustomComboBox>(key))
            return combo->lineEdit();
        return Editor<TCustomEdit>(key);
    }
    // Pastes text over what the key's editor holds, as a user does: focus in the editor, all
    // of its text selected, the clipboard pasted.
    void Paste(const QString& key, const QString& text) const
    {
        QWidget* editor = Editor(key)->Widget();
        // Stops the test if the editor cannot take keyboard focus, since the key clicks below
        // would then go elsewhere.
        ASSERT_TRUE(FocusForKeys(*editor));
        // The clipboard is set before the keys, so Ctrl+A selects the whole text and Ctrl+V
        // replaces it with exactly this text.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }

    // The user store; tests that reinitialise configurations must take it again from
    // GetUserConfig, because the old one goes with them.
    TConfigurazione* store = nullptr;
    QPointer<TFormImpostazioni> dialog;
};

// The tree lists the sections in template order: translated captions for the first two, and the
// raw "Config.Scelte" for the untranslated third. The same list must have been written to
// SettingsTree.ini in the Temp folder. Annulla stays untranslated because the English file has no
// entry for it.
TEST_F(SettingsDialogTest, TreeHoldsEverySectionWithItsCaption)
{
    Show();
    EXPECT_EQ(TreeTexts(), (QStringList{"General", "Paths", "Config.Scelte"}));
    TStringList written;
    written.LoadFromFile(GetUserAppDataSubDir(QStringLiteral("Temp")) + QStringLiteral("SettingsTree.ini"));
    EXPECT_EQ(written.ToStringList(), TreeTexts());
    EXPECT_EQ(dialog->AlberoImpostazioni->SelectedIndex(), 0);
    EXPECT_EQ(dialog->PageSectionIndex, 0);
    EXPECT_EQ(dialog->LblSezione->text(), QStringLiteral("General"));
    EXPECT_EQ(dialog->BtnConferma->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->BtnAnnulla->Caption(), QStringLiteral("Annulla"));
}

// A translated caption longer than the tree's designed width widens the tree: none is cut.
TEST_F(SettingsDialogTest, TheTreeShowsItsLongestCaptionWhole)
{
    // Replaces the English file, leaving only this one long translated caption.
    WriteLanguage("English", "*Config.Generale=Rip and encode every track of the disc in one run\n");
    Show();
    // Lets the pending layout run before sizes are measured.
    QApplication::processEvents();
    TTreeView& tree = *dialog->AlberoImpostazioni;
    const QRect shown = tree.visualItemRect(tree.topLevelItem(0));
    const int needed = tree.fontMetrics().horizontalAdvance(tree.NodeText(0));
    // The room from the item's left edge to the viewport's right edge must hold the text's full
    // width.
    EXPECT_GE(tree.viewport()->width() - shown.left(), needed);
    EXPECT_GT(dialog->PnlLavoro->width(), 200) << "the page keeps room for its rows";
}

// Rows are shown in reverse template order: Strano, the last key of Generale, comes first and Nome
// last. Only Nome has a translated caption and hint; the others show "Generale.<key>" and no hint.
TEST_F(SettingsDialogTest, RowsShowTheLastKeyAtTheTopWithCaptionsAndHints)
{
    Show();
    EXPECT_EQ(RowCaptions(), (QStringList{"Generale.Strano", "Generale.Ora", "Generale.Segreto", "Generale.Peso",
                                          "Generale.Attivo", "Generale.Numero", "Name"}));
    EXPECT_EQ(Editor(QStringLiteral("Nome"))->Hint(), QStringLiteral("What you are called"));
    EXPECT_EQ(Editor(QStringLiteral("Numero"))->Hint(), QString());
    // Keys without an editor type get a caption only.
    EXPECT_EQ(Editor(QStringLiteral("Ora")), nullptr);
    EXPECT_EQ(Editor(QStringLiteral("Strano")), nullptr);
    EXPECT_EQ(Editor(QStringLiteral("Nome"))->Owner(), dialog->PnlImpostazioni);
}

// Layout numbers: every editor starts 17 pixels after the widest caption. Nome takes its
// FieldWidth 200, while Peso's FieldWidth 0 gives it its size hint. The check box has no text of
// its own, since its caption is the row's label.
TEST_F(SettingsDialogTest, EditorsLineUpAfterTheWidestCaptionWithTheirWidths)
{
    Show();
    auto* name = Editor<TEdit>(QStringLiteral("Nome"));
    auto* weight = Editor<TEdit>(QStringLiteral("Peso"));
    auto* active = Editor<TCheckBox>(QStringLiteral("Attivo"));
    int labelWidth = 0;
    for (const QString& caption : RowCaptions())
        labelWidth = std::max(labelWidth, dialog->PaintBox->TextWidth(caption));
    for (QWidget* editor : std::initializer_list<QWidget*>{name, weight, active})
        EXPECT_EQ(editor->x(), labelWidth + 17);
    EXPECT_EQ(name->width(), 200);
    EXPECT_EQ(weight->width(), weight->sizeHint().width());
    EXPECT_EQ(name->y(), 2);
    EXPECT_EQ(active->y(), 6);
    EXPECT_EQ(active->text(), QString());
    // Number edits carry arrows at their right side, and the page fits the widest row.
    const QList<TUpDown*> arrows = dialog->PnlImpostazioni->findChildren<TUpDown*>();
    // Exactly two arrows, one each for Numero (INT) and Peso (FLOAT).
    ASSERT_EQ(arrows.size(), 2);
    for (TUpDown* updown : arrows) {
        EXPECT_EQ(updown->x(), updown->Associate()->x() + updown->Associate()->width());
        EXPECT_EQ(updown->Max, 100);
    }
    // Seven rows of 28 pixels plus 5 and 6 of margin: 7 * 28 + 11 = 207.
    EXPECT_EQ(dialog->PnlImpostazioni->height(), 7 * 28 + 5 + 6);
    int rightEdge = 0;
    // Rows are the page's direct children, and captions, editors and arrows are the rows' direct
    // children; the page must be 14 wider than their furthest right edge.
    for (QWidget* row : dialog->PnlImpostazioni->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        for (QWidget* inRow : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            rightEdge = std::max(rightEdge, inRow->x() + inRow->width());
    EXPECT_GE(rightEdge, name->x() + 200);
    EXPECT_EQ(dialog->PnlImpostazioni->width(), rightEdge + 14);
}

// Walks every page and every key of its template section. An editor exists exactly when the type
// is neither none nor TIME. The caption is found by its text, and its parent is the row that holds
// the editor. Only INT and FLOAT rows carry arrows, and those arrows' buttons must be visible.
TEST_F(SettingsDialogTest, EveryRowShowsItsCaptionAndEditorAndNumbersTheirArrows)
{
    Show();
    for (int page = 0; page < dialog->AlberoImpostazioni->Count(); ++page) {
        // Events are processed after each Open so the rebuilt page is laid out and shown before
        // visibility is checked.
        Open(page);
        QCoreApplication::processEvents();
        const QString section = store->GetTemplateSection(page);
        const auto keys = store->GetTemplateKeys(section);
        for (int k = 0; k < keys->Count(); ++k) {
            const QString key = keys->Strings(k);
            const std::string where = key.toStdString();
            TControl* editor = Editor(key);
            const int type = store->GetFieldType(section, key);
            ASSERT_EQ(editor == nullptr, type == cftNone || type == cftTime) << where;
            // The row is the caption's parent: found through the caption when there is no editor.
            const QList<TLabel*> captions = dialog->PnlImpostazioni->findChildren<TLabel*>();
            const auto caption = std::find_if(captions.begin(), captions.end(), [&](TLabel* label) {
                return label->text() == store->GetKeyCaption(section, key);
            });
            ASSERT_NE(caption, captions.end()) << where;
            EXPECT_TRUE((*caption)->isVisible()) << where;
            EXPECT_GT((*caption)->width(), 0) << where;
            if (!editor)
                continue;
            QWidget* row = (*caption)->parentWidget();
            EXPECT_EQ(editor->Widget()->parentWidget(), row) << where;
            EXPECT_TRUE(editor->Widget()->isVisible()) << where;
            const QList<TUpDown*> arrows = row->findChildren<TUpDown*>();
            EXPECT_EQ(arrows.size(), type == cftInteger || type == cftFloat ? 1 : 0) << where;
            for (TUpDown* updown : arrows) {
                EXPECT_TRUE(updown->isVisible()) << where;
                for (QToolButton* arrow : updown->findChildren<QToolButton*>())
                    EXPECT_TRUE(arrow->isVisible()) << where;
            }
        }
    }
}

TEST_F(SettingsDialogTest, AMouseClickInTheTreeOpensThatSectionAndKeepsTheEditsOfBoth)
{
    Show();
    QCoreApplication::processEvents();
    // The same click as ClickNode, kept in a lambda here.
    auto click = [&](int page) {
        TTreeView* tree = dialog->AlberoImpostazioni;
        const QPoint node = tree->visualItemRect(tree->topLevelItem(page)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node);
    };
    // The click gives focus and Ctrl+A selects everything, so the typed text replaces what the
    // edit held.
    auto type = [&](const QString& key, const QString& text) {
        QWidget* edit = Editor(key)->Widget();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    type(QStringLiteral("Nome"), QStringLiteral("Primo"));
    // Leaving the first page writes Nome to disk at once; the new page no longer has a Nome
    // editor.
    click(1);
    EXPECT_EQ(dialog->LblSezione->text(), QStringLiteral("Paths"));
    EXPECT_EQ(dialog->PageSectionIndex, 1);
    ASSERT_NE(Editor(QStringLiteral("Cartella")), nullptr);
    EXPECT_TRUE(Editor(QStringLiteral("Cartella"))->Widget()->isVisible());
    EXPECT_EQ(Editor(QStringLiteral("Nome")), nullptr);
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Nome")), QStringLiteral("Primo"));
    type(QStringLiteral("Cartella"), QStringLiteral("/dove"));
    // Confirm saves the current page, and the earlier page's value stays.
    QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
    EXPECT_EQ(Stored(kPercorsi, QStringLiteral("Cartella")), QStringLiteral("/dove"));
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Nome")), QStringLiteral("Primo"));
}

// A key pressed in an open drop-down list: the list closes, the dialog stays.
struct DropDownKey {
    // Names the instantiated test.
    const char* name;
    Qt::Key key;
    // Expected Shown text in "index:text" form.
    QString shown;
};

class DropDownKeys : public SettingsDialogTest, public ::testing::WithParamInterface<DropDownKey> {};

// Formato.lst is written with three items and Mp3 stored, so the list opens on index 0. Both
// button spies must stay at zero while the popup takes the key. Afterwards Return reaches the
// dialog and confirms it once.
TEST_P(DropDownKeys, CloseOnlyTheList)
{
    TStringList formats;
    formats.AddStrings(QStringList{"Mp3", "Ogg", "Wav"});
    formats.SaveToFile(ConfigFile(QStringLiteral("Formato.lst")));
    store->WriteString(kScelte, QStringLiteral("Formato"), QStringLiteral("Mp3"));
    Show(kScelte);
    // Makes the dialog the active window so the key clicks sent to its window are delivered.
    QApplication::setActiveWindow(dialog);
    QSignalSpy cancels(dialog->BtnAnnulla, &QAbstractButton::clicked);
    QSignalSpy confirms(dialog->BtnConferma, &QAbstractButton::clicked);
    auto* combo = Editor<TComboBox>(QStringLiteral("Formato"));
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // Keys come from the window system to the dialog's window, which keeps the keyboard focus.
    QWindow* window = dialog->windowHandle();
    // Down moves the list to Ogg. Escape then discards the move (0:Mp3) and Return accepts it
    // (1:Ogg).
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, GetParam().key);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(cancels.count() + confirms.count(), 0);
    EXPECT_EQ(Shown(combo), GetParam().shown);
    // The dialog's own keys work again once the list is closed.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(confirms.count(), 1);
    // section(':', 1) takes the text after the colon, e.g. "1:Ogg" gives "Ogg".
    EXPECT_EQ(Stored(kScelte, QStringLiteral("Formato")), GetParam().shown.section(u':', 1));
}

INSTANTIATE_TEST_SUITE_P(EscapeAndEnter, DropDownKeys,
                         ::testing::Values(DropDownKey{"Escape", Qt::Key_Escape, "0:Mp3"},
                                           DropDownKey{"Enter", Qt::Key_Return, "1:Ogg"}),
                         [](const ::testing::TestParamInfo<DropDownKey>& info) { return info.param.name; });

// One key per field type: the value stored before the dialog, what its editor shows, what the
// user enters (nothing: leaves it alone) and what the store holds after OK.
struct RoundTrip {
    const char* name;
    QString section;
    QString key;
    // nullopt writes nothing, so the editor shows the template's default or its empty value.
    std::optional<QString> stored;
    QString shown;
    // nullopt leaves the editor untouched before OK.
    std::optional<QString> entered;
    QString saved;
};

class FieldRoundTrip : public SettingsDialogTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(FieldRoundTrip, LoadsAndSavesThroughItsEditor)
{
    const RoundTrip& trip = GetParam();
    // An empty German file, so the language list holds Tedesco for ChoiceFromItsList to pick.
    temp.Write("Kestrun/Langs/Tedesco.lng", "");
    TStringList formats;
    formats.AddStrings(QStringList{"Mp3", "Ogg", "Wav"});
    // Formato and Qualita read the same three items, so index 2 is Wav for both.
    formats.SaveToFile(ConfigFile(QStringLiteral("Formato.lst")));
    formats.SaveToFile(ConfigFile(QStringLiteral("Qualita.lst")));
    if (trip.stored)
        store->WriteString(trip.section, trip.key, *trip.stored);
    Show(trip.section);
    TControl* editor = Editor(trip.key);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Shown(editor), trip.shown);
    if (trip.entered)
        Enter(editor, *trip.entered);
    dialog->BtnConferma->click();
    EXPECT_EQ(Stored(trip.section, trip.key), trip.saved);
}

// The date in the program's stored form, while the editor shows it as 2024-03-09; the DateKeeps
// case checks that an untouched date is saved back in that same form.
const QString kStoredDate = DateToStr(QDate(2024, 3, 9));

// Worked cases. 256 is above the arrows' Max of 100, yet it is kept. Entering 2.5 into an INT
// saves 0. A missing date shows 1899-01-01. A free choice shows index -1 with its text. A fixed
// choice not among the items shows "-1:" but keeps Flac unless it is changed. CHOICEINDEX stores
// the index, so Mp3 saves "0", and an index out of range (7) is kept. A system colour such as
// clWindow round-trips as its number.
INSTANTIATE_TEST_SUITE_P(
    EveryType, FieldRoundTrip,
    ::testing::Values(
        RoundTrip{"Text", kGenerale, "Nome", "Mario Rossi", "Mario Rossi", "Anna", "Anna"},
        RoundTrip{"TextDefault", kGenerale, "Nome", std::nullopt, "Pippo", std::nullopt, "Pippo"},
        RoundTrip{"IntAboveTheArrowsRange", kGenerale, "Numero", "256", "256", std::nullopt, "256"},
        RoundTrip{"IntEntered", kGenerale, "Numero", "256", "256", "-12", "-12"},
        RoundTrip{"IntWithDecimalsSavesZero", kGenerale, "Numero", "3", "3", "2.5", "0"},
        RoundTrip{"BoolDefaultTrue", kGenerale, "Attivo", std::nullopt, "checked", "unchecked", "False"},
        RoundTrip{"BoolStored", kGenerale, "Attivo", "false", "unchecked", "checked", "True"},
        RoundTrip{"Directory", kPercorsi, "Cartella", "/musica/cd", "/musica/cd", "/altro", "/altro"},
        RoundTrip{"File", kPercorsi, "Programma", "/usr/bin/x", "/usr/bin/x", std::nullopt, "/usr/bin/x"},
        RoundTrip{"DateKeepsAFourDigitYear", kPercorsi, "Giorno", kStoredDate, "2024-03-09", std::nullopt,
                  kStoredDate},
        RoundTrip{"DateEntered", kPercorsi, "Giorno", kStoredDate, "2024-03-09", "1999-12-31",
                  DateToStr(QDate(1999, 12, 31))},
        RoundTrip{"DateMissing", kPercorsi, "Momento", std::nullopt, "1899-01-01", std::nullopt,
                  DateToStr(QDate(1899, 1, 1))},
        RoundTrip{"ChoiceFreeText", kScelte, "Lingua", "Klingon", "-1:Klingon", std::nullopt, "Klingon"},
        RoundTrip{"ChoiceFromItsList", kScelte, "Lingua", std::nullopt, "-1:English", "Tedesco", "Tedesco"},
        RoundTrip{"FixedChoice", kScelte, "Formato", "Ogg", "1:Ogg", "Wav", "Wav"},
        RoundTrip{"FixedChoiceNotAmongItemsIsKept", kScelte, "Formato", "Flac", "-1:", std::nullopt, "Flac"},
        RoundTrip{"FixedChoiceNotAmongItemsChanged", kScelte, "Formato", "Flac", "-1:", "Mp3", "Mp3"},
        RoundTrip{"ChoiceIndex", kScelte, "Qualita", "2", "2:Wav", "Mp3", "0"},
        RoundTrip{"ChoiceIndexOutOfRangeIsKept", kScelte, "Qualita", "7", "-1:", std::nullopt, "7"},
        RoundTrip{"ColorDefault", kScelte, "Colore", std::nullopt, "255", std::nullopt, "255"},
        RoundTrip{"ColorSystem", kScelte, "Colore", QString::number(clWindow), QString::number(clWindow),
                  std::nullopt, QString::number(clWindow)}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// CRYPTEDSTRING is edited in password mode and shows the decrypted text. On disk it holds only the
// letters a to p, and reading it back through the store gives the new clear text.
TEST_F(SettingsDialogTest, EncryptedTextIsShownInClearAndStoredAsLetters)
{
    store->WriteCryptedString(kGenerale, QStringLiteral("Segreto"), QStringLiteral("abc"));
    Show();
    auto* secret = Editor<TEdit>(QStringLiteral("Segreto"));
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    EXPECT_EQ(secret->text(), QStringLiteral("abc"));
    secret->setText(QStringLiteral("s3greto"));
    dialog->BtnConferma->click();
    const QString letters = Stored(kGenerale, QStringLiteral("Segreto"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-p]+$")).match(letters).hasMatch()) << letters.toStdString();
    EXPECT_EQ(store->ReadCryptedString(kGenerale, QStringLiteral("Segreto"), QString()), QStringLiteral("s3greto"));
}

struct FloatCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* shown;
    const char* entered;
    double saved;
};

// Each case sets a locale, stores 2.5, expects it shown with the locale's separator, enters text
// and checks the saved number. With a comma locale, "3.75" is not read as a number and saves 0.0.
class FloatRoundTrip : public SettingsDialogTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatRoundTrip, UsesTheRegionalDecimalSeparator)
{
    const FloatCase& c = GetParam();
    ScopedLocale locale(c.language, c.territory);
    store->WriteFloat(kGenerale, QStringLiteral("Peso"), 2.5);
    Show();
    auto* weight = Editor<TEdit>(QStringLiteral("Peso"));
    EXPECT_EQ(weight->text(), QString::fromUtf8(c.shown));
    weight->setText(QString::fromUtf8(c.entered));
    dialog->BtnConferma->click();
    EXPECT_DOUBLE_EQ(store->ReadFloat(kGenerale, QStringLiteral("Peso"), -1.0), c.saved);
    // The ini holds the value in FloatToStr's form, not the text that was typed.
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Peso")), FloatToStr(c.saved));
}

INSTANTIATE_TEST_SUITE_P(TwoLocales, FloatRoundTrip,
                         ::testing::Values(FloatCase{"Point", QLocale::English, QLocale::UnitedStates, "2.5", "3.75", 3.75},
                                           FloatCase{"Comma", QLocale::German, QLocale::Germany, "2,5", "3,75", 3.75},
                                           FloatCase{"PointUnderComma", QLocale::German, QLocale::Germany, "2,5",
                                                     "3.75", 0.0}),
                         [](const ::testing::TestParamInfo<FloatCase>& info) { return info.param.name; });

// The Numero edit turns text that is no number into "0" as it is set, whether empty, a lone minus
// or letters. It leaves numbers alone, including 2.5 and 1e3, which only become 0 when saved (see
// IntWithDecimalsSavesZero). A minus typed key by key is also replaced.
TEST_F(SettingsDialogTest, NumberCheckTurnsWhatIsNoNumberIntoZero)
{
    ScopedLocale locale(QLocale::English, QLocale::UnitedStates);
    Show();
    auto* number = Editor<TEdit>(QStringLiteral("Numero"));
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"}, {"-", "0"}, {"abc", "0"}, {"12", "12"}, {"-7", "-7"}, {"2.5", "2.5"}, {"1e3", "1e3"},
    };
    for (const auto& [typed, shown] : cases) {
        number->setText(QString::fromUtf8(typed));
        EXPECT_EQ(number->text(), QString::fromUtf8(shown)) << typed;
    }
    number->clear();
    QTest::keyClicks(number, QStringLiteral("-"));
    EXPECT_EQ(number->text(), QStringLiteral("0"));
}

// The arrows move the number they step by one, clicked with the mouse: a stored number beyond
// their range is stepped, never pulled to the bound, and Confirm saves what the edit shows.
TEST_F(SettingsDialogTest, ArrowClicksStepTheNumberByOneAndConfirmSavesIt)
{
    store->WriteInteger(kGenerale, QStringLiteral("Numero"), 256);
    Show();
    auto* number = Editor<TEdit>(QStringLiteral("Numero"));
    auto* arrows = dialog->PnlImpostazioni->findChild<TUpDown*>();
    ASSERT_EQ(arrows->Associate(), number);
    const QList<QToolButton*> buttons = arrows->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Child order of the two buttons is not relied on; each is told apart by its arrow type.
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
    // Waits until the dialog is exposed so mouse clicks land on buttons that are actually shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, GenerousWaitMs));
    ASSERT_TRUE(up->isVisible() && down->isVisible());
    EXPECT_EQ(number->text(), QStringLiteral("256"));
    const struct {
        const char* start;
        QToolButton* arrow;
        const char* shown;
    } clicks[] = {{"256", up, "257"}, {"256", down, "255"}, {"0", down, "0"}, {"0", up, "1"}, {"100", up, "100"}};
    for (const auto& c : clicks) {
        number->setText(QString::fromUtf8(c.start));
        QTest::mouseClick(c.arrow, Qt::LeftButton);
        EXPECT_EQ(number->text(), QString::fromUtf8(c.shown)) << c.start;
    }
    number->setText(QStringLiteral("256"));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Numero")), QStringLiteral("257"));
}

TEST_F(SettingsDialogTest, ChoicesListTheVirtualsItemsFirstThenTheFileWithDuplicates)
{
    // Supplies its own items for Formato only; a null list for any other key means no items from
    // the virtual.
    class WithChoices : public TFormImpostazioni {
    public:
        using TFormImpostazioni::TFormImpostazioni;

    protected:
        std::unique_ptr<TStringList> GetChoiceList(const QString& key) override
        {
            if (key != QLatin1String("Formato"))
                return nullptr;
            auto items = std::make_unique<TStringList>();
            items->AddStrings(QStringList{"Flac", "Mp3"});
            return items;
        }
    };
    TStringList file;
    file.AddStrings(QStringList{"Mp3", "Ogg"});
    file.SaveToFile(ConfigFile(QStringLiteral("Formato.lst")));
    Show<WithChoices>(kScelte);
    auto* formats = Editor<TComboBox>(QStringLiteral("Formato"));
    EXPECT_FALSE(formats->isEditable());
    // The virtual's items come first and the file's follow, with the duplicate Mp3 kept.
    // FIXEDCHOICE gives a combo that cannot be edited, and Qualita, with no file and no list, is
    // empty.
    EXPECT_EQ(formats->Items().ToStringList(), (QStringList{"Flac", "Mp3", "Mp3", "Ogg"}));
    auto* quality = Editor<TComboBox>(QStringLiteral("Qualita"));
    EXPECT_EQ(quality->count(), 0);
}

// Lingua.lst is rebuilt from the Langs folder at each show, so Deutsch, added between shows,
// appears and sorts first. The combo's items equal the file's lines.
TEST_F(SettingsDialogTest, LanguageListIsRewrittenAtEveryShow)
{
    Show(kScelte);
    EXPECT_EQ(Editor<TComboBox>(QStringLiteral("Lingua"))->Items().ToStringList(),
              (QStringList{"English", "Italiano"}));
    dialog->close();
    WriteLanguage("Deutsch", "");
    Show(kScelte);
    TStringList list;
    list.LoadFromFile(ConfigFile(QStringLiteral("Lingua.lst")));
    EXPECT_EQ(list.ToStringList(), (QStringList{"Deutsch", "English", "Italiano"}));
    EXPECT_EQ(Editor<TComboBox>(QStringLiteral("Lingua"))->Items().ToStringList(), list.ToStringList());
}

// The first answer picks a colour and the second (nullopt) cancels. The second open starts on the
// colour the first chose, and the cancel keeps it; OK stores it as an integer.
TEST_F(SettingsDialogTest, ColourButtonOpensOnTheLastChosenColour)
{
    Show(kScelte);
    auto* colour = Editor<TComboEdit>(QStringLiteral("Colore"));
    EXPECT_EQ(colour->text(), QString());
    dialogs->colors = {RGBColor(10, 20, 30), std::nullopt};
    colour->ButtonClick();
    EXPECT_EQ(colour->Color(), RGBColor(10, 20, 30));
    colour->ButtonClick();
    EXPECT_EQ(colour->Color(), RGBColor(10, 20, 30));
    EXPECT_EQ(dialogs->colorsOpenedOn, (std::vector<TColor>{clBlack, RGBColor(10, 20, 30)}));
    dialog->BtnConferma->click();
    EXPECT_EQ(store->ReadInteger(kScelte, QStringLiteral("Colore"), 0), RGBColor(10, 20, 30));
}

TEST_F(SettingsDialogTest, BrowseButtonsFillTheirEdits)
{
    Show(kPercorsi);
    // The folder dialog gets an answer and the file dialog is cancelled, which leaves its edit
    // empty.
    dialogs->answers = {QStringLiteral("/scelta/cartella"), std::nullopt};
    Editor<TDirectoryEdit>(QStringLiteral("Cartella"))->ButtonClick();
    Editor<TFilenameEdit>(QStringLiteral("Programma"))->ButtonClick();
    EXPECT_EQ(Editor<TDirectoryEdit>(QStringLiteral("Cartella"))->text(), QStringLiteral("/scelta/cartella"));
    EXPECT_EQ(Editor<TFilenameEdit>(QStringLiteral("Programma"))->FileName(), QString());
}

// A stored date that cannot be read raises a box naming the text. The rest of the page still
// loads, and OK writes the original text back unchanged.
TEST_F(SettingsDialogTest, AnUnreadableDateIsReportedKeptAndLeavesTheOtherKeysLoaded)
{
    store->WriteString(kPercorsi, QStringLiteral("Giorno"), QStringLiteral("nessuna data"));
    store->WriteString(kPercorsi, QStringLiteral("Cartella"), QStringLiteral("/musica"));
    Show(kPercorsi);
    ASSERT_FALSE(boxes->boxes.isEmpty());
    EXPECT_TRUE(boxes->boxes.last().text.contains(QStringLiteral("nessuna data")));
    EXPECT_EQ(Shown(Editor(QStringLiteral("Cartella"))), QStringLiteral("/musica"));
    dialog->BtnConferma->click();
    EXPECT_EQ(Stored(kPercorsi, QStringLiteral("Giorno")), QStringLiteral("nessuna data"));
}

TEST_F(SettingsDialogTest, AnUnreadableDateIsReportedOnceWhenTheDialogOpensOnItsPage)
{
    store->WriteString(kPercorsi, QStringLiteral("Giorno"), QStringLiteral("nessuna data"));
    Show(kPercorsi);
    // Exactly one box: opening on the page does not load it twice.
    EXPECT_EQ(boxes->boxes.size(), 1);
}

// The count of GetChoiceList calls shows how often the choice page is built, since it has three
// choice keys. The count is checked both when Scelte is opened by name and when it is the first
// section opened by default.
TEST_F(SettingsDialogTest, OpeningBuildsTheStartPageOnce)
{
    // Counts the builds of the choice editors: three on the page of choices.
    class Counting : public TFormImpostazioni {
    public:
        using TFormImpostazioni::TFormImpostazioni;
        // Incremented once per choice editor built.
        int lists = 0;

    protected:
        std::unique_ptr<TStringList> GetChoiceList(const QString&) override
        {
            ++lists;
            return nullptr;
        }
    };
    EXPECT_EQ(Show<Counting>(kScelte)->lists, 3);
    dialog->close();
    // The closed dialog is deleted before the configurations it points to are freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The template is rewritten with Scelte first; the configurations are freed before the rewrite
    // and set up again after it, and the store is taken anew.
    FreeConfigurations();
    WriteTemplate("[Scelte]\n"
                  "Lingua=FieldType=CHOICE\n"
                  "Formato=FieldType=FIXEDCHOICE\n"
                  "Qualita=FieldType=CHOICEINDEX\n"
                  "[Generale]\n"
                  "Nome=FieldType=STRING\n");
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    store = GetUserConfig();
    EXPECT_EQ(Show<Counting>()->lists, 3);
}

TEST_F(SettingsDialogTest, StartSectionChoosesThePage)
{
    // An empty or unknown section opens page 0, and "scelte" finds Scelte regardless of case.
    const std::pair<QString, int> cases[] = {
        {QString(), 0}, {QStringLiteral("scelte"), 2}, {QStringLiteral("Percorsi"), 1}, {QStringLiteral("Nessuna"), 0}};
    for (const auto& [section, page] : cases) {
        Show(section);
        EXPECT_EQ(dialog->AlberoImpostazioni->SelectedIndex(), page) << section.toStdString();
        EXPECT_EQ(dialog->PageSectionIndex, page);
        EXPECT_EQ(dialog->LblSezione->text(), TreeTexts().value(page));
        dialog->close();
    }
}

// Open(1) writes Nome before Confirm; Confirm then writes the page open at that moment.
TEST_F(SettingsDialogTest, LeavingAPageSavesItAndConfirmSavesTheCurrentOne)
{
    Show();
    Enter(Editor(QStringLiteral("Nome")), QStringLiteral("Primo"));
    Open(1);
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Nome")), QStringLiteral("Primo"));
    EXPECT_EQ(dialog->PageSectionIndex, 1);
    EXPECT_EQ(Editor(QStringLiteral("Nome")), nullptr);
    Enter(Editor(QStringLiteral("Cartella")), QStringLiteral("/dove"));
    dialog->BtnConferma->click();
    EXPECT_EQ(Stored(kPercorsi, QStringLiteral("Cartella")), QStringLiteral("/dove"));
}

// Edits on every page, then the way the dialog is left; what the store reads afterwards.
class LeavingAfterEdits : public SettingsDialogTest {
protected:
    // Prepare must run before Show so that the snapshot and the dialog's start state agree.
    void EditEveryPage()
    {
        Prepare();
        Show();
        EditPages();
    }
    // Known values for one key on each page, plus the list for Formato, are written, then
    // snapshotted as the state the dialog must restore.
    void Prepare()
    {
        store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Prima"));
        store->WriteString(kPercorsi, QStringLiteral("Cartella"), QStringLiteral("/prima"));
        store->WriteString(kScelte, QStringLiteral("Formato"), QStringLiteral("Ogg"));
        store->WriteCryptedString(kGenerale, QStringLiteral("Segreto"), QStringLiteral("vecchio"));
        TStringList formats;
        formats.AddStrings(QStringList{"Mp3", "Ogg"});
        formats.SaveToFile(ConfigFile(QStringLiteral("Formato.lst")));
        before = Snapshot();
    }
    // Each Open leaves a page and so saves it; the final Open(0) leaves Scelte, so every edit is
    // on disk afterwards.
    void EditPages()
    {
        Enter(Editor(QStringLiteral("Nome")), QStringLiteral("Dopo"));
        Enter(Editor(QStringLiteral("Numero")), QStringLiteral("42"));
        Enter(Editor(QStringLiteral("Segreto")), QStringLiteral("nuovo"));
        Open(1);
        Enter(Editor(QStringLiteral("Cartella")), QStringLiteral("/dopo"));
        Enter(Editor(QStringLiteral("Giorno")), QStringLiteral("2001-02-03"));
        Open(2);
        Enter(Editor(QStringLiteral("Formato")), QStringLiteral("Mp3"));
        Enter(Editor(QStringLiteral("Lingua")), QStringLiteral("Italiano"));
        Open(0);
    }
    // Fixed order: Nome, Numero, Segreto, Cartella, Giorno, Formato, Lingua; TitleBarClose reads
    // indexes 0, 3 and 5.
    QStringList Snapshot() const
    {
        return {store->ReadString(kGenerale, QStringLiteral("Nome"), QString()),
                QString::number(store->ReadInteger(kGenerale, QStringLiteral("Numero"), 0)),
                store->ReadCryptedString(kGenerale, QStringLiteral("Segreto"), QString()),
                store->ReadString(kPercorsi, QStringLiteral("Cartella"), QString()),
                store->ReadString(kPercorsi, QStringLiteral("Giorno"), QString()),
                store->ReadString(kScelte, QStringLiteral("Formato"), QString()),
                store->ReadString(kScelte, QStringLiteral("Lingua"), QString())};
    }
    QStringList before;
};

TEST_F(LeavingAfterEdits, CancelButtonRestoresEverySetting)
{
    EditEveryPage();
    // Proves the edits reached the store before Cancel, so the restore below is tested.
    EXPECT_NE(Snapshot(), before);
    dialog->BtnAnnulla->click();
    EXPECT_EQ(Snapshot(), before);
}

// The raw ini entry ""a"" reads back as "a" with its quotes. After a page save and Cancel, the
// file still holds both pairs of quotes.
TEST_F(SettingsDialogTest, CancelKeepsTheQuotesOfAStoredText)
{
    // Stored as ""a"": the profile rules read it as "a", in quotes.
    TIniFile file(store->GetIniFileName());
    file.WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("\"\"a\"\""));
    Show();
    EXPECT_EQ(Shown(Editor(QStringLiteral("Nome"))), QStringLiteral("\"a\""));
    Enter(Editor(QStringLiteral("Nome")), QStringLiteral("b"));
    Open(1);
    QTest::mouseClick(dialog->BtnAnnulla, Qt::LeftButton);
    EXPECT_EQ(file.ReadStoredString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("\"\"a\"\""));
    EXPECT_EQ(store->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("\"a\""));
}

// Execute runs a modal loop, so the edits and Escape are posted to run inside it. Escape in an
// editor cancels the run and the store returns to the snapshot.
TEST_F(LeavingAfterEdits, EscapeCancelsTheModalRun)
{
    Prepare();
    TFormImpostazioni* modal = CreateFormImpostazioni();
    dialog = modal;
    QTimer::singleShot(0, [&] {
        EditPages();
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(Editor(QStringLiteral("Nome"))->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(modal->Execute(store, QString()), mrCancel);
    EXPECT_EQ(Snapshot(), before);
}

// Closing through the window, unlike Cancel, restores nothing: the values that pages wrote when
// left remain.
TEST_F(LeavingAfterEdits, TitleBarCloseKeepsWhatLeftPagesWrote)
{
    EditEveryPage();
    dialog->close();
    const QStringList after = Snapshot();
    EXPECT_EQ(after[0], QStringLiteral("Dopo"));
    EXPECT_EQ(after[3], QStringLiteral("/dopo"));
    EXPECT_EQ(after[5], QStringLiteral("Mp3"));
}

TEST_F(SettingsDialogTest, ExecuteReturnsTheModalResultAndTheDialogFreesItself)
{
    // Runs once per button: the posted step edits Nome and clicks the button found by name through
    // FindComponent.
    for (const auto& [button, expected] : {std::pair{"BtnConferma", mrOk}, std::pair{"BtnAnnulla", mrCancel}}) {
        store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Vecchio"));
        TFormImpostazioni* modal = CreateFormImpostazioni();
        ASSERT_NE(modal, nullptr);
        // The global FormImpostazioni points at the created form and turns null once it has freed
        // itself after Execute.
        EXPECT_EQ(FormImpostazioni, modal);
        QPointer<TFormImpostazioni> watch = modal;
        QTimer::singleShot(0, [&, name = QString::fromUtf8(button)] {
            Enter(Editor(QStringLiteral("Nome")), QStringLiteral("Modale"));
            static_cast<TBitBtn*>(watch->FindComponent(name))->click();
        });
        dialog = modal;
        EXPECT_EQ(modal->Execute(store, QString()), expected);
        // Runs pending deleteLater calls, so the dialog's freeing of itself is visible to the
        // QPointer checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull());
        EXPECT_TRUE(FormImpostazioni.isNull());
        EXPECT_EQ(Stored(kGenerale, QStringLiteral("Nome")),
                  expected == mrOk ? QStringLiteral("Modale") : QStringLiteral("Vecchio"));
    }
}

// Answering No keeps the page. Yes reloads it with the template's defaults (Pippo, checked, 5).
// Cancel afterwards still restores the values stored at show, so Nome is Mario again.
TEST_F(SettingsDialogTest, RestoreDefaultsAsksAndReloadsThePage)
{
    store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Mario"));
    store->WriteBool(kGenerale, QStringLiteral("Attivo"), false);
    Show();
    boxes->answers = {MessageBoxResult::No};
    dialog->EditB_RestoreDefaultClick(nullptr);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Ripristinare le impostazioni predefinite?"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Conferma"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion);
    EXPECT_EQ(Shown(Editor(QStringLiteral("Nome"))), QStringLiteral("Mario"));

    boxes->answers = {MessageBoxResult::Yes};
    dialog->EditB_RestoreDefaultClick(nullptr);
    EXPECT_EQ(Shown(Editor(QStringLiteral("Nome"))), QStringLiteral("Pippo"));
    EXPECT_EQ(Shown(Editor(QStringLiteral("Attivo"))), QStringLiteral("checked"));
    EXPECT_EQ(Shown(Editor(QStringLiteral("Numero"))), QStringLiteral("5"));
    // Cancel still puts back what the store held at show.
    dialog->BtnAnnulla->click();
    EXPECT_EQ(store->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("Mario"));
}

// A descendant whose virtuals choose another store: they must be the ones the dialog uses.
class OwnStoreDialog : public TFormImpostazioni {
public:
    using TFormImpostazioni::TFormImpostazioni;
    // Set by the test before the dialog is shown and reset after, since it outlives each test.
    static inline TConfigurazione* own = nullptr;

protected:
    TConfigurazione* GetConfigurazione() override { return own; }
};

// With the store chosen by the override, the form placement uses it under section
// FormImpostazioni, and restoring defaults writes only there, leaving the user store's Utente.
// Deleting the form saves the placement into that store's ini.
TEST_F(SettingsDialogTest, DescendantsStoreKeepsPlacementAndTakesRestoreDefaults)
{
    const auto other = MakeStore("altro/");
    other->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Altro"));
    store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Utente"));
    OwnStoreDialog::own = other.get();
    auto* form = Show<OwnStoreDialog>();
    EXPECT_EQ(form->FormPlacement->Store(), other.get());
    EXPECT_EQ(form->FormPlacement->IniSection(), QStringLiteral("FormImpostazioni"));
    boxes->answers = {MessageBoxResult::Yes};
    form->EditB_RestoreDefaultClick(nullptr);
    EXPECT_EQ(other->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("Pippo"));
    EXPECT_EQ(store->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("Utente"));
    // The placement is saved into the other store when the dialog goes.
    delete form;
    EXPECT_TRUE(TIniFile(other->GetIniFileName()).SectionExists(QStringLiteral("FormImpostazioni")));
    OwnStoreDialog::own = nullptr;
}

TEST_F(SettingsDialogTest, CreationFailureIsShownAndGivesNull)
{
    class Broken : public TFormImpostazioni {
    public:
        // Throws from the constructor, so creation fails before any form exists.
        explicit Broken() : TFormImpostazioni(nullptr) { throw Exception(QStringLiteral("rotto")); }
    };
    // The exception is caught: its message shown in one box, null returned and the global left
    // null.
    EXPECT_EQ(CreateFormImpostazioni<Broken>(), nullptr);
    EXPECT_TRUE(FormImpostazioni.isNull());
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("rotto"));
}

// With TitleColor (100, 150, 200), each strip takes 20 less per channel (80, 130, 180), its
// highlight 20 more (120, 170, 220) and its shadow 60 less (40, 90, 140).
TEST_F(SettingsDialogTest, TitleStripsTakeTheTitleColourDarkened)
{
    auto* form = CreateFormImpostazioni();
    dialog = form;
    form->TitleColor = RGBColor(100, 150, 200);
    form->Store = store;
    form->show();
    for (TFlatPanel* strip : {form->PnlColAlbero, form->PnlColSezione}) {
        EXPECT_EQ(strip->Color(), RGBColor(80, 130, 180));
        EXPECT_EQ(strip->ColorHighLight(), RGBColor(120, 170, 220));
        EXPECT_EQ(strip->ColorShadow(), RGBColor(40, 90, 140));
    }
}

TEST_F(SettingsDialogTest, WithoutATemplateThePageStaysEmptyAndBothButtonsWork)
{
    // The template is removed and the configurations set up again, so the store has no sections at
    // all.
    QFile::remove(temp.File("Kestrun/Config/Settings.tpl"));
    FreeConfigurations();
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    store = GetUserConfig();
    // With no sections, the tree is empty, PageSectionIndex is -1 and the page has no widgets,
    // whether a section is named or not. Both buttons then work without any box.
    for (const QString& section : {QString(), QStringLiteral("Generale")}) {
        Show(section);
        EXPECT_EQ(dialog->AlberoImpostazioni->Count(), 0);
        EXPECT_EQ(dialog->PageSectionIndex, -1);
        EXPECT_TRUE(dialog->PnlImpostazioni->findChildren<QWidget*>().isEmpty());
        dialog->BtnConferma->click();
        dialog->BtnAnnulla->click();
        dialog->close();
    }
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// The store on a full disk: leaving the page and confirming each show one box with the
// system's reason; the page, its edits and the open dialog stay, and with room again the same
// edits are stored.
TEST_F(SettingsDialogTest, AStoreThatCannotBeWrittenIsShownOnceWithItsReasonAndKeepsTheEdits)
{
    store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Prima"));
    const QString ini = store->GetIniFileName();
    // The ini's bytes before the dialog, to prove that refused writes leave it as it was.
    const QByteArray stored = ReadFile(ini);
    TFormImpostazioni* modal = CreateFormImpostazioni();
    dialog = modal;
    // Takes the single box, so the next step starts with none, and checks that it names the file
    // and the reason and that the file is unchanged.
    const auto expectOneRefusal = [&](const char* when) {
        ASSERT_EQ(boxes->boxes.size(), 1) << when;
        const QString shown = boxes->boxes.takeFirst().text;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The settings could not be saved: ")) && shown.contains(ini)
                    && shown.contains(QStringLiteral("File too large")))
            << when << ": " << shown.toStdString();
        EXPECT_EQ(ReadFile(ini), stored) << when;
    };
    QTimer::singleShot(0, [&] {
        // Lets the queued work of the show run before typing into the page.
        QCoreApplication::processEvents();
        Enter(Editor(QStringLiteral("Nome")), QStringLiteral("Dopo, più lungo"));
        {
            // The limit equals the ini's current size, and the new name is longer than "Prima", so
            // rewriting the file cannot fit and fails with "File too large".
            const FileSizeLimit fullDisk(rlim_t(stored.size()));
            ClickNode(1);
        }
        expectOneRefusal("leaving the page");
        // A refused page save keeps the page: the tree stays on node 0 and the edit keeps its
        // text.
        EXPECT_EQ(dialog->AlberoImpostazioni->SelectedIndex(), 0);
        EXPECT_EQ(dialog->LblSezione->text(), QStringLiteral("General"));
        EXPECT_EQ(Shown(Editor(QStringLiteral("Nome"))), QStringLiteral("Dopo, più lungo"));
        {
            const FileSizeLimit fullDisk(rlim_t(stored.size()));
            QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
        }
        expectOneRefusal("confirming");
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(store->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("Prima"));
        // Outside the limit scope the same Confirm succeeds, ends Execute with mrOk and stores the
        // edit.
        QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
    });
    EXPECT_EQ(modal->Execute(store, QString()), mrOk);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_EQ(Stored(kGenerale, QStringLiteral("Nome")), QStringLiteral("Dopo, più lungo"));
}

// Cancel on a full disk: Escape and the button each say in the dialog's language that the
// settings could not be restored, and why; the dialog stays open and the store keeps what the
// visited page wrote. With room again, Cancel puts back what the store held at show and
// closes, also when the show could not write its backup (a stale one is never restored).
TEST_F(SettingsDialogTest, CancelThatCannotRestoreSaysWhyAndKeepsTheDialogOpen)
{
    // Whether the backup taken at show succeeded; when it did not, only a stale backup holding
    // Stantio exists.
    const struct {
        const char* name;
        bool backupWritten;
    } cases[] = {{"the backup written at show", true}, {"no room for the backup at show", false}};
    const QString ini = store->GetIniFileName();
    const QString backup = ConfigFile(QStringLiteral("Settings.bkp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->boxes.clear();
        // A backup of Stantio is written first, then Prima and Attivo false as the state at show;
        // restoring the stale backup would give Stantio.
        store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Stantio"));
        store->BackupSettings();
        store->WriteString(kGenerale, QStringLiteral("Nome"), QStringLiteral("Prima"));
        store->WriteBool(kGenerale, QStringLiteral("Attivo"), false);
        const QByteArray staleBackup = ReadFile(backup);
        TFormImpostazioni* modal = CreateFormImpostazioni();
        dialog = modal;
        std::optional<FileSizeLimit> fullDiskAtShow;
        if (!c.backupWritten)
            fullDiskAtShow.emplace(4);
        QTimer::singleShot(0, [&] {
            fullDiskAtShow.reset();
            if (!c.backupWritten) {
                // The refusal of the backup arrives as a box after the show, so it is waited for;
                // the backup file must still be the stale one.
                ASSERT_TRUE(WaitFor([&] { return !boxes->boxes.isEmpty(); }));
                boxes->boxes.clear();
                EXPECT_EQ(ReadFile(backup), staleBackup);
            }
            // Attivo is toggled to true and Nome edited, then leaving page 0 writes both, so the
            // store differs from the state at show.
            QTest::mouseClick(Editor(QStringLiteral("Attivo"))->Widget(), Qt::LeftButton);
            Enter(Editor(QStringLiteral("Nome")), QStringLiteral("Dopo"));
            ClickNode(1);
            ASSERT_TRUE(store->ReadBool(kGenerale, QStringLiteral("Attivo"), false));
            QApplication::setActiveWindow(dialog);
            const QByteArray edited = ReadFile(ini);
            const std::pair<const char*, std::function<void()>> cancels[] = {
                {"Escape", [&] { QTest::keyClick(Editor(QStringLiteral("Cartella"))->Widget(), Qt::Key_Escape); }},
                {"the button", [&] { QTest::mouseClick(dialog->BtnAnnulla, Qt::LeftButton); }},
            };
            // Each cancel under a 4-byte limit shows one "could not be restored" box with the file
            // and reason; the dialog stays open and the ini keeps what the left page wrote.
            for (const auto& [how, cancel] : cancels) {
                {
                    const FileSizeLimit fullDisk(4);
                    cancel();
                }
                ASSERT_EQ(boxes->boxes.size(), 1) << how;
                const QString shown = boxes->boxes.takeFirst().text;
                EXPECT_TRUE(shown.startsWith(QStringLiteral("The settings could not be restored: ")) && shown.contains(ini)
                            && shown.contains(QStringLiteral("File too large")))
                    << how << ": " << shown.toStdString();
                EXPECT_TRUE(dialog->isVisible()) << how;
                EXPECT_EQ(ReadFile(ini), edited) << how;
            }
            QTest::mouseClick(dialog->BtnAnnulla, Qt::LeftButton);
        });
        // With room again the last Cancel ends the run. The store is back to Prima and Attivo
        // false, not Stantio, in both cases.
        EXPECT_EQ(modal->Execute(store, QString()), mrCancel);
        EXPECT_TRUE(boxes->boxes.isEmpty());
        EXPECT_EQ(store->ReadString(kGenerale, QStringLiteral("Nome"), QString()), QStringLiteral("Prima"));
        EXPECT_FALSE(store->ReadBool(kGenerale, QStringLiteral("Attivo"), true));
    }
}

// A line copied from a terminal and pasted into a field brings its line break, which the
// field drops: what the field shows is what is stored, and the dialog closes as saved.
TEST_F(SettingsDialogTest, SettingWithALineBreakAtItsEndPastedIsStoredWithout)
{
    const struct {
        const char* key;
        int page;
        QString pasted;
    } cases[] = {{"Nome", 0, "new.example.org\n"},
                 {"Cartella", 1, "/new/folder\r\n"},
                 {"Programma", 1, "/new/program\n\n"},
                 {"Lingua", 2, "Deutsch\r"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        // trimmed() drops the trailing \n, \r\n, \n\n or \r; this is what the field must show and
        // the store hold.
        const QString line = c.pasted.trimmed();
        Show(store->GetTemplateSection(c.page));
        Paste(key, c.pasted);
        EXPECT_EQ(TextLine(key)->text(), line);
        QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
        EXPECT_TRUE(boxes->boxes.isEmpty());
        EXPECT_EQ(Stored(store->GetTemplateSection(c.page), key), line);
        // Closed so the next case shows a new dialog on its own page.
        dialog->close();
    }
}

// Any other line break, typed or pasted or in a value the program set (a chosen folder may
// hold one), the store cannot take: leaving the page and Confirm each say so, with the field,
// and store nothing of the page; the page, its edits and the dialog stay, and with the text
// mended the page is stored and the dialog closes.
TEST_F(SettingsDialogTest, SettingWithALineBreakInsideIsRefusedAndItsPageStoresNothing)
{
    const struct {
        const char* name;
        int page;
        const char* key;
        // Puts the line break into the field: by paste, or through a browse answer that the
        // program sets.
        std::function<void()> enter;
        QString shown;
        const char* otherKey; // another field of the page, edited beside it
    } cases[] = {
        {"pasted inside the text", 0, "Nome",
         [this] { Paste(QStringLiteral("Nome"), QStringLiteral("new.example.org\nold.example.org")); },
         "new.example.org\nold.example.org", "Numero"},
        {"a chosen folder that ends with one", 1, "Cartella",
         [this] {
             dialogs->answers = {QStringLiteral("/scelta/cartella\n")};
             Editor<TDirectoryEdit>(QStringLiteral("Cartella"))->ButtonClick();
         },
         "/scelta/cartella\n", "Programma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->boxes.clear();
        const QString section = store->GetTemplateSection(c.page);
        const QString key = QString::fromLatin1(c.key);
        const QString otherKey = QString::fromLatin1(c.otherKey);
        const QString ini = store->GetIniFileName();
        TFormImpostazioni* modal = CreateFormImpostazioni();
        dialog = modal;
        // False, the dialog closed, when the page was not refused: nothing is left waiting.
        const auto refusedAndKept = [&](const char* when, const QByteArray& stored) {
            // A missing box or a lost editor means the page was left or the dialog closed; closing
            // it lets Execute return instead of waiting for steps that will not come.
            if (boxes->boxes.size() != 1 || !Editor(key)) {
                ADD_FAILURE() << when << ": " << boxes->boxes.size() << " boxes, the page " << (Editor(key) ? "kept" : "left");
                dialog->close();
                return false;
            }
            // The field is named as its row captions it.
            const QString caption = Editor(key)->Widget()->parentWidget()->findChild<TLabel*>()->text();
            // The message names the field by its row caption, "Name" for Nome since English
            // translates it.
            EXPECT_EQ(boxes->boxes.takeFirst().text.toStdString(),
                      QStringLiteral("The settings could not be saved: \"%1\" holds a line break, which a setting "
                                     "cannot hold").arg(caption).toStdString())
                << when;
            // Not even the other field's 77 reaches the file: the refusal stores nothing of the
            // page.
            EXPECT_EQ(ReadFile(ini), stored) << when << ": nothing of the page is stored";
            EXPECT_TRUE(dialog->isVisible()) << when;
            EXPECT_EQ(dialog->AlberoImpostazioni->SelectedIndex(), c.page) << when;
            EXPECT_EQ(TextLine(key)->text(), c.shown) << when;
            EXPECT_EQ(TextLine(otherKey)->text(), QStringLiteral("77")) << when;
            return true;
        };
        QTimer::singleShot(0, [&] {
            Enter(Editor(otherKey), QStringLiteral("77"));
            c.enter();
            // Taken after the edits and before leaving, since editing alone writes nothing to the
            // file.
            const QByteArray stored = ReadFile(ini);
            // Clicks a node other than the current page, so the page is left.
            ClickNode(c.page == 0 ? 1 : 0);
            if (!refusedAndKept("leaving the page", stored))
                return;
            QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
            if (!refusedAndKept("confirming", stored))
                return;
            // With the line break gone the page is stored, and Confirm ends the run with mrOk.
            Enter(Editor(key), QStringLiteral("/mended"));
            QTest::mouseClick(dialog->BtnConferma, Qt::LeftButton);
        });
        EXPECT_EQ(modal->Execute(store, section), mrOk);
        EXPECT_TRUE(boxes->boxes.isEmpty());
        EXPECT_EQ(Stored(section, key), QStringLiteral("/mended"));
        EXPECT_EQ(Stored(section, otherKey), QStringLiteral("77"));
    }
}

// The files the show writes refused (the language list's place taken by a folder, or a full
// disk): the dialog still shows every section and its page, and says why once.
TEST_F(SettingsDialogTest, FilesTheShowCannotWriteLeaveTheDialogWhole)
{
    // Each case makes the show's writes fail in its own way and names the system reason its box
    // must hold.
    const struct {
        const char* name;
        const char* reason;
        std::function<void()> refuse;
    } cases[] = {
        {"a folder where the language list goes", "Is a directory",
         [this] { ASSERT_TRUE(QDir().mkpath(ConfigFile(QStringLiteral("Lingua.lst")))); }},
        {"a full disk", "File too large", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->boxes.clear();
        c.refuse();
        {
            std::optional<FileSizeLimit> fullDisk;
            // Only the full-disk case needs the 4-byte limit, and only while the dialog is shown.
            if (QByteArray(c.reason) == "File too large")
                fullDisk.emplace(4);
            Show(kScelte);
        }
        EXPECT_EQ(TreeTexts(), (QStringList{"General", "Paths", "Config.Scelte"}));
        EXPECT_EQ(dialog->LblSezione->text(), QStringLiteral("Config.Scelte"));
        EXPECT_NE(Editor(QStringLiteral("Colore")), nullptr);
        // No box yet when Show returns: the report comes after the dialog is shown, so it is
        // waited for and then must be the only one.
        EXPECT_TRUE(boxes->boxes.isEmpty()) << "the box comes once the dialog is shown";
        EXPECT_TRUE(WaitFor([&] { return !boxes->boxes.isEmpty(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_TRUE(boxes->boxes[0].text.contains(QString::fromLatin1(c.reason))) << boxes->boxes[0].text.toStdString();
        dialog->close();
        // Removes the folder made by the first case so it does not affect the next one.
        QDir(ConfigFile(QStringLiteral("Lingua.lst"))).removeRecursively();
    }
}

} // namespace
