/*
 * Tests how a language file's texts reach a window and its components, and how messages are
 * translated. Keys take the form Window.Component.Property. A leading * marks message and setting
 * keys such as QT_LOCALE, and a section sign inside a value splits it into lines. ApplyLanguage
 * loads the named file for the window's texts and loads the messages with English.lng as the
 * fallback. TranslateComponent reads one file and tells whether it was there. ApplyComponentTexts
 * applies lines already read. The fixture's boxes record every error box shown, so each test can
 * count how often a missing file was reported.
 */
#include "Support/gui/Supportlanguage.h"

#include "Support/core/LanguageTestFixture.h"
#include "TestForm.h"
#include "support/ModalProbe.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/QtMessageBoxes.h"

#include <QAbstractButton>

#include <functional>

namespace {

// The text of the box shown each time a language file is not found.
const QString kNotFound = QStringLiteral("Language file not found.\nUsing default language.");

// The values are written in UTF-8, where the section sign is two bytes. Some keys are built to be
// ignored or to test matching: a key in lower case, an empty hint, the FormTest.Caption key that
// is not the window's own, the CmbFormat Text key and a key for a different window.
const char* const kEnglish = "*MSG_HELLO=Hello\r\n"
                             "FormTest.FormTest.Caption=Test window\r\n"
                             "FormTest.FormTest.Hint=A window for tests\r\n"
                             "FormTest.ItemSpeed.Caption=Speed\r\n"
                             "FormTest.ItemSpeed.Hint=Speed hint\r\n"
                             "FormTest.LblTitle.Caption=Title\xc2\xa7Second line\xc2\xa7\r\n"
                             "FormTest.LblTitle.Hint=Label hint\r\n"
                             "FormTest.BtnOk.Caption=Confirm\r\n"
                             "FormTest.BtnOk.Hint=\r\n"
                             "formtest.btnspeed.caption=Fast\r\n"
                             "FormTest.GrpOptions.Caption=Options\r\n"
                             "FormTest.GrpFlat.Caption=Group\r\n"
                             "FormTest.PnlTop.Caption=Panel\r\n"
                             "FormTest.PnlTop.Hint=Top panel\r\n"
                             "FormTest.ChkRepeat.Caption=Repeat\r\n"
                             "FormTest.ChkFlat.Caption=Box\r\n"
                             "FormTest.BtnRx.Caption=Rx button\r\n"
                             "FormTest.BtnFlat.Caption=Flat\r\n"
                             "FormTest.BtnFlatSpeed.Caption=Flat speed\r\n"
                             "FormTest.PnlFlat.Caption=Flat panel\r\n"
                             "FormTest.BarTitle.Caption=Bar\r\n"
                             "FormTest.BtnPlay.Caption=Play\r\n"
                             "FormTest.BtnPlay.Hint=Plays the track\r\n"
                             "FormTest.MnuOpen.Caption=&Open\r\n"
                             "FormTest.MnuOpen.Hint=Opens a file\r\n"
                             "FormTest.PnlCredits.Lines=Line one\xc2\xa7\xc2\xa7  Line three  \r\n"
                             "FormTest.PnlCredits.Hint=Credits\r\n"
                             "FormTest.HintHelp.Lines=Help\xc2\xa7  Trimmed  \r\n"
                             "FormTest.CmbFormat.Items=First\xc2\xa7Second\xc2\xa7  Kept  \r\n"
                             "FormTest.CmbFormat.Hint=Format\r\n"
                             "FormTest.CmbFormat.Text=Ignored\r\n"
                             "FormTest.CmbFlat.Items=\r\n"
                             "FormTest.EditName.Caption=Name\r\n"
                             "FormTest.EditDate.Caption=Date\r\n"
                             "FormTest.EditDate.Hint=When\r\n"
                             "FormTest.LvTracks.Col_0.Caption=No.\r\n"
                             "FormTest.LvTracks.Col_2.Caption=Length\r\n"
                             "FormTest.LvSub.Col_0.Caption=Track\r\n"
                             "FormTest.BarPosition.Caption=No caption\r\n"
                             "FormTest.BarPosition.Hint=Position\r\n"
                             "FormTest.EditMask.Caption=Mask\r\n"
                             "FormTest.BtnPlain.Caption=Plain\r\n"
                             "FormTest.LblRx.Caption=Label\r\n"
                             "FormTest.BtnInner.Caption=Inner\r\n"
                             "FormTest.Caption=Not the window\r\n"
                             "Other.BtnOk.Caption=Other window\r\n";

class ApplyLanguageTest : public LanguageTest {
protected:
    TestForm form;
};

struct ShownCase {
    const char* name;
    // Reads back what the translated form shows for one case, so that the cases can share one test
    // body.
    std::function<QString(TestForm&)> shown;
    const char* expected;
};

class TranslatedForm : public ApplyLanguageTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(TranslatedForm, ShowsTheTextsOfTheLanguageFile)
{
    WriteLanguage(QStringLiteral("English.lng"), QByteArray(kEnglish));
    ApplyLanguage(&form, QStringLiteral("English"));
    EXPECT_EQ(GetParam().shown(form), QString::fromUtf8(GetParam().expected));
    // When the file is found, no error box is shown.
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// Where the file has no key, or the class is not handled, the text designed in Italian stays. This
// covers the second list view column, the mask edit, the plain button, the label subclass and a
// component owned by another component. A trailing section sign adds no empty last line.
// Multi-line texts are trimmed on their last line only, and combo items are not trimmed at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslatedForm,
    ::testing::Values(
        ShownCase{"WindowCaption", [](TestForm& f) { return f.windowTitle(); }, "Test window"},
        ShownCase{"WindowHint", [](TestForm& f) { return f.toolTip(); }, "A window for tests"},
        ShownCase{"SpeedItem", [](TestForm& f) { return f.ItemSpeed->text() + '|' + f.ItemSpeed->toolTip(); },
                  "Speed|Speed hint"},
        ShownCase{"LabelLines", [](TestForm& f) { return f.LblTitle->text(); }, "Title\r\nSecond line"},
        ShownCase{"LabelHint", [](TestForm& f) { return f.LblTitle->toolTip(); }, "Label hint"},
        ShownCase{"BitBtnEmptyHintKeepsDesigned", [](TestForm& f) { return f.BtnOk->text() + '|' + f.BtnOk->toolTip(); },
                  "Confirm|Conferma le scelte"},
        ShownCase{"SpeedButtonKeyInAnyCase", [](TestForm& f) { return f.BtnSpeed->text(); }, "Fast"},
        ShownCase{"GroupBox", [](TestForm& f) { return f.GrpOptions->title(); }, "Options"},
        ShownCase{"FlatGroupBox", [](TestForm& f) { return f.GrpFlat->title(); }, "Group"},
        ShownCase{"Panel", [](TestForm& f) { return f.PnlTop->Caption() + '|' + f.PnlTop->toolTip(); },
                  "Panel|Top panel"},
        ShownCase{"CheckBox", [](TestForm& f) { return f.ChkRepeat->text(); }, "Repeat"},
        ShownCase{"FlatCheckBox", [](TestForm& f) { return f.ChkFlat->text(); }, "Box"},
        ShownCase{"RxSpeedButton", [](TestForm& f) { return f.BtnRx->text(); }, "Rx button"},
        ShownCase{"FlatButton", [](TestForm& f) { return f.BtnFlat->text(); }, "Flat"},
        ShownCase{"FlatSpeedButton", [](TestForm& f) { return f.BtnFlatSpeed->text(); }, "Flat speed"},
        ShownCase{"FlatPanel", [](TestForm& f) { return f.PnlFlat->Caption(); }, "Flat panel"},
        ShownCase{"FlatScrollbarHintOnly", [](TestForm& f) { return f.BarPosition->windowTitle() + '|' + f.BarPosition->toolTip(); },
                  "|Position"},
        ShownCase{"FlatTitlebar", [](TestForm& f) { return f.BarTitle->Caption(); }, "Bar"},
        ShownCase{"PngButton", [](TestForm& f) { return f.BtnPlay->text() + '|' + f.BtnPlay->toolTip(); },
                  "Play|Plays the track"},
        ShownCase{"MenuItem", [](TestForm& f) { return f.MnuOpen->text() + '|' + f.MnuOpen->toolTip(); },
                  "&Open|Opens a file"},
        ShownCase{"SecretPanelLinesKeepAllButTheLastUntrimmed",
                  [](TestForm& f) { return f.PnlCredits->Lines().ToStringList().join('|') + '#' + f.PnlCredits->toolTip(); },
                  "Line one||Line three#Credits"},
        ShownCase{"HintBoxLastLineTrimmed", [](TestForm& f) { return f.HintHelp->Lines().ToStringList().join('|'); },
                  "Help|Trimmed"},
        ShownCase{"ComboItemsUntrimmed",
                  [](TestForm& f) {
                      // The combo's Text key is not applied, so the part after the second # is
                      // expected empty.
                      QStringList items;
                      for (int i = 0; i < f.CmbFormat->count(); ++i)
                          items.append(f.CmbFormat->itemText(i));
                      return items.join('|') + '#' + f.CmbFormat->toolTip() + '#' + f.CmbFormat->Text();
                  },
                  "First|Second|  Kept  #Format#"},
        ShownCase{"EmptyItemsKeepTheItems", [](TestForm& f) { return QString::number(f.CmbFlat->count()); }, "0"},
        ShownCase{"Edit", [](TestForm& f) { return f.EditName->text(); }, "Name"},
        ShownCase{"EditDescendant", [](TestForm& f) { return f.EditDate->text() + '|' + f.EditDate->toolTip(); },
                  "Date|When"},
        ShownCase{"ListViewColumnsByIndex",
                  [](TestForm& f) {
                      QStringList captions;
                      // Column 1 has no key, so it keeps its designed caption while columns 0 and
                      // 2 are translated.
                      for (int i = 0; i < 3; ++i)
                          captions.append(f.LvTracks->Columns().Items(i).Caption());
                      return captions.join('|');
                  },
                  "No.|Titolo|Length"},
        ShownCase{"ListViewDescendant", [](TestForm& f) { return f.LvSub->Columns().Items(0).Caption(); }, "Track"},
        ShownCase{"MaskEditIsNoEdit", [](TestForm& f) { return f.EditMask->text(); }, "Maschera"},
        ShownCase{"PlainButtonIsNotInTheTable", [](TestForm& f) { return f.BtnPlain->text(); }, "Semplice"},
        ShownCase{"LabelDescendantIsNoLabel", [](TestForm& f) { return f.LblRx->text(); }, "Etichetta"},
        ShownCase{"ComponentsOfComponentsAreNotVisited", [](TestForm& f) { return f.BtnInner->text(); },
                  "Interno"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buttons Qt names in a real question box, as shown.
QStringList QuestionButtons()
{
    QStringList texts;
    // The callback is registered for the next modal window. It collects the texts of every button
    // and then closes the box, so Show returns.
    ModalLook look;
    LookAtNextModal(look, [&](QWidget& box) {
        for (const QAbstractButton* button : box.findChildren<QAbstractButton*>())
            texts << button->text();
        box.close();
    });
    QtMessageBoxes().Show(nullptr, QStringLiteral("?"), QStringLiteral("c"), 0x24);
    // The texts are sorted so that the comparison does not depend on the order of the buttons.
    texts.sort();
    return texts;
}

// Qt's own texts follow the language file's QT_LOCALE, and go back to Qt's English without one.
TEST_F(ApplyLanguageTest, QtsOwnTextsFollowTheLanguageFile)
{
    WriteLanguage(QStringLiteral("Italiano.lng"), QByteArray("*QT_LOCALE=it\r\n"));
    WriteLanguage(QStringLiteral("English.lng"), QByteArray("*QT_LOCALE=en\r\n"));
    WriteLanguage(QStringLiteral("Dialetto.lng"), QByteArray("*MSG_HELLO=Ciao\r\n"));
    ApplyLanguage(&form, QStringLiteral("Italiano"));
    EXPECT_EQ(QuestionButtons(), (QStringList{"&No", "&S\u00ec"}));
    ApplyLanguage(&form, QStringLiteral("English"));
    EXPECT_EQ(QuestionButtons(), (QStringList{"&No", "&Yes"}));
    ApplyLanguage(&form, QStringLiteral("Italiano"));
    ApplyLanguage(&form, QStringLiteral("Dialetto"));
    // A file without QT_LOCALE puts Qt's texts back to English, even right after Italian.
    EXPECT_EQ(QuestionButtons(), (QStringList{"&No", "&Yes"}));
}

TEST_F(ApplyLanguageTest, MessagesComeFromTheSameFile)
{
    WriteLanguage(QStringLiteral("English.lng"), QByteArray(kEnglish));
    // The language name is matched against the file name in any letter case.
    ApplyLanguage(&form, QStringLiteral("english"));
    EXPECT_EQ(Translate(QStringLiteral("MSG_HELLO"), QStringLiteral("Ciao")), QStringLiteral("Hello"));
}

TEST_F(ApplyLanguageTest, AMissingLanguageKeepsTheDesignedTextsAndTakesEnglishMessages)
{
    WriteLanguage(QStringLiteral("English.lng"), QByteArray(kEnglish));
    ApplyLanguage(&form, QStringLiteral("Deutsch"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Prova"));
    EXPECT_EQ(form.BtnOk->text(), QStringLiteral("Conferma"));
    EXPECT_EQ(form.LvTracks->Columns().Items(0).Caption(), QStringLiteral("N."));
    EXPECT_EQ(Translate(QStringLiteral("MSG_HELLO"), QStringLiteral("Ciao")), QStringLiteral("Hello"));
    // The window's texts find no file at each application; the messages find English.lng.
    ApplyLanguage(&form, QStringLiteral("Deutsch"));
    // Two applications give two boxes, one from the window's texts each time.
    ASSERT_EQ(boxes->boxes.size(), 2);
    for (const auto& box : boxes->boxes) {
        EXPECT_EQ(box.text, kNotFound);
        EXPECT_EQ(box.caption, QStringLiteral("Error!"));
    }
}

// Each window applies the language as it opens: without English.lng either, the messages and
// the window's texts each tell the user, every time.
TEST_F(ApplyLanguageTest, WithoutAnyLanguageFileEveryApplicationShowsTheBoxTwice)
{
    ApplyLanguage(&form, QStringLiteral("Deutsch"));
    EXPECT_EQ(form.BtnOk->text(), QStringLiteral("Conferma"));
    EXPECT_EQ(Translate(QStringLiteral("MSG_HELLO"), QStringLiteral("Ciao")), QStringLiteral("Ciao"));
    // With no file for the window and no English.lng for the messages, each application shows 2
    // boxes, so three applications give 6.
    EXPECT_EQ(boxes->boxes.size(), 2);
    TestForm other;
    ApplyLanguage(&other, QStringLiteral("Deutsch"));
    ApplyLanguage(&form, QStringLiteral("Deutsch"));
    ASSERT_EQ(boxes->boxes.size(), 6);
    for (const auto& box : boxes->boxes)
        EXPECT_EQ(box.text, kNotFound);
}

TEST_F(ApplyLanguageTest, ARefusedNameIsAMissingFile)
{
    temp.Write("Kestrun/Evil.lng", "FormTest.BtnOk.Caption=Evil\r\n");
    // A name that steps out of the language folder is refused as if its file were missing, even
    // though the file exists.
    ApplyLanguage(&form, QStringLiteral("../Evil"));
    EXPECT_EQ(form.BtnOk->text(), QStringLiteral("Conferma"));
    EXPECT_EQ(boxes->boxes.size(), 2); // no English.lng either
}

TEST_F(ApplyLanguageTest, TranslateComponentTellsWhetherTheFileWasThere)
{
    EXPECT_FALSE(TranslateComponent(&form, temp.File("none.lng")));
    const QString path = WriteLanguage(QStringLiteral("x.lng"), QByteArray("FormTest.BtnOk.Caption=OK\r\n"));
    EXPECT_TRUE(TranslateComponent(&form, path));
    EXPECT_EQ(form.BtnOk->text(), QStringLiteral("OK"));
    // Only the call on the missing file showed a box.
    EXPECT_EQ(boxes->boxes.size(), 1);
}

TEST_F(ApplyLanguageTest, ALanguageFileInWindows1252SplitsAtTheSectionSign)
{
    // In Windows-1252 the section sign and the accented letter are single bytes. Two section signs
    // in a row give an empty middle line, and lines are joined with CRLF.
    const QString path = WriteLanguage(QStringLiteral("Italiano.lng"),
                                       QByteArray("FormTest.LblTitle.Caption=Uno\xa7\xa7" "Citt\xe0\r\n"));
    TranslateComponent(&form, path);
    EXPECT_EQ(form.LblTitle->text(), QStringLiteral("Uno\r\n\r\nCittà"));
}

TEST_F(ApplyLanguageTest, OnlyTheWindowsOwnCaptionKeyRenamesIt)
{
    TStringList lines;
    lines.Add(QStringLiteral("FormTest.Caption=Wrong"));
    // A key with only the window name and a property is not applied to the window. Its caption
    // needs the key FormTest.FormTest.Caption.
    ApplyComponentTexts(&form, lines);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Prova"));
    lines.Add(QStringLiteral("FormTest.FormTest.Caption=Right"));
    ApplyComponentTexts(&form, lines);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Right"));
}

TEST_F(ApplyLanguageTest, AComponentIsTranslatedAsTheWindowOfItsOwnComponents)
{
    TStringList lines;
    lines.Add(QStringLiteral("PnlTop.BtnInner.Caption=Inner"));
    // The panel's name is used as the window prefix for the components it owns. The panel's own
    // caption has no key here, so it keeps its designed text.
    ApplyComponentTexts(form.PnlTop, lines);
    EXPECT_EQ(form.BtnInner->text(), QStringLiteral("Inner"));
    EXPECT_EQ(form.PnlTop->Caption(), QStringLiteral("Pannello"));
}

} // namespace
