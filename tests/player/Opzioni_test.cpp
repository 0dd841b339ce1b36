/*
 * Drives the options dialog and the settings it controls through the real main window. A test
 * opens the dialog with RunOptions and acts on its controls inside a callback that runs while the
 * dialog is modal. It then checks the user config, the window's state and, for associations, the
 * desktop files written under the standard paths. UseFakePlayer puts in a FakePlayer with a
 * playlist of known lengths, so the commands from hot keys, the tray icon and shell verbs can be
 * checked by mode and call log. Shortcuts are stored one per action in the HotKeys section and
 * registered as TfisHotKey components named HK_ plus the action.
 */
#include "FakePlayer.h"
#include "PlayerTest.h"

#include "player/NomeEstensione.h"
#include "player/Opzioni.h"
#include "player/Playlist.h"
#include "player/TrayQuadrant.h"

#include "platform/desktop/HotKey.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "playback/Mmcplayer.h"
#include "support/FileSizeLimit.h"
#include "support/ModalProbe.h"
#include "vcl/widgets/AppEvents.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

// Texts shown as text when a check fails.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The actions with no shortcut, in the order the dialog and HotKeyList show them, so Play to
// Previous are rows 0 to 4 for PressOn.
const QStringList kNoShortcuts{"Play=", "Pause=", "Stop=", "Next=", "Previous="};

class OpzioniTest : public PlayerTest {
protected:
    std::unique_ptr<TFormPollwick> window = ShowWindow();

    // Opens the options dialog, lets the user act on it, and returns the dialog's result as
    // the main window saw it.
    bool RunOptions(const std::function<void(TFormOpzioni&)>& user)
    {
        // Room around the small main window for a larger dialog centred on it.
        window->move(400, 300);
        ModalLook look;
        // OpenOptions does not return until the dialog closes, so the user's actions run from this
        // callback once the modal dialog is up.
        LookAtNextModal(look, [&](QWidget& shown) {
            auto* dialog = dynamic_cast<TFormOpzioni*>(&shown);
            ASSERT_NE(dialog, nullptr);
            user(*dialog);
            // A callback that did not confirm would leave the modal loop running, so the dialog is
            // cancelled here.
            if (dialog->isVisible())
                QTest::mouseClick(dialog->BtnAnnulla, Qt::LeftButton);
        });
        window->OpenOptions();
        EXPECT_TRUE(look.shown);
        EXPECT_TRUE(CentredOnParentInsideScreen(look));
        // Returns whether a dialog appeared at all; what it changed is seen through the settings.
        return look.shown;
    }

    static void Confirm(TFormOpzioni& dialog) { QTest::mouseClick(dialog.BtnConferma, Qt::LeftButton); }

    static void PressOn(TFormOpzioni& dialog, int row, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The row is selected first because a key press edits the shortcut of the current row.
        dialog.ListBoxScorciatoie->setCurrentRow(row);
        QTest::keyClick(dialog.ListBoxScorciatoie, key, modifiers);
    }

    // The stored shortcut; the store reads an empty text as missing, so both give "".
    QString HotKey(const QString& action) const { return GetUserConfig()->ReadString("HotKeys", action, ""); }

    FakePlayer* UseFakePlayer(int entries)
    {
        // DestroyPlayer runs before SetPlayer takes ownership of the fake; the raw pointer
        // returned stays usable while the window holds it.
        window->DestroyPlayer();
        auto fake = std::make_unique<FakePlayer>();
        FakePlayer* player = fake.get();
        window->Playback.SetPlayer(std::move(fake));
        window->Playback.Playlist.Clear();
        for (int i = 0; i < entries; ++i) {
            const QString path = QStringLiteral("/songs/%1.mp3").arg(i);
            // Each path gets a length of 1000, so the fake opens it; the paths run from
            // /songs/0.mp3 upward.
            player->lengths[path] = 1000;
            window->Playback.Playlist.Add(path);
        }
        window->Playback.CurrentIndex = 0;
        return player;
    }
};

