/*
 * Checks that a colour scheme file in the user folder colours the player's windows, and that a
 * bad, missing or non-regular scheme file leaves the colours as they were. Each test writes or
 * damages CurrentColor.clr and shows the main window through the PlayerTest fixture. It then
 * compares one of three things: window->Colours against an expected array, a text snapshot of
 * every TColor property, or pixels grabbed from painted widgets. Message boxes the player raises
 * are read back from boxes->boxes, so each test clears that list before the step it checks and
 * then counts the entries.
 */
#include "FakePlayer.h"
#include "PlayerTest.h"

#include "player/ColorScheme.h"
#include "player/CommandPanel.h"
#include "player/Colori.h"
#include "player/Opzioni.h"
#include "player/Playlist.h"
#include "player/Recording.h"
#include "player/Video.h"

#include "Support/gui/Supportaspetto.h"

#include "support/ModalProbe.h"
#include "support/NoFileCases.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <vector>

namespace {

// Three distinct colours, so each scheme slot a test samples reads back as a different pixel and a
// wrong slot cannot pass by chance.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

// What the user sees at point of widget, as "#rrggbb".
QString PixelAt(QWidget* widget, QPoint point)
{
    // grab() paints the widget into a pixmap now, so the check sees what drawing produces rather
    // than what a colour property claims.
    return widget->grab().toImage().pixelColor(point).name();
}

QString Rgb(TColor colour)
{
    // Both sides of a pixel comparison go through the same "#rrggbb" form, so a TColor expectation
    // can be compared with PixelAt's text directly.
    return ToQColor(colour).name();
}

// Every colour property of every component the form owns, as text.
QStringList ColourSnapshot(TComponent* form)
{
    // Each entry reads "object.property=value" and entries follow component order and then
    // property order, so two snapshots of an unchanged form compare equal and any changed colour
    // shows up as a differing entry.
    QStringList snapshot;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        const QObject* object = form->Components(i)->Object();
        const QMetaObject* meta = object->metaObject();
        for (int p = 0; p < meta->propertyCount(); ++p)
            if (QByteArray(meta->property(p).typeName()) == "TColor")
                snapshot << QStringLiteral("%1.%2=%3").arg(object->objectName(), meta->property(p).name(),
                                                            meta->property(p).read(object).toString());
    }
    return snapshot;
}

class SchemeWindowTest : public PlayerTest {
protected:
    // The scheme the player loads at start and that ApplyScheme is pointed at in these tests.
    QString SchemeFile() const { return UserFolder() + "CurrentColor.clr"; }

    // The system's scheme with Face red, Title blue and ButtonFace green.
    static TSchemeColors RedBlueScheme()
    {
        // Every slot is passed through ColorToRGB before three are overridden, so the expected
        // array holds plain RGB values and compares element by element with window->Colours after
        // a load.
        TSchemeColors colours = DefaultSchemeColors();
        for (TColor& colour : colours)
            colour = ColorToRGB(colour);
        colours[scFace] = kRed;
        colours[scTitle] = kBlue;
        colours[scButtonFace] = kGreen;
        return colours;
    }

    void WriteRedBlueScheme() const
    {
        // The user folder may not exist yet in a fresh sandbox, and the write needs it.
        QDir().mkpath(UserFolder());
        WriteSchemeFile(SchemeFile(), RedBlueScheme(), TSchemeLineOrder::Current);
    }
};

TEST_F(SchemeWindowTest, AWrongSchemeIsSaidAndChangesNothing)
{
    WriteRedBlueScheme();
    auto window = ShowWindow();
    // The good scheme must load first, or the later "changes nothing" checks would compare against
    // the wrong baseline.
    ASSERT_EQ(window->Colours, RedBlueScheme());
    const QStringList before = ColourSnapshot(window.get());
    // The file as written, used as the base text that each case damages in one place.
    const QString good = QString::fromUtf8(ReadFile(SchemeFile()));

    struct Case {
        const char* name;
        QString text;
    };
    // Each edit finds its target only because the writer stores values in decimal: kRed 0x0000FF
    // is 255 and kBlue 0xFF0000 is 16711680. The last case uses 16777216, one past 0xFFFFFF
    // (16777215). If an edit matches nothing, the file stays good, no box appears and the count
    // assert fails, naming the case.
    const Case cases[] = {
        {"a word for Face", QString(good).replace("Face=255", "Face=red")},
        {"Thumb missing", QString(good).remove(QRegularExpression("Thumb=\\d+\r\n"))},
        {"a value above 16777215", QString(good).replace("Title=16711680", "Title=16777216")},
    };
    for (const Case& c : cases) {
        // Cleared per case so the count below belongs to this ApplyScheme call alone.
        boxes->boxes.clear();
        QFile file(SchemeFile());
        // Truncate, because a shorter damaged text must not leave the tail of the previous file
        // behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.toUtf8());
        file.close();
        TFormColori::ApplyScheme(window.get(), SchemeFile());
        ASSERT_EQ(boxes->boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes->boxes[0].text, "The colour scheme is missing or wrong. The previous scheme stays in use.");
        EXPECT_EQ(boxes->boxes[0].caption, "Error");
        EXPECT_EQ(window->Colours, RedBlueScheme()) << c.name;
        EXPECT_EQ(ColourSnapshot(window.get()), before) << c.name;
    }

    // A missing file is a separate rule: silence and the current colours kept, unlike the damaged
    // files above.
    boxes->boxes.clear();
    QFile::remove(SchemeFile());
    TFormColori::ApplyScheme(window.get(), SchemeFile());
    EXPECT_TRUE(boxes->boxes.isEmpty()) << "a missing scheme is the first run's";
    EXPECT_EQ(window->Colours, RedBlueScheme());
    EXPECT_EQ(ColourSnapshot(window.get()), before);
}

