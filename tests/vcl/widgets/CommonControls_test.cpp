/*
 * Tests for a group of wrapped controls, each built on the shared fixture form: tree-view loading
 * and selection events, an up-down stepper tied to an edit, Enter and Escape on plain and picture
 * buttons, a combo edit's colour and button, and the colour and browse dialogs. The dialog tests
 * create a ScopedFakeDialogs first. Execute and ButtonClick then take the queued answers in order,
 * where std::nullopt stands for a cancel, and no real window opens.
 */
#include "support/FakeDialogs.h"
#include "support/KeyboardFocus.h"
#include "support/TestSandbox.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/ToolEdit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Owner form with no parent. Each test's controls are created with it as owner, so they are freed
// together with the fixture.
class CommonControlsTest : public ::testing::Test {
protected:
    TForm form{nullptr};
};

TEST_F(CommonControlsTest, TreeLoadsOneNodePerLineAndReportsEverySelectionChange)
{
    TempFolder temp;
    // Three lines, the second starting with a tab. Node 1 must keep that tab in its text, so the
    // loader makes one node per line and does not turn indentation into nesting.
    const QString path = temp.Write("tree.ini", "Uno\n\tDue\nTre\n");
    auto* tree = new TTreeView(&form);
    QList<int> changes;
    // The handler reads SelectedIndex while the event runs, so the list records the selection the
    // handler itself would see.
    tree->OnChange = [&](TObject*) { changes << tree->SelectedIndex(); };
    tree->LoadFromFile(path);
    ASSERT_EQ(tree->Count(), 3);
    EXPECT_EQ(tree->NodeText(1), QStringLiteral("\tDue"));
    EXPECT_EQ(tree->SelectedIndex(), -1);
    tree->SelectNode(2);
    tree->SelectNode(0);
    EXPECT_EQ(changes, (QList<int>{2, 0}));
    EXPECT_EQ(tree->selectedItems().size(), 1);
    // There are only 3 nodes, so 7 is out of range. Selecting it clears the selection rather than
    // keeping node 0.
    tree->SelectNode(7);
    EXPECT_EQ(tree->SelectedIndex(), -1);
    tree->SelectNode(0);
    EXPECT_EQ(tree->SelectedIndex(), 0);
    EXPECT_EQ(tree->selectedItems().size(), 1);
}

TEST_F(CommonControlsTest, TreeChangeSeesTheNodeAMouseClickSelected)
{
    TempFolder temp;
    auto* tree = new TTreeView(&form);
    tree->LoadFromFile(temp.Write("tree.ini", "Uno\nDue\nTre\n"));
    tree->resize(200, 200);
    // The form must be shown before visualItemRect can give real on-screen rectangles for the
    // mouse clicks.
    form.show();
    // Node 0 is selected before the handler is attached, so that change is not recorded.
    tree->SelectNode(0);
    QList<int> changes;
    tree->OnChange = [&](TObject*) { changes << tree->SelectedIndex(); };
    // The second click on node 1 selects a node that is already selected, so it raises no event
    // and changes ends as {2, 1}.
    for (int node : {2, 1, 1}) {
        const QPoint centre = tree->visualItemRect(tree->topLevelItem(node)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(tree->SelectedIndex(), node);
    }
    EXPECT_EQ(changes, (QList<int>{2, 1}));
}

TEST_F(CommonControlsTest, UpDownStepsTheEditAndHoldsItAtTheBoundItWouldCross)
{
    auto* edit = new TEdit(&form);
    edit->setGeometry(10, 4, 80, 22);
    auto* arrows = new TUpDown(&form);
    arrows->Min = -2;
    arrows->Max = 3;
    arrows->Increment = 2;
    arrows->SetAssociate(edit);
    // The associated arrows sit right against the edit: x 10 + width 80 = 90, with the same top
    // (4) and height (22).
    EXPECT_EQ(arrows->geometry(), QRect(90, 4, arrows->width(), 22));
    const struct {
        const char* text;
        int direction;
        const char* stepped;
    } cases[] = {{"0", 1, "2"},     {"2", 1, "3"},       {"3", 1, "3"},      {"-1", -1, "-2"},
                 {"-2", -1, "-2"},  {"250", -1, "248"},  {"250", 1, "252"},  {"-9", 1, "-7"},
                 {"-9", -1, "-11"}, {"x", 1, "2"},       {"0.5", 1, "2.5"}};
    // Position is reset each time, and the result follows the edit's text. The bounds -2..3 only
    // stop a step that would cross them: "2"+2 is held at 3 and "-1"-2 at -2. Text already outside
    // the range, such as 250 or -9, moves a full step of 2 either way. "x" steps as if from 0, and
    // "0.5"+2 keeps its fraction as "2.5".
    for (const auto& c : cases) {
        arrows->Position = 0;
        edit->setText(QString::fromUtf8(c.text));
        arrows->Step(c.direction);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.stepped)) << c.text;
    }
}