TEST_F(OpzioniTest, AFirstStartHasTheDefaultsAndOffersEveryHotKey)
{
    EXPECT_TRUE(window->Settings.Hints);
    EXPECT_TRUE(window->AppEvents->ShowHint());
    EXPECT_FALSE(window->Settings.HideOnVideo);
    EXPECT_TRUE(window->Settings.TrayCommands);
    EXPECT_TRUE(window->Playback.Repeat);
    EXPECT_FALSE(window->Playback.Shuffle);
    // TMMCPlayer is the back end of a first start.
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
    EXPECT_EQ(window->HotKeyList.ToStringList(), kNoShortcuts);
    EXPECT_EQ(window->Associations.Count(), 0);
    EXPECT_TRUE(window->PopupOpzioni->isEnabled());

    RunOptions([](TFormOpzioni& dialog) {
        EXPECT_TRUE(dialog.CheckAiuti->isChecked());
        EXPECT_FALSE(dialog.CheckHideOnVideo->isChecked());
        EXPECT_TRUE(dialog.CheckTrayCommands->isChecked());
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items().ToStringList(), kNoShortcuts);
        // Each control must be visible, which shows the dialog is laid out with every part shown,
        // not only created.
        for (QWidget* control : std::initializer_list<QWidget*>{dialog.BarraTitolo, dialog.ComboLingue,
                                                               dialog.ComboPlayers, dialog.LblTrayCommands,
                                                               dialog.ListBoxScorciatoie, dialog.ListBoxAssociazioni,
                                                               dialog.BtnConferma, dialog.BtnAnnulla})
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_EQ(dialog.BarraTitolo->Caption(), "Options") << "in the program's language";
        EXPECT_EQ(dialog.windowTitle(), "Options") << "the window's own caption too";
    });
}

TEST_F(OpzioniTest, WithoutALanguageTheFirstListedIsPreselectedAndConfirmationAppliesIt)
{
    // With English.lng removed, Deutsch and Italiano remain, and Deutsch comes first in the list,
    // so it is preselected.
    QFile::remove(temp.File("Pollwick/Langs/English.lng"));
    temp.Write("Pollwick/Langs/Deutsch.lng", "FormPollwick.PannelloTitolo.Hint=Aktueller Titel\r\n");
    temp.Write("Pollwick/Langs/Italiano.lng", "FormPollwick.PannelloTitolo.Hint=Traccia attuale\r\n");
    // An empty stored language counts as none chosen.
    GetUserConfig()->WriteString("General", "Language", "");
    window->LoadSettings();

    RunOptions([](TFormOpzioni& dialog) {
        EXPECT_EQ(dialog.ComboLingue->count(), 2);
        EXPECT_EQ(dialog.ComboLingue->currentText(), "Deutsch");
        Confirm(dialog);
    });
    EXPECT_EQ(CurrentLanguage(), "Deutsch");
    EXPECT_EQ(GetUserConfig()->ReadString("General", "Language", ""), "Deutsch");
    // The hint comes from the one entry in Deutsch.lng, so the language was loaded, not only
    // stored.
    EXPECT_EQ(window->PannelloTitolo->Hint(), "Aktueller Titel");
}