// A scheme file that is none would block the start or fill the memory: the player says why,
// starts in the colours it has without a scheme, and plays.
TEST_F(SchemeWindowTest, AStartWithASchemeFileThatIsNoFileSaysWhyAndKeepsTheColoursOfNoScheme)
{
    const QString song = MakeSongs(1, 20).value(0);
    // The colours a start without any scheme gives, taken once as the baseline that every failing
    // case must match.
    QStringList withoutScheme;
    {
        auto window = ShowWindow();
        withoutScheme = ColourSnapshot(window.get());
        window->close();
    }
    // Each non-regular file case from the shared list, plus one regular but oversized file.
    std::vector<NoFileCase> cases(std::begin(kNoRegularFiles), std::end(kNoRegularFiles));
    // A good scheme over and over: only its size tells it from one.
    cases.push_back({"text of over 1 MiB",
                     [](const QString& path) {
                         WriteLinesPast(path, kMaxSchemeBytes, SchemeText(RedBlueScheme(), TSchemeLineOrder::Current).toUtf8());
                     },
                     "larger than 1 MiB"});
    for (const NoFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(UserFolder());
        QFile::remove(SchemeFile());
        ASSERT_NO_FATAL_FAILURE(c.make(SchemeFile()));
        // Made only for FIFO cases and only after c.make has created the FIFO, so it can report
        // whether the player ever opened it.
        std::optional<FifoReaderProbe> probe;
        if (c.fifo)
            probe.emplace(SchemeFile());
        boxes->boxes.clear();
        auto window = ShowWindow({song});
        ASSERT_EQ(boxes->boxes.size(), 1);
        // The box names the scheme path and the case's own reason, so each kind of bad file is
        // reported differently.
        EXPECT_EQ(boxes->boxes[0].text, "Cannot read the colour scheme " + SchemeFile() + ": " + c.reason);
        EXPECT_EQ(boxes->boxes[0].caption, "Error");
        // Compared with the unresolved defaults, unlike RedBlueScheme, because no scheme was
        // loaded.
        EXPECT_EQ(window->Colours, DefaultSchemeColors());
        EXPECT_EQ(ColourSnapshot(window.get()), withoutScheme);
        if (probe) {
            EXPECT_FALSE(probe->ReaderSeen()) << "never opened";
        }
        // The start must not be blocked by the bad file: the song given on the command line still
        // plays.
        EXPECT_TRUE(PlaysOn(*window, song));
        window->close();
    }
}

TEST_F(SchemeWindowTest, WithoutASchemeTheWindowKeepsItsColoursSilently)
{
    auto window = ShowWindow();
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_EQ(window->Colours, DefaultSchemeColors());
    // Showing the window must not create a scheme file as a side effect.
    EXPECT_FALSE(QFile::exists(SchemeFile()));
}

