/*
 * Tests that GetComponentTexts turns a window's texts into "Form.Component.Property=value" lines
 * and that SaveComponentTexts writes those lines to a file. The lines come first for the form
 * itself, then for each component in component order. Line breaks inside a value become piece
 * marks, so each entry stays on one line. Each save's output is read back by ApplyLanguage to show
 * that every text is restored, and that a folder which cannot be made raises an Exception.
 */
#include "Support/gui/ComponentTexts.h"

#include "Support/core/LanguageTestFixture.h"
#include "Support/gui/Supportlanguage.h"
#include "TestForm.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QFile>

namespace {

// Fills a fresh TStringList through GetComponentTexts and returns it as a QStringList, so each
// test can compare a whole dump at once.
QStringList Dump(TComponent* component)
{
    TStringList lines;
    GetComponentTexts(component, lines);
    return lines.ToStringList();
}

TEST(ComponentTexts, DumpsEveryTextOfTheWindowInItsComponentOrder)
{
    TestForm form;
    // The CRLF caption "Prima\r\nSeconda" is expected as "Prima§Seconda§": every line, the last
    // one too, ends with a piece mark.
    form.LblTitle->SetCaption(QStringLiteral("Prima\r\nSeconda"));
    form.CmbFormat->SetText(QStringLiteral("Scelto"));
    // A separator caption of "-" is still dumped as it is, and the cleared column caption still
    // gives the line "LvTracks.Col_1.Caption=" with nothing after it.
    form.MnuOpen->SetCaption(QStringLiteral("-"));
    form.LvTracks->Columns().Items(1).SetCaption(QString());
    // The expected order is the form's own caption and hint (the form name written twice), then
    // each component in creation order, not sorted.
    const QStringList expected{
        "FormTest.FormTest.Caption=Prova",
        "FormTest.FormTest.Hint=Finestra di prova",
        "FormTest.ItemSpeed.Caption=Velocità",
        "FormTest.ItemSpeed.Hint=Suggerimento",
        "FormTest.LblTitle.Caption=Prima§Seconda§",
        "FormTest.BtnOk.Caption=Conferma",
        "FormTest.BtnOk.Hint=Conferma le scelte",
        "FormTest.BtnSpeed.Caption=Veloce",
        "FormTest.GrpOptions.Caption=Opzioni",
        "FormTest.GrpFlat.Caption=Gruppo",
        "FormTest.PnlTop.Caption=Pannello",
        "FormTest.ChkRepeat.Caption=Ripeti",
        "FormTest.ChkFlat.Caption=Casella",
        "FormTest.BtnRx.Caption=Rx",
        "FormTest.BtnFlat.Caption=Piatto",
        "FormTest.BtnFlatSpeed.Caption=Piatto veloce",
        "FormTest.PnlFlat.Caption=Pannello piatto",
        "FormTest.BarTitle.Caption=Barra",
        "FormTest.BtnPlay.Caption=Suona",
        "FormTest.MnuOpen.Caption=-",
        "FormTest.MnuOpen.Hint=Apre un file",
        "FormTest.PnlCredits.Lines=Riga uno§Riga due§",
        "FormTest.HintHelp.Lines=Aiuto§",
        "FormTest.CmbFormat.Text=Scelto",
        "FormTest.CmbFormat.Items=Primo§Secondo§",
        "FormTest.CmbFlat.Items=",
        "FormTest.EditName.Caption=Nome",
        "FormTest.EditDate.Caption=Data",
        "FormTest.LvTracks.Col_0.Caption=N.",
        "FormTest.LvTracks.Col_1.Caption=",
        "FormTest.LvTracks.Col_2.Caption=Durata",
        "FormTest.LvSub.Col_0.Caption=Brano",
        "FormTest.BarPosition.Hint=Posizione",
    };
    EXPECT_EQ(Dump(&form), expected);
}

TEST(ComponentTexts, AWindowWithoutComponents)
{
    TForm form(nullptr);
    form.SetName(QStringLiteral("FormEmpty"));
    // A form with neither caption nor hint gives no lines, and each property shows up only once it
    // is set.
    EXPECT_EQ(Dump(&form), QStringList());
    form.SetCaption(QStringLiteral("Vuota"));
    EXPECT_EQ(Dump(&form), QStringList{"FormEmpty.FormEmpty.Caption=Vuota"});
    form.SetHint(QStringLiteral("Suggerimento"));
    EXPECT_EQ(Dump(&form), (QStringList{"FormEmpty.FormEmpty.Caption=Vuota", "FormEmpty.FormEmpty.Hint=Suggerimento"}));
}

TEST(ComponentTexts, LinesWithoutEntriesDumpOnlyTheirHint)
{
    TForm form(nullptr);
    form.SetName(QStringLiteral("F"));
    auto* box = new THintBox(&form);
    box->SetName(QStringLiteral("Box"));
    // The box's Lines give no entry while empty, and only its hint appears once set.
    EXPECT_EQ(Dump(&form), QStringList());
    box->SetHint(QStringLiteral("h"));
    EXPECT_EQ(Dump(&form), QStringList{"F.Box.Hint=h"});
}

// A caption's lines may end with LF alone: each becomes a piece, so no line break reaches
// the file.
TEST(ComponentTexts, EveryLineBreakOfALabelEndsAPiece)
{
    TForm form(nullptr);
    form.SetName(QStringLiteral("F"));
    auto* label = new TLabel(&form);
    label->SetName(QStringLiteral("Lbl"));
    // CRLF, LF alone and CR alone all end a piece the same way; the trailing "\n" in "ab\ncd\n"
    // gives no extra empty piece.
    for (const char* caption : {"ab\r\ncd", "ab\ncd", "ab\rcd", "ab\ncd\n"}) {
        label->SetCaption(QString::fromUtf8(caption));
        EXPECT_EQ(Dump(&form), QStringList{"F.Lbl.Caption=ab§cd§"}) << caption;
    }
}

class SaveComponentTextsTest : public LanguageTest {};

// Two windows of one name at once would be FormTest and FormTest_1: one after the other.
TEST_F(SaveComponentTextsTest, ADumpReadBackRestoresEveryText)
{
    // The doubled mark in LblTitle makes an empty middle line, and the spaces around the marks in
    // PnlCredits survive ("a ", " b ").
    WriteLanguage(QStringLiteral("English.lng"),
                  QByteArray("FormTest.FormTest.Caption=Test window\r\n"
                             "FormTest.LblTitle.Caption=One\xc2\xa7\xc2\xa7Three\xc2\xa7\r\n"
                             "FormTest.BtnOk.Hint=Confirm the choices\r\n"
                             "FormTest.PnlCredits.Lines=a \xc2\xa7 b \xc2\xa7\r\n"
                             "FormTest.CmbFormat.Items=x \xc2\xa7y\r\n"
                             "FormTest.MnuOpen.Caption=&Open\r\n"
                             "FormTest.LvTracks.Col_1.Caption=Title\r\n"));
    QStringList dumped;
    {
        TestForm translated;
        ApplyLanguage(&translated, QStringLiteral("English"));
        // A value holding "=" and accented letters checks that reading the file takes everything
        // after the first "=".
        translated.EditName->SetCaption(QStringLiteral("Città = è"));
        SaveComponentTexts(&translated, PathJoin(GetLanguagesFolder(), QStringLiteral("Dump.lng")));
        dumped = Dump(&translated);
    }
    TestForm fresh;
    ApplyLanguage(&fresh, QStringLiteral("Dump"));
    EXPECT_EQ(Dump(&fresh), dumped);
    // On reading back, pieces are joined with CRLF and the final mark adds no trailing break.
    EXPECT_EQ(fresh.LblTitle->text(), QStringLiteral("One\r\n\r\nThree"));
    EXPECT_EQ(fresh.PnlCredits->Lines().ToStringList(), (QStringList{"a ", " b "}));
    EXPECT_EQ(fresh.EditName->text(), QStringLiteral("Città = è"));
    // No message box means that reading the dumped file raised no error.
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(SaveComponentTextsTest, WritesCrLfLinesIntoANewFolder)
{
    TForm form(nullptr);
    form.SetName(QStringLiteral("FormAnte"));
    form.SetCaption(QStringLiteral("Anteprima"));
    form.SetHint(QStringLiteral("Città"));
    // The "user/Temp" folders do not exist yet, so the save has to create them.
    const QString path = temp.File("user/Temp/ante.txt");
    SaveComponentTexts(&form, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line, the last included, ends with CRLF.
    EXPECT_EQ(file.readAll(), QByteArray("FormAnte.FormAnte.Caption=Anteprima\r\nFormAnte.FormAnte.Hint=Citt\xc3\xa0\r\n"));
}

TEST_F(SaveComponentTextsTest, AFolderThatCannotBeMadeRaises)
{
    TForm form(nullptr);
    form.SetName(QStringLiteral("F"));
    temp.Write("blocker", "a file where a folder is expected");
    // A plain file stands where the folder should be made, so the save raises instead of writing
    // nothing quietly.
    EXPECT_THROW(SaveComponentTexts(&form, temp.File("blocker/ante.txt")), Exception);
}

} // namespace