// The playlist window open behind the dialog speaks the new language once it is confirmed,
// both ways, its track count too.
TEST_F(OpzioniTest, AnOpenPlaylistWindowFollowsTheLanguageAtOnce)
{
    // Two entries give the playlist window a track count to translate.
    UseFakePlayer(2);
    window->ButtonPlaylistClick(window.get());
    ASSERT_TRUE(FormPlaylist);
    const struct {
        const char* language;
        const char* repeatHint;
        const char* count;
    } cases[] = {
        {"Italiano", "Abilita/disabilita la ripetizione delle tracce nella playlist", "2 tracce"},
        {"English", "Turns repeating the playlist on or off", "2 tracks"},
    };
    // Switching to Italiano and then back to English checks both ways on the same open window.
    for (const auto& c : cases) {
        RunOptions([&](TFormOpzioni& dialog) {
            dialog.ComboLingue->setCurrentIndex(dialog.ComboLingue->findText(c.language));
            Confirm(dialog);
        });
        ASSERT_TRUE(FormPlaylist) << c.language;
        EXPECT_EQ(FormPlaylist->BtnRepeat->Hint(), c.repeatHint);
        EXPECT_EQ(FormPlaylist->LblNumeroTracce->Caption(), c.count);
        EXPECT_TRUE(FormPlaylist->LblNumeroTracce->isVisible());
    }
}

TEST_F(OpzioniTest, ThePlayerListOffersTheProgramsPlugInsAndFallsBackToDefault)
{
    // Only the .so files are offered as players, and notes.txt is left out. The stored player no
    // longer exists, so Default is chosen.
    temp.Write("Pollwick/Players/Alpha.so", "");
    temp.Write("Pollwick/Players/Beta.so", "");
    temp.Write("Pollwick/Players/notes.txt", "");
    GetUserConfig()->WriteString("General", "Player", "Vanished");
    RunOptions([](TFormOpzioni& dialog) {
        QStringList names;
        for (int i = 0; i < dialog.ComboPlayers->count(); ++i)
            names.append(dialog.ComboPlayers->itemText(i));
        EXPECT_EQ(names, (QStringList{"Default", "Alpha", "Beta"}));
        EXPECT_EQ(dialog.ComboPlayers->currentText(), "Default");
        Confirm(dialog);
    });
    EXPECT_EQ(GetUserConfig()->ReadString("General", "Player", ""), "Default");
    // Confirming Default keeps the TMMCPlayer back end.
    EXPECT_NE(dynamic_cast<TMMCPlayer*>(window->GetPlayer()), nullptr);
}

TEST_F(OpzioniTest, CtrlFOnPlayBecomesTheStoredShortcutAndAHotKey)
{
    RunOptions([](TFormOpzioni& dialog) {
        PressOn(dialog, 0, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items()[0], "Play=Ctrl+F");
        Confirm(dialog);
    });
    EXPECT_EQ(HotKey("Play"), "Ctrl+F");
    EXPECT_TRUE(window->HotKeyList.ToStringList().contains("Play=Ctrl+F"));
    // The confirmed shortcut is registered as the component HK_Play.
    auto* play = dynamic_cast<TfisHotKey*>(window->FindComponent("HK_Play"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Key(), QKeyCombination(Qt::ControlModifier, Qt::Key_F));
}

TEST_F(OpzioniTest, FunctionCursorAndKeypadKeysBecomeStoredHotKeys)
{
    // Each case gives the row, the key and modifiers pressed, the line the list shows and the text
    // stored. The keypad modifier shows as Num+, so keypad plus reads Num++.
    const struct {
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* line;
        const char* action;
        const char* stored;
    } cases[] = {
        {3, Qt::Key_F8, Qt::NoModifier, "Next=F8", "Next", "F8"},
        {4, Qt::Key_Left, Qt::ControlModifier, "Previous=Ctrl+Left", "Previous", "Ctrl+Left"},
        {1, Qt::Key_Plus, Qt::KeypadModifier, "Pause=Num++", "Pause", "Num++"},
        {2, Qt::Key_PageDown, Qt::AltModifier | Qt::ShiftModifier, "Stop=Alt+Shift+PgDown", "Stop", "Alt+Shift+PgDown"},
    };
    RunOptions([&](TFormOpzioni& dialog) {
        for (const auto& c : cases) {
            PressOn(dialog, c.row, c.key, c.modifiers);
            EXPECT_EQ(dialog.ListBoxScorciatoie->Items()[c.row], c.line);
        }
        // Keys with no place in a shortcut leave the line as it is.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Control, Qt::Key_Return})
            PressOn(dialog, 0, key, Qt::NoModifier);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items()[0], "Play=");
        Confirm(dialog);
    });
    for (const auto& c : cases) {
        EXPECT_EQ(HotKey(c.action), c.stored);
        auto* key = dynamic_cast<TfisHotKey*>(window->FindComponent(QStringLiteral("HK_") + c.action));
        ASSERT_NE(key, nullptr) << c.action;
        EXPECT_EQ(key->Key(), QKeyCombination(c.modifiers, c.key)) << c.action;
    }
}

