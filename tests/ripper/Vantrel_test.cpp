// The main window: first show, drive list, exit question, menus, tag panel, presets, status.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "cdengine/CDEvents.h"
#include "support/CdImageMaker.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using VantrelTest = RipperTest;

// Gives a combo box's items as a QStringList so they can be compared in one expectation.
QStringList ItemsOf(TFlatComboBox* box)
{
    return box->Items().ToStringList();
}

} // namespace

TEST_F(VantrelTest, FirstShowWithoutDefaultPresetUsesBuiltInOptionsAndEnglish)
{
    const auto window = ShowWindow();
    EXPECT_EQ(window->windowTitle(), "Sorvell");
    EXPECT_EQ(window->EditFormato->Text(), "Mp3 (CD->Wav->Mp3)");
    EXPECT_EQ(window->EditBitRate->Text(), "128");
    EXPECT_EQ(window->EditBitRateMassimo->Text(), "256");
    // The maximum bit rate stays disabled while VBR is unchecked; checking VBR enables it, as the
    // preset test shows.
    EXPECT_FALSE(window->EditBitRateMassimo->isEnabled());
    EXPECT_EQ(window->EditFrequenza->Text(), "44100");
    EXPECT_FALSE(window->ChkVBR->isChecked());
    EXPECT_TRUE(window->ChkDeleteWav->isChecked());
    EXPECT_TRUE(window->ChkDeleteWav->isEnabled());
    EXPECT_EQ(window->EditFormatoFile->Text(), "[TrackNumber]. [TrackTitle]");
    EXPECT_EQ(window->EditFormatoFolder->Text(), "[CdArtist] - [CdTitle]");
    // The status of the first show, in the English of the language file.
    EXPECT_EQ(window->LblProgress->text(), "No processing");
    EXPECT_TRUE(window->LedGreen->isVisibleTo(window.get()));
    EXPECT_FALSE(window->LedYellow->isVisibleTo(window.get()));
    EXPECT_EQ(window->BtnScanCD->Caption(), "Scan CD");
    EXPECT_EQ(window->CheckListTracce->Columns().Items(2).Caption(), "Length");
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    // The first show opens no message box.
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(VantrelTest, FirstShowLoadsTheStartPresetAndLaterShowsKeepTheOptions)
{
    {
        // This window is destroyed at the end of the block, so the window below is a fresh first
        // show that reads Default.cmb.
        const auto first = ShowWindow();
        first->EditFormato->setCurrentIndex(1);
        // Index 8 of the bit-rate list is "192", as the check after the second show confirms.
        first->EditBitRate->setCurrentIndex(8);
        ASSERT_TRUE(first->SavePreset(UserFolder() + "Default.cmb"));
    }
    const auto window = ShowWindow();
    EXPECT_EQ(window->EditFormato->Text(), "Ogg (CD->Wav->Ogg)");
    EXPECT_EQ(window->EditBitRate->Text(), "192");

    // Index 0 is "16"; the hide and show below must not reload the start preset over it.
    window->EditBitRate->setCurrentIndex(0);
    const int trayItems = window->PopTrayPlayback->Count();
    window->hide();
    window->show();
    EXPECT_EQ(window->EditBitRate->Text(), "16");
    // A later show does not refill the tray menu, and adds no second status line to the log.
    EXPECT_EQ(window->PopTrayPlayback->Count(), trayItems);
    EXPECT_EQ(window->Log()->Count(), 1);
}

TEST_F(VantrelTest, TrayMenuOffersThePlaybackItemsWithTheirTags)
{
    const auto window = ShowWindow();
    // The tray menu mirrors the playback menu item for item, in tag and in enabled state.
    ASSERT_EQ(window->PopTrayPlayback->Count(), window->PopPlayback->Count());
    for (int i = 0; i < window->PopPlayback->Count(); ++i) {
        EXPECT_EQ(window->PopTrayPlayback->Items(i)->Tag, window->PopPlayback->Items(i)->Tag);
        EXPECT_EQ(window->PopTrayPlayback->Items(i)->isEnabled(), window->PopPlayback->Items(i)->isEnabled());
    }
    // Nothing plays yet: there is nothing to pause, in either menu.
    ASSERT_EQ(window->PopPlayback->Items(1), window->PopPausaRiproduzione);
    EXPECT_FALSE(window->PopPausaRiproduzione->isEnabled());
    EXPECT_FALSE(window->PopTrayPlayback->Items(1)->isEnabled());
    EXPECT_TRUE(window->PopRiproduciTraccia->isEnabled());
}

TEST_F(VantrelTest, DriveListShowsTheImageDrivesAndSelectsTheFirst)
{
    // A cue image with two tracks of 300 sectors each becomes the only drive.
    const CdImage image = WriteCdImage(temp.Path(), {{.sectors = 300}, {.sectors = 300}});
    cd->AddImage(image.cueFile);
    const auto window = ShowWindow();
    ASSERT_EQ(window->EditDrives->Items().Count(), 1);
    EXPECT_EQ(window->EditDrives->currentIndex(), 0);
    // The selected drive letter is the text of the first list item, and it is not empty.
    EXPECT_EQ(window->SelectedDriveLetter(), window->EditDrives->Items()[0]);
    EXPECT_FALSE(window->SelectedDriveLetter().isEmpty());
}

TEST_F(VantrelTest, WithoutDrivesTheDriveListIsEmptyAndNothingIsSelected)
{
    const auto window = ShowWindow();
    EXPECT_EQ(window->EditDrives->Items().Count(), 0);
    // An empty list has no current index (-1) and an empty drive letter.
    EXPECT_EQ(window->EditDrives->currentIndex(), -1);
    EXPECT_EQ(window->SelectedDriveLetter(), "");
}

TEST_F(VantrelTest, ExitQuestionAnsweredNoKeepsTheWindowAndYesClosesIt)
{
    const auto window = ShowWindow();
    // Answer 7 is the Windows IDNO value for No, and 6 further down is IDYES for Yes.
    boxes->answers = {7};
    window->PopEsciClick(window.get());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, "Exit the application?");
    EXPECT_EQ(boxes->boxes[0].caption, "Confirm operation");

    boxes->answers = {6};
    // The close item asks the same question, so a second box is recorded.
    window->PopChiudi->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes->boxes.size(), 2);
}