TEST_F(SchemeWindowTest, TheMainWindowAndTheWindowsOpenedLaterShowTheScheme)
{
    WriteRedBlueScheme();
    auto window = ShowWindow();
    // Lets queued show and layout events run so the widgets have their final size before their
    // pixels are sampled.
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(window->PannelloPrincipale, {2, window->PannelloPrincipale->height() / 2}), Rgb(kRed));
    EXPECT_EQ(PixelAt(window->BarraTitolo, {1, 1}), Rgb(kBlue));

    // Forms opened after start must take the scheme too, not only the window that loaded it.
    window->ButtonPlaylistClick(window.get());
    ASSERT_TRUE(FormPlaylist);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(FormPlaylist->PnlInner, {2, FormPlaylist->PnlInner->height() - 3}), Rgb(kRed));
    EXPECT_EQ(PixelAt(FormPlaylist->BarraTitolo, {1, 1}), Rgb(kBlue));

    window->PopupRegistratoreClick(window.get());
    TFormRecording* recorder = nullptr;
    // The recorder form is not returned by the click, so it is found among the top-level widgets;
    // the last match wins.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TFormRecording*>(top))
            recorder = found;
    ASSERT_NE(recorder, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(recorder->PannelloPrincipale, {2, 2}), Rgb(kRed));
    EXPECT_EQ(PixelAt(recorder->BarraTitolo, {1, 1}), Rgb(kBlue));
    recorder->close();

    window->FormVideo->show();
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(window->FormVideo->PnlPulsanti, {window->FormVideo->PnlPulsanti->width() / 2, 1}), Rgb(kRed));
    EXPECT_EQ(PixelAt(window->FormVideo->BarraTitolo, {1, 1}), Rgb(kBlue));
    // The command panel shows over the video window.
    window->FormCommandPanel->show();
    QApplication::processEvents();
    // The position bar is drawn in the scheme's Scroll colour, so it is checked against that slot
    // rather than Face.
    EXPECT_EQ(PixelAt(window->FormCommandPanel->Posizione, {window->FormCommandPanel->Posizione->width() / 2, 2}),
              Rgb(RedBlueScheme()[scScroll]));
    window->FormCommandPanel->close();
    window->FormVideo->close();

    ModalLook look;
    // The callback runs when the next modal dialog appears; it must press Cancel so that
    // OpenOptions returns. An ASSERT inside it ends only the callback.
    LookAtNextModal(look, [&](QWidget& shown) {
        auto* dialog = dynamic_cast<TFormOpzioni*>(&shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(PixelAt(dialog->PannelloPrincipale, {2, 2}), Rgb(kRed));
        EXPECT_EQ(PixelAt(dialog->BarraTitolo, {1, 1}), Rgb(kBlue));
        QTest::mouseClick(dialog->BtnAnnulla, Qt::LeftButton);
    });
    window->OpenOptions();
    // Fails if no modal appeared, which would otherwise leave the pixel checks unrun and silently
    // passing.
    EXPECT_TRUE(look.shown);
}

// Repeat, Shuffle and Pause show their state only by their look: clicked on, each is drawn in
// the darkened button face, clicked off again in the button face.
TEST_F(SchemeWindowTest, ALatchingButtonLooksPressedWhileOnUnderAScheme)
{
    WriteRedBlueScheme();
    auto window = ShowWindow();
    window->DestroyPlayer();
    // A fake back end with a 1000 length for the song, so playback starts without real audio and
    // Pause has a playing track to act on.
    auto fake = std::make_unique<FakePlayer>();
    fake->lengths["/songs/0.mp3"] = 1000;
    window->Playback.SetPlayer(std::move(fake));
    window->Playback.Playlist.Add("/songs/0.mp3");
    window->Playback.CurrentIndex = 0;
    window->PlayCurrent();
    window->ButtonPlaylistClick(window.get());
    ASSERT_TRUE(FormPlaylist);
    QApplication::processEvents();
    // The expected look of a button that is on: the scheme's green ButtonFace darkened by 40.
    const QString down = Rgb(Darken(kGreen, 40));
    for (TFlatButton* button : {FormPlaylist->BtnRepeat, FormPlaylist->BtnShuffle, window->ButtonPause}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QPoint inside(3, 3);
        // Each button is clicked twice and the two pixels are assigned to on and off from its
        // starting state, so the test holds whichever state a button starts in.
        const bool wasOn = button->isChecked();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(button->isChecked(), wasOn);
        const QString first = PixelAt(button, inside);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(button->isChecked(), wasOn);
        const QString second = PixelAt(button, inside);
        const QString on = wasOn ? second : first;
        const QString off = wasOn ? first : second;
        EXPECT_EQ(on, down);
        EXPECT_EQ(off, Rgb(kGreen));
    }
}

TEST_F(SchemeWindowTest, TheMenusAreDrawnInTheSchemesButtonFace)
{
    const auto entryColour = [](TFormPollwick& window) {
        QMenu* menu = window.ConfigMenu->Menu();
        // Polishing and sizing the menu without showing it gives actions their geometry and lets
        // grab paint it.
        menu->ensurePolished();
        menu->adjustSize();
        // Inside the first entry's frame, left of its caption.
        const QRect entry = menu->actionGeometry(menu->actions().value(0));
        return PixelAt(menu, {entry.left() + 21 + 3, entry.center().y()});
    };
    {
        // Scoped so this window is gone before the scheme is written and a second window loads it.
        auto window = ShowWindow();
        EXPECT_EQ(entryColour(*window), Rgb(clBtnFace)) << "the system's colours without a scheme";
    }
    WriteRedBlueScheme();
    auto window = ShowWindow();
    EXPECT_EQ(entryColour(*window), Rgb(kGreen));
}

} // namespace