TEST_F(OpzioniTest, ACombinationGivenTwiceStaysWithTheLaterCommandOnly)
{
    // The test starts with Play on Ctrl+Alt+P and Stop on F9, the other actions empty.
    for (const auto& [action, key] : {std::pair{"Play", "Ctrl+Alt+P"}, std::pair{"Pause", ""}, std::pair{"Stop", "F9"},
                                      std::pair{"Next", ""}, std::pair{"Previous", ""}})
        GetUserConfig()->WriteString("HotKeys", action, key);
    window->LoadSettings();
    RunOptions([](TFormOpzioni& dialog) {
        // F9 on Next takes it from Stop, and Ctrl+Alt+P on Pause takes it from Play, as the list
        // below shows.
        PressOn(dialog, 3, Qt::Key_F9, Qt::NoModifier);
        PressOn(dialog, 1, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items().ToStringList(),
                  (QStringList{"Play=", "Pause=Ctrl+Alt+P", "Stop=", "Next=F9", "Previous="}));
        // Ctrl+Shift+F9 is another combination: Next keeps F9.
        PressOn(dialog, 4, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items()[3], "Next=F9");
        Confirm(dialog);
    });
    EXPECT_EQ(HotKey("Play"), "");
    EXPECT_EQ(HotKey("Stop"), "");
    EXPECT_EQ(HotKey("Pause"), "Ctrl+Alt+P");
    EXPECT_EQ(HotKey("Next"), "F9");
    // Previous keeps Ctrl+Shift+F9: its modifiers make it differ from Next's F9.
    EXPECT_EQ(HotKey("Previous"), "Ctrl+Shift+F9");
}

TEST_F(OpzioniTest, ClearingStoresEmptyShortcutsAndAnEditAfterItKeepsThemEmpty)
{
    GetUserConfig()->WriteString("HotKeys", "Play", "Ctrl+Alt+P");
    GetUserConfig()->WriteString("HotKeys", "Stop", "Ctrl+Alt+S");
    window->LoadSettings();
    // The stored Play shortcut is registered before the dialog opens.
    ASSERT_NE(window->FindComponent("HK_Play"), nullptr);

    RunOptions([](TFormOpzioni& dialog) {
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items()[0], "Play=Ctrl+Alt+P");
        QTest::mouseClick(dialog.BtnClearHotkeys, Qt::LeftButton);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items().ToStringList(), kNoShortcuts);
        PressOn(dialog, 3, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(dialog.ListBoxScorciatoie->Items().ToStringList(),
                  (QStringList{"Play=", "Pause=", "Stop=", "Next=Alt+N", "Previous="}));
        Confirm(dialog);
    });
    // Cleared actions stay as keys of the HotKeys section with empty values instead of being
    // removed.
    const auto stored = GetUserConfig()->GetSectionKeys("HotKeys");
    for (const char* action : {"Play", "Pause", "Stop", "Previous"}) {
        EXPECT_GE(stored->IndexOf(action), 0) << action;
        EXPECT_EQ(HotKey(action), "") << action;
    }
    EXPECT_EQ(HotKey("Next"), "Alt+N");
    // A cleared shortcut may keep its component, but only if it is inactive.
    for (const char* action : {"HK_Play", "HK_Stop"}) {
        auto* key = dynamic_cast<TfisHotKey*>(window->FindComponent(action));
        EXPECT_TRUE(!key || !key->Active()) << action;
    }
}