TEST_F(CommonControlsTest, DefaultAndCancelButtonsAnswerEnterAndEscape)
{
    auto* edit = new TEdit(&form);
    auto* ok = new TButton(&form);
    auto* cancel = new TButton(&form);
    int oks = 0;
    int cancels = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    ok->SetDefault(true);
    cancel->SetCancel(true);
    form.show();
    // The edit must hold keyboard focus for the key clicks to reach the form's default and cancel
    // handling. Without it the counts below mean nothing, hence ASSERT.
    ASSERT_TRUE(FocusForKeys(*edit));
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(oks, 1);
    // Once the cancel role is removed, Escape clicks nothing, and the other button keeps its
    // default role.
    cancel->SetCancel(false);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(CommonControlsTest, PictureButtonsAnswerEnterAndEscapeWhileEnabled)
{
    auto* edit = new TEdit(&form);
    auto* ok = new TPNGButton(&form);
    auto* cancel = new TPNGButton(&form);
    int oks = 0;
    int cancels = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    ok->SetDefault(true);
    cancel->SetCancel(true);
    form.show();
    ASSERT_TRUE(FocusForKeys(*edit));
    // The keypad Enter key also triggers the default picture button, just as Return does.
    QTest::keyClick(edit, Qt::Key_Enter);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    // A disabled default button ignores Return. After re-enabling, dropping the default role also
    // leaves Return without effect.
    ok->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
    ok->setEnabled(true);
    ok->SetDefault(false);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
}

TEST_F(CommonControlsTest, ComboEditKeepsItsColourAndFiresItsButton)
{
    auto* colour = new TComboEdit(&form);
    int clicks = 0;
    colour->OnButtonClick = [&](TObject*) { ++clicks; };
    colour->SetColor(clWindow);
    EXPECT_EQ(colour->Color(), clWindow);
    // SetColor reaches the widget's palette as its Base role, converted through ToQColor.
    EXPECT_EQ(colour->palette().color(QPalette::Base), ToQColor(clWindow));
    colour->ButtonClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CommonControlsTest, ColourDialogKeepsOnlyAConfirmedColour)
{
    ScopedFakeDialogs dialogs;
    // First Execute takes the cancel, second takes RGB(4, 5, 6).
    dialogs->colors = {std::nullopt, RGBColor(4, 5, 6)};
    auto* dialog = new TColorDialog(&form);
    dialog->Color = RGBColor(1, 2, 3);
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->Color, RGBColor(1, 2, 3));
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Color, RGBColor(4, 5, 6));
    // Both runs opened on RGB(1, 2, 3), which shows that the cancelled run left Color unchanged.
    EXPECT_EQ(dialogs->colorsOpenedOn, (std::vector<TColor>{RGBColor(1, 2, 3), RGBColor(1, 2, 3)}));
}

TEST_F(CommonControlsTest, BrowseEditsKeepTheirTextWhenCancelled)
{
    ScopedFakeDialogs dialogs;
    // One queue serves both edits in turn: the folder edit takes the cancel and the file edit
    // takes the path.
    dialogs->answers = {std::nullopt, QStringLiteral("/altro/file")};
    auto* folder = new TDirectoryEdit(&form);
    folder->setText(QStringLiteral("/musica"));
    folder->ButtonClick();
    EXPECT_EQ(folder->text(), QStringLiteral("/musica"));
    auto* file = new TFilenameEdit(&form);
    file->ButtonClick();
    EXPECT_EQ(file->FileName(), QStringLiteral("/altro/file"));
}

TEST_F(CommonControlsTest, PaintBoxMeasuresInItsFont)
{
    auto* box = new TPaintBox(&form);
    // The box has no font of its own here, so its text width equals the owner form's font metrics.
    // An empty string measures 0.
    EXPECT_EQ(box->TextWidth(QStringLiteral("Impostazioni")),
              QFontMetrics(form.font()).horizontalAdvance(QStringLiteral("Impostazioni")));
    EXPECT_EQ(box->TextWidth(QString()), 0);
}

} // namespace