TEST_F(VantrelTest, ClosingDuringARunCancelsItAndClosesWhenItHasEnded)
{
    const auto window = ShowWindow();
    int cancels = 0;
    // RunStarted receives the callback that cancels the run; here it only counts the calls.
    window->RunStarted([&] { ++cancels; });
    boxes->answers = {6};
    // Answered Yes during a run, the close cancels the run once but keeps the window open until
    // RunEnded.
    window->close();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window->isVisible()) << "the worker still uses what the window owns";

    // RunEnded completes the close that was already confirmed, without asking again.
    window->RunEnded();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes->boxes.size(), 1) << "the confirmed close is not asked again";
}

TEST_F(VantrelTest, ClosingDuringARunAnsweredNoLeavesTheRunAlone)
{
    const auto window = ShowWindow();
    int cancels = 0;
    window->RunStarted([&] { ++cancels; });
    boxes->answers = {7};
    window->close();
    // After a No, ending the run neither cancels it nor closes the window.
    window->RunEnded();
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(VantrelTest, MenuPictureIndexFollowsTheTag)
{
    const auto window = ShowWindow();
    // Each case pairs a menu item with the picture index its tag should give, where -1 means no
    // picture and no icon.
    const struct {
        TMenuItem* item;
        int expected;
    } cases[] = {
        {window->PopAnalizzaCD, 6},  {window->PopRiproduciTraccia, 0}, {window->PopGuidaInLinea, 12},
        {window->PopCatturaCD, 9},   {window->PopRipristina, -1},      {window->PopSelezionaTutto, -1},
    };
    for (const auto& c : cases) {
        int index = -1;
        window->MainMenuGetImageIndex(c.item, index);
        EXPECT_EQ(index, c.expected) << c.item->Name().toStdString();
        // The menu item carries an icon exactly when its index is not negative.
        EXPECT_EQ(c.item->icon().isNull(), c.expected < 0) << c.item->Name().toStdString();
    }
    EXPECT_EQ(window->MenuPicList->Count(), 13);
    // PopEsci gets no index from its tag, so a value passed in stays as it was.
    int untouched = 4;
    window->MainMenuGetImageIndex(window->PopEsci, untouched);
    EXPECT_EQ(untouched, 4);
}

TEST_F(VantrelTest, LayoutTagPanelFitsTheTagEditsToThePanelWidth)
{
    const auto window = ShowWindow();
    // At both widths, each edit that fills a row is 18 pixels narrower than the panel, and paired
    // edits leave a 6-pixel gap.
    for (int width : {300, 520}) {
        window->PannelloTags->resize(width, window->PannelloTags->height());
        window->LayoutTagPanel();
        EXPECT_EQ(window->TagTitolo->width(), width - 18);
        EXPECT_EQ(window->TagArtista->width(), width - 18);
        EXPECT_EQ(window->TagCommento->width(), width - 18);
        // For a width of 300, Album is 282 pixels minus the track edit's width and 6 more, and the
        // track edit starts just after that gap.
        EXPECT_EQ(window->TagAlbum->width(), width - 18 - window->TagTraccia->width() - 6);
        EXPECT_EQ(window->TagTraccia->x(), window->TagAlbum->x() + window->TagAlbum->width() + 6);
        // Each label sits at the same x as the edit it names.
        EXPECT_EQ(window->LabelTagTraccia->x(), window->TagTraccia->x());
        EXPECT_EQ(window->TagGenere->width(), width - 18 - window->TagAnno->width() - 6);
        EXPECT_EQ(window->TagAnno->x(), window->TagGenere->x() + window->TagGenere->width() + 6);
        EXPECT_EQ(window->LabelTagAnno->x(), window->TagAnno->x());
    }
}

TEST_F(VantrelTest, ApplySettingsSwitchesTheCdEventsAndTheTray)
{
    // The two switches read discs on insertion, which turns the CD events on.
    SetDiscEvents(true, true);
    const auto window = ShowWindow();
    EXPECT_TRUE(window->CdEvents->Enabled);
    EXPECT_TRUE(window->TrayIcon->MinimizeToTray);
    // The settings are changed in the user config, and ReadSettings applies them to the open
    // window.
    GetUserConfig()->WriteBool("Events", "LetturaTracceInserimento", false);
    GetUserConfig()->WriteBool("Events", "LetturaTitoliInserimento", false);
    GetUserConfig()->WriteBool("Interfaccia", "MinimizzaTray", false);
    ReadSettings(*window);
    EXPECT_FALSE(window->CdEvents->Enabled);
    EXPECT_FALSE(window->TrayIcon->MinimizeToTray);
    // One insertion switch on is enough to turn the CD events back on.
    GetUserConfig()->WriteBool("Events", "LetturaTitoliInserimento", true);
    ReadSettings(*window);
    EXPECT_TRUE(window->CdEvents->Enabled);
}

TEST_F(VantrelTest, CommandLineLanguageWinsOverTheStoredOneWithoutChangingIt)
{
    // A language file whose no-processing message becomes the status text of the first show.
    temp.Write("Kestrun/Langs/Italiano.lng", "*MSG_NOOP=Nessuna elaborazione\r\n");
    // The language given on the command line is used, yet no Lingua key is written to the user's
    // ini file.
    SetCommandLineArguments({"Italiano"});
    const auto window = ShowWindow();
    EXPECT_EQ(RipperSettings().Lingua, "Italiano");
    EXPECT_EQ(CurrentLanguage(), "Italiano");
    EXPECT_EQ(window->LblProgress->text(), "Nessuna elaborazione");
    EXPECT_FALSE(TIniFile(GetUserConfig()->GetIniFileName()).ValueExists("OpzioniInternazionali", "Lingua"));
}

// Presets through the window's handlers.

TEST_F(VantrelTest, SavedPresetIsListedAndLoadsBackWhenChosen)
{
    const auto window = ShowWindow();
    window->EditFormato->setCurrentIndex(1);
    // The change handler is called directly, as after a user's choice of format.
    window->EditFormato->OnChange(window->EditFormato);
    window->ChkVBR->setChecked(true);
    window->EditBitRateMassimo->setCurrentIndex(6);
    window->ChkCopyright->setChecked(true);
    window->EditDirectory->setText("/music/rips");
    window->EditFormatoFile->SetText("[TrackNumber] [TrackTitle]");
    // The name dialog answers "Rock" when the save button asks for one.
    dialogs->answers = {QString("Rock")};
    window->BtnSalvaCombinazione->click();

    const QString path = PresetPath("Rock");
    ASSERT_TRUE(QFile::exists(path));
    TStringList sections;
    TIniFile(path).ReadSections(sections);
    // The preset file holds a single section, named by the file's own path.
    EXPECT_EQ(sections.ToStringList(), QStringList{path});
    TStringList keys;
    TIniFile(path).ReadSection(path, keys);
    // The keys are listed in the order they are written to the preset file.
    EXPECT_EQ(keys.ToStringList(), (QStringList{"Formato", "BitRate", "Frequenza", "VBR", "BitRateMassimo", "Originale",
                                                "Copyright", "Privato", "FormatoFile", "FormatoFolder", "Directory",
                                                "DeleteWav"}));
    EXPECT_EQ(ItemsOf(window->EditCombinazione), QStringList{"Rock"});

    // Every option is reset or changed here, so the checks below can only pass if choosing the
    // preset loads it back.
    window->DefaultOptions();
    window->ChkCopyright->setChecked(false);
    window->EditDirectory->clear();
    window->EditCombinazione->setCurrentIndex(0);
    // The activated signal is emitted as a user's pick would be; setting the index alone loads
    // nothing.
    emit window->EditCombinazione->activated(0);
    EXPECT_EQ(window->EditFormato->Text(), "Ogg (CD->Wav->Ogg)");
    EXPECT_TRUE(window->ChkVBR->isChecked());
    EXPECT_TRUE(window->EditBitRateMassimo->isEnabled());
    EXPECT_EQ(window->EditBitRateMassimo->Text(), "320");
    EXPECT_TRUE(window->ChkCopyright->isChecked());
    EXPECT_EQ(window->EditDirectory->text(), "/music/rips");
    EXPECT_EQ(window->EditFormatoFile->Text(), "[TrackNumber] [TrackTitle]");
}

TEST_F(VantrelTest, PresetNamesOfBlanksSaveNothingAndALeadingBlankIsKept)
{
    const auto window = ShowWindow();
    // A name of blanks and a cancelled dialog save nothing; the third name keeps its leading blank
    // in both the file name and the list.
    dialogs->answers = {QString("   "), std::nullopt, QString(" Jazz")};
    window->BtnSalvaCombinazioneClick(window.get());
    window->BtnSalvaCombinazioneClick(window.get());
    EXPECT_TRUE(QDir(UserFolder() + "Presets").entryList(QDir::Files).isEmpty());
    window->BtnSalvaCombinazioneClick(window.get());
    EXPECT_TRUE(QFile::exists(PresetPath(" Jazz")));
    EXPECT_EQ(ItemsOf(window->EditCombinazione), QStringList{" Jazz"});
    EXPECT_EQ(dialogs->asked.first(), "Enter the preset name");
}

// A name that leaves the Presets folder, or one that would cut its section short.
TEST_F(VantrelTest, PresetNameThatLeavesThePresetsFolderOrBreaksItsSectionIsRefused)
{
    const auto window = ShowWindow();
    // Names that hold a separator, a parent step or a square bracket.
    for (const QString name : {"../Default", "sub/Rock", "a\\b", "..", "[Live]", "Rock ] Roll"}) {
        boxes->boxes.clear();
        dialogs->answers = {name};
        window->BtnSalvaCombinazioneClick(window.get());
        // Each refused name brings exactly one box, and that box quotes the name.
        ASSERT_EQ(boxes->boxes.size(), 1) << name.toStdString();
        EXPECT_TRUE(boxes->boxes[0].text.contains(name)) << boxes->boxes[0].text.toStdString();
    }
    // "../Default" must not reach Default.cmb in the user folder.
    EXPECT_FALSE(QFile::exists(UserFolder() + "Default.cmb"));
    EXPECT_TRUE(QDir(UserFolder() + "Presets").entryList(QDir::Files).isEmpty());
}

TEST_F(VantrelTest, RefillingThePresetListLoadsNothing)
{
    const auto window = ShowWindow();
    window->EditBitRate->setCurrentIndex(0);
    dialogs->answers = {QString("Low")};
    window->BtnSalvaCombinazioneClick(window.get());
    // Index 11 is "320"; refilling the list and setting its index without activated must not load
    // the "Low" preset over it.
    window->EditBitRate->setCurrentIndex(11);
    window->RefreshPresetList();
    window->EditCombinazione->setCurrentIndex(0);
    EXPECT_EQ(window->EditBitRate->Text(), "320");
}

TEST_F(VantrelTest, WavFormatClearsAndDisablesDeleteWavAndMp3ChecksItAgain)
{
    const auto window = ShowWindow();
    // Index 2 is the Wav format, whose code is "WAV".
    window->EditFormato->setCurrentIndex(2);
    emit window->EditFormato->activated(2);
    EXPECT_EQ(window->FormatCode(), "WAV");
    EXPECT_FALSE(window->ChkDeleteWav->isChecked());
    EXPECT_FALSE(window->ChkDeleteWav->isEnabled());
    // Going back to Mp3 checks Delete Wav again and enables it.
    window->EditFormato->setCurrentIndex(0);
    emit window->EditFormato->activated(0);
    EXPECT_TRUE(window->ChkDeleteWav->isChecked());
    EXPECT_TRUE(window->ChkDeleteWav->isEnabled());
}

TEST_F(VantrelTest, LoadedPresetKeepsItsDeleteWavExceptForWav)
{
    const auto window = ShowWindow();
    // A preset's own DeleteWav is kept for non-Wav formats.
    window->LoadPreset(WritePreset("Keep", {{"DeleteWav", "False"}}));
    EXPECT_FALSE(window->ChkDeleteWav->isChecked());
    EXPECT_TRUE(window->ChkDeleteWav->isEnabled());
    // With the Wav format, Delete Wav ends unchecked and disabled even though the preset says
    // True.
    window->LoadPreset(WritePreset("Keep", {{"Formato", "Wav (CD->Wav)"}, {"DeleteWav", "True"}}));
    EXPECT_FALSE(window->ChkDeleteWav->isChecked());
    EXPECT_FALSE(window->ChkDeleteWav->isEnabled());
}

TEST_F(VantrelTest, LoadedValuesThatMatchNoItemLeaveNoSelection)
{
    const auto window = ShowWindow();
    // No bit-rate item reads "100" and no format item reads "Flac".
    window->LoadPreset(WritePreset("Odd", {{"BitRate", "100"}, {"Formato", "Flac"}}));
    // The bit rate loses its selection, while the format text still reads the Mp3 item.
    EXPECT_EQ(window->EditBitRate->currentIndex(), -1);
    EXPECT_EQ(window->EditFormato->Text(), "Mp3 (CD->Wav->Mp3)");
}

TEST_F(VantrelTest, DefaultPresetIsSavedOnlyWhenConfirmed)
{
    const auto window = ShowWindow();
    // The first click is answered No and writes nothing; the second is answered Yes and writes
    // Default.cmb.
    boxes->answers = {7, 6};
    window->BtnCombinazioneDefaultClick(window.get());
    EXPECT_FALSE(QFile::exists(UserFolder() + "Default.cmb"));
    window->BtnCombinazioneDefaultClick(window.get());
    EXPECT_TRUE(QFile::exists(UserFolder() + "Default.cmb"));
    EXPECT_EQ(boxes->boxes[0].text, "Use the current options at every start?");
    EXPECT_EQ(boxes->boxes[0].caption, "Sorvik - Confirm operation");
}

// Status line, log and tray.

TEST_F(VantrelTest, EveryStatusLevelSetsLedLabelLogAndTrayHint)
{
    const auto window = ShowWindow();
    // Levels 0 to 2 each light one LED and prefix the log line; level 7 lights none and adds no
    // prefix.
    const struct {
        int level;
        const char* prefix;
        bool green, yellow, red;
    } cases[] = {
        {0, "APP_MSG OK: ", true, false, false},
        {1, "APP_MSG WT: ", false, true, false},
        {2, "APP_MSG KO: ", false, false, true},
        {7, "", false, false, false},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("Step %1").arg(c.level);
        window->SetStatus(c.level, text);
        EXPECT_EQ(window->LedGreen->isVisibleTo(window.get()), c.green) << c.level;
        EXPECT_EQ(window->LedYellow->isVisibleTo(window.get()), c.yellow) << c.level;
        EXPECT_EQ(window->LedRed->isVisibleTo(window.get()), c.red) << c.level;
        EXPECT_EQ(window->LblProgress->text(), text);
        // The tray hint is the window title, a dash, and the status text.
        EXPECT_EQ(window->TrayIcon->Hint(), "Sorvell - " + text);
        // The last log line ends with " - ", the level's prefix and the text.
        const QString line = window->Log()->Strings(window->Log()->Count() - 1);
        EXPECT_TRUE(line.endsWith(" - " + QString::fromLatin1(c.prefix) + text)) << line.toStdString();
    }
}

TEST_F(VantrelTest, LogLinesCarryDateAndTimeAndOnePerStatus)
{
    const auto window = ShowWindow();
    window->SetStatus(1, "Lettura tracce in corso");
    window->AddLogLine("Query Parsed");
    // Three lines: the first show's status, the status set here, and the added line.
    ASSERT_EQ(window->Log()->Count(), 3);
    // Each line starts with today's date and a blank, then a time with an optional AM or PM,
    // followed by " - ".
    const QString today = DateToStr(QDate::currentDate()) + u' ';
    const QRegularExpression time(QStringLiteral(R"(^\d{1,2}:\d\d:\d\d( [AP]M)? - )"));
    for (int i = 0; i < 3; ++i) {
        const QString line = window->Log()->Strings(i);
        EXPECT_TRUE(line.startsWith(today)) << line.toStdString();
        EXPECT_TRUE(time.match(line.mid(today.size())).hasMatch()) << line.toStdString();
    }
    // The first line is the status written by the first show.
    EXPECT_TRUE(window->Log()->Strings(0).endsWith(" - APP_MSG OK: No processing"));
    EXPECT_TRUE(window->Log()->Strings(2).endsWith(" - Query Parsed"));
}