TEST_F(OpzioniTest, ALabelClickTogglesOnlyItsBox)
{
    RunOptions([](TFormOpzioni& dialog) {
        // A click on the label toggles its own box, and the other boxes keep their first-start
        // states.
        QTest::mouseClick(dialog.LblTrayCommands, Qt::LeftButton);
        EXPECT_FALSE(dialog.CheckTrayCommands->isChecked());
        EXPECT_TRUE(dialog.CheckAiuti->isChecked());
        EXPECT_FALSE(dialog.CheckHideOnVideo->isChecked());
        QTest::mouseClick(dialog.LblHideOnVideo, Qt::LeftButton);
        EXPECT_TRUE(dialog.CheckHideOnVideo->isChecked());
        EXPECT_FALSE(dialog.CheckTrayCommands->isChecked());
        Confirm(dialog);
    });
    EXPECT_FALSE(window->Settings.TrayCommands);
    EXPECT_TRUE(window->Settings.HideOnVideo);
    // Reading with the opposite default shows the value was really stored.
    EXPECT_FALSE(GetUserConfig()->ReadBool("General", "TrayCommands", true));
    EXPECT_TRUE(GetUserConfig()->ReadBool("General", "HideOnVideo", false));
}

TEST_F(OpzioniTest, CancelChangesNothing)
{
    GetUserConfig()->WriteString("HotKeys", "Play", "Ctrl+Alt+P");
    window->LoadSettings();
    const QStringList hotKeys = window->HotKeyList.ToStringList();
    const QStringList associations = window->Associations.ToStringList();
    const QByteArray associationsFile = ReadFile(GetUserDir() + "Associations.cfg");
    TBasePlayer* player = window->GetPlayer();
    // Both ways of cancelling are tried: the title bar's close button and Annulla.
    for (const bool byTitleBar : {false, true}) {
        RunOptions([&](TFormOpzioni& dialog) {
            PressOn(dialog, 0, Qt::Key_F, Qt::ControlModifier);
            // The label click flips the hints box, which a confirmation would store as Hints
            // false.
            QTest::mouseClick(dialog.LblSuggerimenti, Qt::LeftButton);
            dialog.ListBoxAssociazioni->Items().Add("mp3");
            if (byTitleBar)
                QTest::mouseClick(dialog.ButtonClose, Qt::LeftButton);
            else
                QTest::mouseClick(dialog.BtnAnnulla, Qt::LeftButton);
        });
        EXPECT_EQ(window->HotKeyList.ToStringList(), hotKeys);
        EXPECT_EQ(HotKey("Play"), "Ctrl+Alt+P");
        EXPECT_TRUE(GetUserConfig()->ReadBool("General", "Hints", false));
        EXPECT_EQ(window->Associations.ToStringList(), associations);
        EXPECT_EQ(window->GetPlayer(), player) << "the back end is replaced only on confirmation";
        EXPECT_EQ(ReadFile(GetUserDir() + "Associations.cfg"), associationsFile);
    }
}

