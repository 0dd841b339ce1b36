/*
 * Tests the colour scheme editor by opening it from the main window's menu as a user would and
 * acting on it while it is shown. Each test may first write scheme files into the user folder,
 * then drive the editor through RunEditor and check three things: the main window's working
 * colours, the miniature controls, and the red, green and blue edits. Fake random numbers, colour
 * dialogs and message boxes stand in for the user's choices. Naming and saving a scheme goes
 * through a second dialog opened over the editor.
 */
#include "PlayerTest.h"

#include "player/ColorScheme.h"
#include "player/Colori.h"
#include "player/NomeCombinazione.h"

#include "Support/core/ProgramRandom.h"
#include "Support/core/Supportlanguage.h"
#include "support/FakeDialogs.h"
#include "support/ModalProbe.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <deque>

// Texts shown as text when a check fails.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Gives the numbers it is told, then zeros; records the bounds it was asked for.
class SequenceRandom : public IRandomNumbers {
public:
    // Hands out the queued values in order and then zeros, so a test only has to queue the draws
    // it cares about.
    int Next(int n) override
    {
        // The bound is recorded before the empty check, so draws made after the queue runs out are
        // still counted.
        bounds.push_back(n);
        if (values.empty())
            return 0;
        const int value = values.front();
        values.pop_front();
        return value;
    }
    // Draws still to hand out, front first.
    std::deque<int> values;
    // Every bound asked for, in call order; tests compare it whole to see which kind of scheme was
    // drawn.
    std::vector<int> bounds;
};
using ScopedSequenceRandom = ScopedFake<SequenceRandom, IRandomNumbers, &InstallRandomNumbers>;

// Every entry differs from the others and from the same entry in kSea, so a control tied to the
// wrong entry fails, and so does a scheme switch that misses an entry.
const TSchemeColors kCurrent = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203,
                                0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x111213};
const TSchemeColors kSea = {0x804000, 0x402000, 0xC06000, 0xFF8000, 0x201000, 0x906030,
                            0x301000, 0x600000, 0xFFFFFF, 0xFFFF00, 0xA07050};

// What the miniature shows of each scheme entry: one control's colour per entry, and a second
// one where the entry colours several.
struct MiniaturePart {
    // Printed beside a failed check to name the control.
    const char* what;
    // The scheme entry the control should show.
    int index;
    // Reads the shown colour back from the editor.
    std::function<TColor(const TFormColori&)> colour;
};

const std::vector<MiniaturePart>& MiniatureParts()
{
    // Built once on first use and shared by every test. Several entries, such as 0, 2, 4 and 8,
    // are checked on more than one control.
    static const std::vector<MiniaturePart> parts = {
        {"Pannello", 0, [](const TFormColori& e) { return e.Pannello->Color(); }},
        {"PannelloPulsanti", 0, [](const TFormColori& e) { return e.PannelloPulsanti->Color(); }},
        {"PannelloScorrimento", 0, [](const TFormColori& e) { return e.PannelloScorrimento->Color(); }},
        {"PannelloFlat shadow", 1, [](const TFormColori& e) { return e.PannelloFlat->ColorShadow(); }},
        {"PannelloInfo highlight", 1, [](const TFormColori& e) { return e.PannelloInfo->ColorHighLight(); }},
        {"ButtonPlay", 2, [](const TFormColori& e) { return e.ButtonPlay->Color(); }},
        {"ButtonSplash", 2, [](const TFormColori& e) { return e.ButtonSplash->Color(); }},
        {"ButtonStop focused", 3, [](const TFormColori& e) { return e.ButtonStop->ColorFocused(); }},
        {"ButtonNext border", 4, [](const TFormColori& e) { return e.ButtonNext->ColorBorder(); }},
        {"ButtonPrev shadow", 4, [](const TFormColori& e) { return e.ButtonPrev->ColorShadow(); }},
        {"PosizioneFinto", 5, [](const TFormColori& e) { return e.PosizioneFinto->Color(); }},
        {"ThumbFinto", 6, [](const TFormColori& e) { return e.ThumbFinto->Color(); }},
        {"Titlebar", 7, [](const TFormColori& e) { return e.Titlebar->Color(); }},
        {"Tempo", 8, [](const TFormColori& e) { return e.Tempo->FontColor(); }},
        {"LabelRiproduzione", 8, [](const TFormColori& e) { return e.LabelRiproduzione->FontColor(); }},
        {"Titlebar font", 9, [](const TFormColori& e) { return e.Titlebar->FontColor(); }},
        {"PannelloInfo", 10, [](const TFormColori& e) { return e.PannelloInfo->Color(); }},
    };
    // Returned by reference, which stays valid because the vector is static.
    return parts;
}