TEST_F(OpzioniTest, ConfirmingKeepsTheRunningRepeatAndShuffleAndSwitchesHintsOff)
{
    // Repeat and Shuffle are moved off their defaults; confirming must leave them as they are and
    // not reset them from the dialog.
    window->Playback.Repeat = false;
    window->Playback.Shuffle = true;
    RunOptions([](TFormOpzioni& dialog) {
        dialog.CheckAiuti->setChecked(false);
        Confirm(dialog);
    });
    EXPECT_FALSE(window->Playback.Repeat);
    EXPECT_TRUE(window->Playback.Shuffle);
    EXPECT_FALSE(window->AppEvents->ShowHint());

    // No widget hears that it should show its tool tip.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), window->PannelloTitolo->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(window->PannelloTitolo, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    window->AppEvents->SetShowHint(true);
    QApplication::sendEvent(window->PannelloTitolo, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    // Hidden so that the tip does not carry over into later tests.
    QToolTip::hideText();
}

// A disk with no room for the grown store: Confirm says so once, with the system's reason,
// and the store keeps what it held.
TEST_F(OpzioniTest, AStoreThatCannotBeWrittenIsShownOnceWithItsReason)
{
    const QString ini = GetUserConfig()->GetIniFileName();
    GetUserConfig()->WriteString("HotKeys", "Play", "Ctrl+Alt+P");
    const QByteArray stored = ReadFile(ini);
    // The store has no General section yet, so confirming has to grow the file past its present
    // size.
    ASSERT_FALSE(stored.contains("[General]"));
    boxes->boxes.clear();
    RunOptions([&](TFormOpzioni& dialog) {
        dialog.CheckHideOnVideo->setChecked(true);
        // While fullDisk lives, writing past the store's present size fails; it ends with the
        // callback.
        const FileSizeLimit fullDisk(rlim_t(stored.size()));
        Confirm(dialog);
    });
    ASSERT_EQ(boxes->boxes.size(), 1);
    const QString shown = boxes->boxes[0].text;
    EXPECT_TRUE(shown.startsWith("The settings could not be saved: ") && shown.contains(ini)
                && shown.contains("File too large"))
        << shown.toStdString();
    // The failed save leaves the file byte for byte as it was.
    EXPECT_EQ(ReadFile(ini), stored);
    EXPECT_FALSE(GetUserConfig()->ReadBool("General", "HideOnVideo", false));

    // With room again the same confirmation is stored.
    RunOptions([&](TFormOpzioni& dialog) {
        dialog.CheckHideOnVideo->setChecked(true);
        Confirm(dialog);
    });
    // Still one box, because the successful save shows nothing.
    EXPECT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(GetUserConfig()->ReadBool("General", "HideOnVideo", false));
}

TEST_F(OpzioniTest, ExtensionsAreCheckedAddedRemovedAndRegistered)
{
    RunOptions([this](TFormOpzioni& dialog) {
        // Adds through the extension-name dialog. A refused name leaves that dialog open, so it is
        // cancelled.
        const auto addExtension = [&](const QString& typed, bool accepted) {
            ModalLook look;
            LookAtNextModal(look, [&](QWidget& shown) {
                auto* name = dynamic_cast<TFormNomeEstensione*>(&shown);
                ASSERT_NE(name, nullptr);
                EXPECT_TRUE(name->EditEstensione->isVisible());
                QTest::keyClicks(name->EditEstensione, typed);
                QTest::mouseClick(name->ButtonConferma, Qt::LeftButton);
                EXPECT_NE(name->isVisible(), accepted);
                if (name->isVisible())
                    QTest::mouseClick(name->ButtonAnnulla, Qt::LeftButton);
            });
            QTest::mouseClick(dialog.BtnAggiungiAssociazione, Qt::LeftButton);
            EXPECT_TRUE(look.shown);
        };
        // The leading space and dot are dropped: " .mp3" is stored as mp3.
        addExtension(" .mp3", true);
        addExtension("ogg", true);
        addExtension("wav", true);
        const int boxesBefore = boxes->boxes.size();
        // A path-like name and an empty name are both refused.
        addExtension("../x", false);
        addExtension("", false);
        EXPECT_EQ(boxes->boxes.size(), boxesBefore + 2) << "each refusal says why";
        for (const RecordedBox& box : boxes->boxes)
            EXPECT_TRUE(box.text.contains("15")) << box.text.toStdString();
        EXPECT_EQ(dialog.ListBoxAssociazioni->Items().ToStringList(), (QStringList{"mp3", "ogg", "wav"}));

        // The third entry goes by the button and the second by the Delete key.
        dialog.ListBoxAssociazioni->item(2)->setSelected(true);
        QTest::mouseClick(dialog.BtnTogliAssociazione, Qt::LeftButton);
        dialog.ListBoxAssociazioni->item(1)->setSelected(true);
        QTest::keyClick(dialog.ListBoxAssociazioni, Qt::Key_Delete);
        EXPECT_EQ(dialog.ListBoxAssociazioni->Items().ToStringList(), QStringList{"mp3"});
        Confirm(dialog);
    });
    EXPECT_EQ(window->Associations.ToStringList(), QStringList{"mp3"});
    // Associations.cfg holds one extension per line, each ended by CRLF.
    EXPECT_EQ(ReadFile(GetUserDir() + "Associations.cfg"), "mp3\r\n");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Registering mp3 writes this program's launcher as the audio/mpeg handler in the user's
    // mimeapps.list.
    EXPECT_TRUE(ReadFile(config + "/mimeapps.list").contains("audio/mpeg=Pollwick.desktop;"));
    // The launcher's icon, looked up by name in the hicolor theme as a desktop does.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString launcher = QString::fromUtf8(ReadFile(data + "/applications/Pollwick.desktop"));
    const QRegularExpressionMatch icon = QRegularExpression("\nIcon=([^\n]+)\n").match(launcher);
    ASSERT_TRUE(icon.hasMatch()) << launcher.toStdString();
    QIcon::setThemeSearchPaths({data + "/icons", "/usr/share/icons"});
    QIcon::setThemeName("hicolor");
    const QIcon found = QIcon::fromTheme(icon.captured(1));
    EXPECT_FALSE(found.isNull()) << icon.captured(1).toStdString();
    // Both images are turned into the same format, then compared by size and at one pixel of the
    // icon drawn at 48 pixels.
    const QImage shown = found.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage ours = QImage(temp.File("Pollwick/pics/Pollwick.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown.size(), ours.size());
    EXPECT_EQ(shown.pixel(15, 36), ours.pixel(15, 36)) << "the note's head";

    // A restart unregisters what the last confirmation registered.
    window.reset();
    window = ShowWindow();
    RunOptions([](TFormOpzioni& dialog) {
        EXPECT_EQ(dialog.ListBoxAssociazioni->Items().ToStringList(), QStringList{"mp3"});
        dialog.ListBoxAssociazioni->Items().Clear();
        Confirm(dialog);
    });
    // Clearing the list and confirming removes the mimeapps entry and empties Associations.cfg.
    EXPECT_FALSE(ReadFile(config + "/mimeapps.list").contains("Pollwick"));
    EXPECT_TRUE(ReadFile(GetUserDir() + "Associations.cfg").isEmpty());
}

TEST_F(OpzioniTest, TheShellsVerbsReplaceOrAppend)
{
    FakePlayer* player = UseFakePlayer(3);
    // Index 2 plays first, so the shell verbs can be seen to change what plays.
    window->Playback.CurrentIndex = 2;
    window->PlayCurrent();
    player->lengths["/other/song.mp3"] = 1000;
    player->lengths["/other/more.mp3"] = 1000;

    // Opening a file replaces the playlist with that file and plays it.
    window->ShellCmdCmdOpenFile("/other/song.mp3", {});
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList{"/other/song.mp3"});
    EXPECT_EQ(player->calls.last(), "Play /other/song.mp3");

    // The custom enqueue verb appends to the playlist instead.
    window->ShellCmdCmdCustom("Enqueue in Pollwick", "/other/more.mp3", {});
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), (QStringList{"/other/song.mp3", "/other/more.mp3"}));
    EXPECT_EQ(player->calls.last(), "Play /other/song.mp3") << "enqueueing leaves playback alone";
}

TEST_F(OpzioniTest, ThePlayHotKeyStartsPausesAndResumesAndOthersStep)
{
    FakePlayer* player = UseFakePlayer(3);
    GetUserConfig()->WriteString("HotKeys", "Play", "Ctrl+Alt+P");
    // Bogus is not a key, so Next shows empty and gets no component.
    GetUserConfig()->WriteString("HotKeys", "Next", "Bogus");
    window->LoadSettings();
    EXPECT_TRUE(window->HotKeyList.ToStringList().contains("Next="));
    EXPECT_EQ(window->FindComponent("HK_Next"), nullptr);
    auto* play = dynamic_cast<TfisHotKey*>(window->FindComponent("HK_Play"));
    ASSERT_NE(play, nullptr);

    // The same key starts playback from Stopped, then pauses, then resumes, as the fake's mode
    // shows.
    window->PlayerHotKey(play);
    EXPECT_EQ(player->mode, PlayerMode::Playing);
    window->PlayerHotKey(play);
    EXPECT_EQ(player->mode, PlayerMode::Paused);
    window->PlayerHotKey(play);
    EXPECT_EQ(player->mode, PlayerMode::Playing);

    window->EnableEscHotKey(true);
    ASSERT_NE(window->EscHotKey, nullptr);
    EXPECT_EQ(window->EscHotKey->Name(), "HK_ESC");
    EXPECT_EQ(window->EscHotKey->Key(), QKeyCombination(Qt::Key_Escape));
    // Disabling keeps EscHotKey but turns it off.
    window->EnableEscHotKey(false);
    EXPECT_FALSE(window->EscHotKey->Enabled());
}