// As a scheme file holds them.
TSchemeColors Resolved(TSchemeColors colours)
{
    // Each entry goes through ColorToRGB, so a comparison with what was read from a file sees the
    // same form the file stores.
    for (TColor& colour : colours)
        colour = ColorToRGB(colour);
    return colours;
}

QString Channels(TColor rgb)
{
    // Red is the low byte, green the next and blue the third. For example 0x070809 gives "9 8 7",
    // the order in which the edits show it.
    return QStringLiteral("%1 %2 %3").arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
}

QString EditChannels(const TFormColori& editor)
{
    // Joins the three captions with single spaces in red, green, blue order, so the result
    // compares directly with Channels.
    return editor.EditRed->Caption() + u' ' + editor.EditGreen->Caption() + u' ' + editor.EditBlue->Caption();
}

void TypeInto(TEdit* edit, const QString& text)
{
    // Ctrl+A selects what the edit holds first, so the typed text replaces it instead of being
    // added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

class ColoriTest : public PlayerTest {
protected:
    // Each test starts with the main window shown, because the editor is only reached through that
    // window's menu.
    std::unique_ptr<TFormPollwick> window = ShowWindow();

    // Named schemes are kept as Colors/<name>.clr under the user folder.
    QString SchemeFile(const QString& name) const { return UserFolder() + "Colors/" + name + ".clr"; }
    QStringList SchemeFolder() const
    {
        // Hidden files are listed too, so a name like ".hidden" that slipped through would still
        // be caught.
        return QDir(UserFolder() + "Colors").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Opens the editor from the main window's menu as the user does, lets the user act on it,
    // and cancels it if it is still open. The look of the editor as it showed.
    ModalLook RunEditor(const std::function<void(TFormColori&)>& user)
    {
        // Room around the main window for the larger editor centred on it.
        CentreOnScreen(*window);
        // Filled while the editor is shown; the tests use its title and frames to check placement.
        ModalLook look;
        // Registered before the menu is triggered, because the user's actions have to run while
        // the editor is open.
        LookAtNextModal(look, [&](QWidget& shown) {
            auto* editor = dynamic_cast<TFormColori*>(&shown);
            // Returns from the callback only; the editor is then left as it stands.
            ASSERT_NE(editor, nullptr);
            user(*editor);
            // A test that already confirmed or cancelled leaves nothing to close. Otherwise
            // Annulla ends the editor, so the trigger below can return.
            if (editor->isVisible())
                QTest::mouseClick(editor->ButtonAnnulla, Qt::LeftButton);
        });
        // A disabled menu entry would open nothing, and look.shown below would then fail too.
        EXPECT_TRUE(window->PopupCambiaColori->isEnabled());
        window->PopupCambiaColori->trigger();
        EXPECT_TRUE(look.shown);
        return look;
    }

    // The naming dialog that the save button opens over the editor.
    static TFormNomeCombinazione* OpenNaming(TFormColori& editor)
    {
        // After the click returns, the naming dialog is expected to be open and visible.
        QTest::mouseClick(editor.ButtonSalva, Qt::LeftButton);
        // The dialog has the editor as its parent, yet it is a window of its own and so is listed
        // among the top-level widgets.
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (auto* naming = dynamic_cast<TFormNomeCombinazione*>(shown); naming && naming->isVisible())
                return naming;
        }
        // A null result makes the callers' ASSERT_NE stop their callbacks.
        ADD_FAILURE() << "no naming dialog showed";
        return nullptr;
    }

    static void SaveAs(TFormColori& editor, const QString& name)
    {
        // Opens the dialog, types the name and confirms. It expects the dialog to close, which
        // only happens when the name is accepted.
        TFormNomeCombinazione* naming = OpenNaming(editor);
        ASSERT_NE(naming, nullptr);
        QTest::keyClicks(naming->EditNomeCombinazione, name);
        QTest::mouseClick(naming->ButtonConferma, Qt::LeftButton);
        EXPECT_FALSE(naming->isVisible());
    }

    static void ExpectMiniatureShows(const TFormColori& editor, const TSchemeColors& colours)
    {
        // Each control is compared with the entry it should show, and a mismatch is labelled with
        // the part's name.
        for (const MiniaturePart& part : MiniatureParts())
            EXPECT_EQ(part.colour(editor), colours[part.index]) << part.what;
    }
};

TEST_F(ColoriTest, TheEditorOpensCentredOnTheMainWindowWithItsControlsShowing)
{
    // The Colors folder may not exist yet, and the scheme file is written inside it.
    QDir().mkpath(UserFolder() + "Colors");
    WriteSchemeFile(SchemeFile("Sea"), kSea, TSchemeLineOrder::Named);
    const ModalLook look = RunEditor([&](TFormColori& editor) {
        // The current scheme first, then one entry for each scheme file found, here only Sea.
        EXPECT_EQ(editor.ListaCombinazioni->count(), 2);
        EXPECT_EQ(editor.ListaCombinazioni->itemText(0), "<<Attuale>>");
        EXPECT_EQ(editor.ListaCombinazioni->itemText(1), "Sea");
        EXPECT_EQ(editor.ListaCombinazioni->currentIndex(), 0);
        // One component for each scheme entry.
        EXPECT_EQ(editor.ListaComponenti->count(), SchemeColorCount);
        EXPECT_EQ(editor.ListaComponenti->itemText(7), "Title bar") << "in the program's language";
        EXPECT_EQ(editor.ListaComponenti->currentIndex(), 0);
        // Hidden: the current scheme is named through the list's first item instead.
        EXPECT_FALSE(editor.LabelCombinazioneAttuale->isVisible());
        for (QWidget* control : std::initializer_list<QWidget*>{
                 editor.PannelloAnteprima, editor.Titlebar, editor.PannelloInfo, editor.Tempo, editor.ThumbFinto,
                 editor.ButtonPlay, editor.ButtonSplash, editor.ListaCombinazioni, editor.BtnAutoColor,
                 editor.RxSpeedButton1, editor.ListaComponenti, editor.LabelRosso, editor.EditRed, editor.EditGreen,
                 editor.EditBlue, editor.ButtonSceltaColore, editor.ButtonConferma, editor.ButtonAnnulla,
                 editor.ButtonSalva})
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_EQ(editor.ButtonConferma->Caption(), "Confirm");
        // The editor copies the splash button's caption from the main window.
        EXPECT_EQ(editor.ButtonSplash->Caption(), window->ButtonSplash->Caption()) << "the program's letter";
        // Full random is the kind ticked by default; guided starts unticked.
        EXPECT_TRUE(editor.PopFullRandom->isChecked());
        EXPECT_FALSE(editor.PopGuidedRandom->isChecked());
    });
    EXPECT_EQ(look.title, "Colours");
    // The editor is larger than the main window. CentreOnScreen in RunEditor leaves room for it to
    // be centred on the window and still fit the screen.
    EXPECT_TRUE(CentredOnParentInsideScreen(look));
}

TEST_F(ColoriTest, TheCurrentSchemeComesFirstWhateverTheLanguage)
{
    // Kept so the language can be set back once the editor has closed.
    const QString language = CurrentLanguage();
    // The language file also translates LabelCombinazioneAttuale, yet the first scheme item must
    // keep its fixed text while the components take the translation.
    temp.Write("Pollwick/Langs/Deutsch.lng",
               "FormColori.LabelCombinazioneAttuale.Caption=<<Aktuell>>\r\nFormColori.ListaComponenti.Items="
               "Flächen§Rand§Knöpfe§Knöpfe hell§Knopfrand§Leiste§Schieber§Titel§Schrift§Titelschrift§Textfeld\r\n");
    SetCurrentLanguage("Deutsch");
    RunEditor([&](TFormColori& editor) {
        EXPECT_EQ(editor.ListaCombinazioni->itemText(0), "<<Attuale>>");
        EXPECT_EQ(editor.ListaComponenti->itemText(0), "Flächen");
        // Translating replaces the list's items, and the first component must stay selected
        // afterwards.
        EXPECT_EQ(editor.ListaComponenti->currentIndex(), 0) << "the translated list keeps the selection";
    });
    SetCurrentLanguage(language);
}

TEST_F(ColoriTest, ChoosingASchemeLoadsTheWorkingColoursTheMiniatureAndTheEdits)
{
    // A current scheme on disk, so the editor opens with kCurrent instead of whatever colours were
    // there before.
    WriteSchemeFile(window->CurrentColorFile(), kCurrent, TSchemeLineOrder::Current);
    QDir().mkpath(UserFolder() + "Colors");
    WriteSchemeFile(SchemeFile("Sea"), kSea, TSchemeLineOrder::Named);
    RunEditor([&](TFormColori& editor) {
        // The working colours come from the current scheme file as soon as the editor opens.
        EXPECT_EQ(window->Colours, kCurrent);
        ExpectMiniatureShows(editor, kCurrent);
        EXPECT_EQ(EditChannels(editor), Channels(kCurrent[0]));

        // Moving down to Sea loads it into the main window's working colours at once, without any
        // confirmation.
        QTest::keyClick(editor.ListaCombinazioni, Qt::Key_Down);
        ASSERT_EQ(editor.ListaCombinazioni->currentText(), "Sea");
        EXPECT_EQ(window->Colours, kSea);
        ExpectMiniatureShows(editor, kSea);
        // The edits follow the newly loaded colour of the selected entry, entry 0 here.
        EXPECT_EQ(EditChannels(editor), Channels(kSea[0]));

        // Going back up reloads the current scheme, which drops the Sea colours.
        QTest::keyClick(editor.ListaCombinazioni, Qt::Key_Up);
        EXPECT_EQ(window->Colours, kCurrent);
        ExpectMiniatureShows(editor, kCurrent);
    });
}

TEST_F(ColoriTest, AClickOnTheMiniatureSelectsWhatWasClicked)
{
    WriteSchemeFile(window->CurrentColorFile(), kCurrent, TSchemeLineOrder::Current);
    RunEditor([&](TFormColori& editor) {
        // Each miniature control paired with the entry a click on it selects. This is not always
        // the entry its colour shows: Tempo shows entry 8 but selects 10.
        const std::vector<std::pair<QWidget*, int>> clicks = {
            {editor.Pannello, 0},       {editor.PannelloScorrimento, 0}, {editor.PannelloPulsanti, 0},
            {editor.ButtonPlay, 2},     {editor.ButtonPrev, 2},          {editor.ButtonNext, 2},
            {editor.ButtonPause, 2},    {editor.ButtonStop, 2},          {editor.ButtonSplash, 2},
            {editor.PosizioneFinto, 5}, {editor.ThumbFinto, 6},          {editor.Titlebar, 7},
            {editor.PannelloInfo, 10},  {editor.Tempo, 10},              {editor.LabelRiproduzione, 10},
        };
        for (const auto& [control, index] : clicks) {
            // From somewhere else each time.
            editor.ListaComponenti->setCurrentIndex(index == 9 ? 8 : 9);
            QTest::mouseClick(control, Qt::LeftButton);
            EXPECT_EQ(editor.ListaComponenti->currentIndex(), index) << control->objectName().toStdString();
            EXPECT_EQ(EditChannels(editor), Channels(kCurrent[index])) << control->objectName().toStdString();
        }
        // Only the selection moves; clicking writes no colour.
        EXPECT_EQ(window->Colours, kCurrent) << "selecting changes no colour";
    });
}

TEST_F(ColoriTest, TheEditsChangeTheSelectedColourOneChannelAtATimeWithin0To255)
{
    WriteSchemeFile(window->CurrentColorFile(), kCurrent, TSchemeLineOrder::Current);
    RunEditor([&](TFormColori& editor) {
        // Selects entry 7, kCurrent[7] = 0x070809, which the edits show as red 9, green 8, blue 7.
        QTest::mouseClick(editor.Titlebar, Qt::LeftButton);
        ASSERT_EQ(EditChannels(editor), "9 8 7");

        TypeInto(editor.EditGreen, "200");
        // Green 200 goes into the middle byte: 9 + 200*256 + 7*65536, with red and blue kept.
        EXPECT_EQ(window->Colours[7], 9 + 200 * 256 + 7 * 65536);
        // The miniature follows each change.
        EXPECT_EQ(editor.Titlebar->Color(), window->Colours[7]);

        TypeInto(editor.EditRed, "300");
        // 300 is held at 255 in the edit and in the colour, and the extra does not spill into the
        // green byte.
        EXPECT_EQ(editor.EditRed->Caption(), "255");
        EXPECT_EQ(window->Colours[7], 255 + 200 * 256 + 7 * 65536) << "held, not carried into green";

        TypeInto(editor.EditBlue, "-5");
        // The minus sign is refused, which leaves 5 and gives blue 5.
        EXPECT_EQ(editor.EditBlue->Caption(), "5") << "no sign can be typed";
        EXPECT_EQ(window->Colours[7], 255 + 200 * 256 + 5 * 65536);

        editor.EditBlue->clear();
        // An empty edit leaves the last colour as it was, and the check on the next line shows it
        // raises no message either.
        EXPECT_EQ(window->Colours[7], 255 + 200 * 256 + 5 * 65536) << "an emptied edit changes nothing";
        EXPECT_TRUE(boxes->boxes.isEmpty());

        // Entry 0 still holds kCurrent[0], so the edits reach only the selected entry.
        EXPECT_EQ(window->Colours[0], kCurrent[0]) << "only the selected entry changes";
    });
}

TEST_F(ColoriTest, ThePaletteSetsTheSelectedColour)
{
    WriteSchemeFile(window->CurrentColorFile(), kCurrent, TSchemeLineOrder::Current);
    ScopedFakeDialogs dialogs;
    // The fake dialog returns 0x00FF80 on the first pick, and the second pick is cancelled.
    dialogs->colors.push_back(TColor(0x00FF80));
    dialogs->colors.push_back(std::nullopt);
    RunEditor([&](TFormColori& editor) {
        // Selects entry 6, the one the thumb shows.
        QTest::mouseClick(editor.ThumbFinto, Qt::LeftButton);
        QTest::mouseClick(editor.ButtonSceltaColore, Qt::LeftButton);
        EXPECT_EQ(window->Colours[6], 0x00FF80);
        EXPECT_EQ(editor.ThumbFinto->Color(), 0x00FF80);
        // 0x00FF80 splits into red 0x80 = 128, green 0xFF = 255 and blue 0.
        EXPECT_EQ(EditChannels(editor), "128 255 0");
        QTest::mouseClick(editor.ButtonSceltaColore, Qt::LeftButton);
        EXPECT_EQ(window->Colours[6], 0x00FF80) << "a cancelled palette changes nothing";
    });
    // Each time the palette opens on the selected entry's colour as it then stands: first the
    // loaded kCurrent[6], then the colour just picked.
    EXPECT_EQ(dialogs->colorsOpenedOn, (std::vector<TColor>{kCurrent[6], 0x00FF80}));
}

TEST_F(ColoriTest, TheRandomButtonMakesTheTickedKindOfScheme)
{
    ScopedSequenceRandom random;
    RunEditor([&](TFormColori& editor) {
        QTest::mouseClick(editor.Titlebar, Qt::LeftButton);
        // Full random draws each entry's colour straight from the queue, in entry order.
        random->values = {0x0000FF, 0x00FF00, 0xFF0000, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::mouseClick(editor.BtnAutoColor, Qt::LeftButton);
        const TSchemeColors full = {0x0000FF, 0x00FF00, 0xFF0000, 1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(window->Colours, full);
        // One draw for each entry, each with the same bound.
        EXPECT_EQ(random->bounds, std::vector<int>(SchemeColorCount, 16777215));
        ExpectMiniatureShows(editor, full);
        // Entry 7 was selected before the draw, so the edits show full[7], which is 7.
        EXPECT_EQ(EditChannels(editor), Channels(full[7])) << "the edits show the new colour";

        editor.PopGuidedRandom->trigger();
        EXPECT_TRUE(editor.PopGuidedRandom->isChecked());
        EXPECT_FALSE(editor.PopFullRandom->isChecked());
        // The same draws are given to GuidedRandomSchemeColors and to the button. Equal results
        // show the button used the guided generator, whatever rules that generator follows.
        const std::deque<int> draws = {0x406080, 5, 7, 3, 0, 1};
        SequenceRandom expected;
        expected.values = draws;
        const TSchemeColors guided = GuidedRandomSchemeColors(expected);
        random->values = draws;
        QTest::mouseClick(editor.BtnAutoColor, Qt::LeftButton);
        EXPECT_EQ(window->Colours, guided);
        ExpectMiniatureShows(editor, guided);

        // Triggering the ticked guided entry unticks it and does not tick full random, which
        // leaves neither ticked.
        editor.PopGuidedRandom->trigger();
        EXPECT_FALSE(editor.PopGuidedRandom->isChecked());
        EXPECT_FALSE(editor.PopFullRandom->isChecked());
        random->bounds.clear();
        QTest::mouseClick(editor.BtnAutoColor, Qt::LeftButton);
        EXPECT_EQ(random->bounds, std::vector<int>(SchemeColorCount, 16777215)) << "neither ticked: fully random";
    });
}

TEST_F(ColoriTest, ConfirmingWritesTheCurrentSchemeAndColoursTheMainWindow)
{
    // Entries 0 and 7 differ from Sea so that their effect on the main window can be seen: the
    // main panel shows entry 0 and the title bar shows entry 7.
    TSchemeColors chosen = kSea;
    chosen[0] = 0x0000FF;
    chosen[7] = 0xFF0000;
    RunEditor([&](TFormColori& editor) {
        // The colours are set straight through the editor, because typing them is covered
        // elsewhere.
        for (int index = 0; index < SchemeColorCount; ++index)
            editor.SetSchemeColor(index, chosen[index]);
        QTest::mouseClick(editor.ButtonConferma, Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    // Confirming writes the current scheme file and keeps the colours as the working set.
    EXPECT_EQ(ReadSchemeFile(window->CurrentColorFile()), chosen);
    EXPECT_EQ(window->Colours, chosen);
    EXPECT_EQ(window->PannelloPrincipale->Color(), 0x0000FF);
    EXPECT_EQ(window->BarraTitolo->TitlebarColor(), 0xFF0000);
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // Opening the editor again starts from the confirmed scheme.
    RunEditor([&](TFormColori& editor) { ExpectMiniatureShows(editor, chosen); });
    EXPECT_EQ(window->Colours, chosen);
}

TEST_F(ColoriTest, AFailedConfirmationSaysSoAndKeepsTheEditorOpen)
{
    // A folder where the scheme file should be: it cannot be replaced.
    QDir().mkpath(window->CurrentColorFile());
    // The editor fails to write because a folder stands in the file's place.
    RunEditor([&](TFormColori& editor) {
        editor.SetSchemeColor(0, 0x0000FF);
        // Messages from earlier steps are dropped, so only the one raised by confirming is
        // counted.
        boxes->boxes.clear();
        QTest::mouseClick(editor.ButtonConferma, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        ASSERT_EQ(boxes->boxes.size(), 1);
        // The message names the file that could not be written.
        EXPECT_TRUE(boxes->boxes[0].text.contains("CurrentColor.clr")) << boxes->boxes[0].text.toStdString();
    });
}

TEST_F(ColoriTest, CancellingInAnyWayWritesNothingAndPutsTheColoursBack)
{
    QDir().mkpath(UserFolder() + "Colors");
    WriteSchemeFile(SchemeFile("Sea"), kSea, TSchemeLineOrder::Named);
    const std::vector<std::pair<const char*, std::function<void(TFormColori&)>>> cancels = {
        {"Annulla", [](TFormColori& editor) { QTest::mouseClick(editor.ButtonAnnulla, Qt::LeftButton); }},
        {"the window's frame", [](TFormColori& editor) { editor.close(); }},
        {"Escape", [](TFormColori& editor) { QTest::keyClick(&editor, Qt::Key_Escape); }},
    };
    // Taken before any run, so each cancel way is compared with the same starting state.
    const TSchemeColors before = window->Colours;
    const TColor face = window->PannelloPrincipale->Color();
    for (const auto& [how, cancel] : cancels) {
        // The init capture gives the lambda its own copy of the cancel function, because the
        // callback is built from the structured binding.
        RunEditor([&, cancel = cancel](TFormColori& editor) {
            // Both a scheme switch and a typed channel change the working colours before the
            // cancel.
            QTest::keyClick(editor.ListaCombinazioni, Qt::Key_Down);
            TypeInto(editor.EditRed, "1");
            // If nothing changed, putting the colours back would prove nothing. On failure only
            // the callback stops, and RunEditor then clicks Annulla.
            ASSERT_NE(window->Colours, before);
            cancel(editor);
            EXPECT_FALSE(editor.isVisible());
        });
        EXPECT_EQ(window->Colours, before) << how;
        // No test wrote a current scheme file here, so any file found must have come from a
        // cancelled editor.
        EXPECT_FALSE(QFile::exists(window->CurrentColorFile())) << how;
        EXPECT_EQ(window->PannelloPrincipale->Color(), face) << how;
    }
}

TEST_F(ColoriTest, TheNamingDialogOpensOverTheEditorAndSavingANameAgainReplacesIt)
{
    RunEditor([&](TFormColori& editor) {
        // The colour entry 0 should hold in the saved file.
        editor.SetSchemeColor(0, 0x111111);
        TFormNomeCombinazione* naming = OpenNaming(editor);
        ASSERT_NE(naming, nullptr);
        EXPECT_EQ(naming->parentWidget(), &editor);
        EXPECT_EQ(naming->windowTitle(), "Enter the scheme's name");
        for (QWidget* control : std::initializer_list<QWidget*>{naming->LabelNomeCombinazione,
                                                               naming->EditNomeCombinazione,
                                                               naming->ButtonConferma, naming->ButtonAnnulla})
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        // Builds the same kind of look RunEditor records, with the editor as parent, so the
        // centring check can be reused for the dialog.
        ModalLook look{.shown = true,
                       .title = naming->windowTitle(),
                       .frame = naming->frameGeometry(),
                       .parentFrame = editor.frameGeometry(),
                       .screenArea = naming->screen()->availableGeometry()};
        EXPECT_TRUE(CentredOnParentInsideScreen(look));
        // Through the window system, which drops input to windows that a modal one blocks.
        ASSERT_NE(naming->windowHandle(), nullptr);
        // Each character is sent as its own key through the dialog's window handle.
        for (const char key : std::string("Mine"))
            QTest::keyClick(naming->windowHandle(), key);
        EXPECT_EQ(naming->EditNomeCombinazione->text(), "Mine") << "the dialog takes input over the modal editor";
        QTest::mouseClick(naming->ButtonConferma, Qt::LeftButton);
        EXPECT_FALSE(naming->isVisible());
        // The named file holds the working colours in the form a scheme file uses.
        EXPECT_EQ(ReadSchemeFile(SchemeFile("Mine")), Resolved(window->Colours));

        editor.SetSchemeColor(0, 0x222222);
        // Saving under an existing name must replace that file, not be refused or kept beside it.
        SaveAs(editor, "Mine");
        const auto saved = ReadSchemeFile(SchemeFile("Mine"));
        ASSERT_TRUE(saved);
        EXPECT_EQ((*saved)[0], 0x222222);
        // No temporary or backup file is left in the folder after replacing.
        EXPECT_EQ(SchemeFolder(), QStringList{"Mine.clr"}) << "replaced whole, nothing left beside it";
    });
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(ColoriTest, ANameThatWouldHideTheFileOrLeaveTheFolderIsRefusedAndTheDialogStays)
{
    RunEditor([&](TFormColori& editor) {
        // Empty, spaces only, leading dot, parent folder, forward slash, backslash and a double
        // dot inside the name. Each one must be refused.
        for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(".hidden"),
                                    QStringLiteral("../Escaped"), QStringLiteral("sub/name"),
                                    QStringLiteral("back\\slash"), QStringLiteral("a..b")}) {
            // Cleared for each name, so the single box counted below belongs to that name.
            boxes->boxes.clear();
            TFormNomeCombinazione* naming = OpenNaming(editor);
            ASSERT_NE(naming, nullptr);
            QTest::keyClicks(naming->EditNomeCombinazione, name);
            QTest::mouseClick(naming->ButtonConferma, Qt::LeftButton);
            EXPECT_TRUE(naming->isVisible()) << name.toStdString();
            ASSERT_EQ(boxes->boxes.size(), 1) << name.toStdString();
            EXPECT_TRUE(boxes->boxes[0].text.startsWith("Invalid scheme name")) << boxes->boxes[0].text.toStdString();
            // Cancels the refused dialog, so the next name starts from a fresh one.
            QTest::mouseClick(naming->ButtonAnnulla, Qt::LeftButton);
            EXPECT_FALSE(naming->isVisible());
        }
    });
    // No refused name left any file in the Colors folder, hidden files included.
    EXPECT_TRUE(SchemeFolder().isEmpty());
    // Nothing reached the user folder above Colors.
    EXPECT_FALSE(QFile::exists(UserFolder() + "Escaped.clr"));
}

} // namespace