TEST_F(OpzioniTest, TheTrayQuartersRunTheirCommandsOnlyWhileTrayCommandsAreOn)
{
    UseFakePlayer(3);
    window->Settings.TrayCommands = true;
    window->Playback.CurrentIndex = 1;
    // The icon index picks the quarter under the pointer; a left click on tiPrevious steps back
    // from 1 to 0.
    window->CoolTrayIcon->SetIconIndex(tiPrevious);
    window->CoolTrayIconMouseUp(window->CoolTrayIcon, Qt::RightButton);
    EXPECT_EQ(window->Playback.CurrentIndex, 1) << "the right button opens the menu only";
    window->CoolTrayIconMouseUp(window->CoolTrayIcon, Qt::LeftButton);
    EXPECT_EQ(window->Playback.CurrentIndex, 0);

    // Leaving the icon sets it back to tiPlain.
    window->CoolTrayIconMouseExit(window->CoolTrayIcon);
    EXPECT_EQ(window->CoolTrayIcon->IconIndex(), tiPlain);
    // With TrayCommands off, a left click on the Next quarter changes nothing.
    window->Settings.TrayCommands = false;
    window->CoolTrayIcon->SetIconIndex(tiNext);
    window->CoolTrayIconMouseUp(window->CoolTrayIcon, Qt::LeftButton);
    EXPECT_EQ(window->Playback.CurrentIndex, 0);
}

TEST_F(OpzioniTest, HideAndShowEntriesFollowTheWindow)
{
    const QString hideCaption = window->LabelHide->Caption();
    const QString showCaption = window->LabelShow->Caption();
    EXPECT_EQ(window->PopupTray1->Caption(), hideCaption);
    // The tray entry hides or minimises the window and turns its caption to the Show text; events
    // are processed so the change lands first.
    window->PopupTray1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window->isMinimized() || !window->isVisible());
    EXPECT_EQ(window->PopupTray1->Caption(), showCaption);
    EXPECT_EQ(window->PopupNascondi->Caption(), showCaption);
    // PopupNascondi shows the window again, and the tray caption goes back to Hide.
    window->PopupNascondi->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->PopupTray1->Caption(), hideCaption);
    EXPECT_FALSE(window->PannelloTags->isVisible()) << "the tag panel folds again";
}

} // namespace
