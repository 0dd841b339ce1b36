// The settings dialog opened from the main window on the ripper's own template and texts.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "Support/gui/SettingsDialogProbe.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"

#include <QTimer>
#include <functional>

namespace {

// Shows the main window before each test; RunDialog then reaches the settings dialog through the
// window's own button.
class SettingsDialogFromWindow : public RipperTest {
protected:
    SettingsDialogFromWindow() : window(ShowWindow()) {}

    // The user configuration store that the dialog edits.
    TConfigurazione& Store() { return *GetUserConfig(); }

    // Clicks the window's settings button and runs drive on the modal dialog, which drive
    // leaves by one of its buttons.
    void RunDialog(const std::function<void(TFormImpostazioni&)>& drive)
    {
        // The click returns only after the modal dialog has closed. A false value here means the
        // queued callback never ran, so the dialog never opened.
        bool driven = false;
        // The zero-delay timer fires inside the dialog's event loop, after the click has opened
        // it. A failed ASSERT_FALSE ends only this callback, not the test.
        QTimer::singleShot(0, [&] {
            ASSERT_FALSE(FormImpostazioni.isNull());
            driven = true;
            drive(*FormImpostazioni);
        });
        window->BtnImpostazioni->click();
        EXPECT_TRUE(driven);
    }

    // Every template setting as the program reads it now (stored value or default), one per
    // line.
    std::string Settings()
    {
        QStringList values;
        // Sections are walked by index, the same index that selects the dialog's tree page.
        const int sections = Store().GetSectionCaptions()->Count();
        for (int s = 0; s < sections; ++s) {
            const QString section = Store().GetTemplateSection(s);
            const auto keys = Store().GetTemplateKeys(section);
            for (int k = 0; k < keys->Count(); ++k)
                values << section + u'.' + keys->Strings(k) + u'=' + Read(section, keys->Strings(k));
        }
        // Joined into one string, so that a whole-store comparison prints every line on failure.
        return values.join(u'\n').toStdString();
    }

    QString Read(const QString& section, const QString& key)
    {
        // Each key is read with the reader for its field type, so integers and booleans compare as
        // the program uses them rather than as stored text.
        switch (Store().GetFieldType(section, key)) {
        case cftBool: return Store().ReadBool(section, key, false) ? "true" : "false";
        case cftInteger: return QString::number(Store().ReadInteger(section, key, 0));
        default: return Store().ReadString(section, key, QString());
        }
    }

    std::unique_ptr<TFormVantrel> window;
};

// What the editor of a key shows for the value the store reads.
QString Expected(TConfigurazione& store, const QString& section, const QString& key, const QStringList& languages)
{
    // Fixed-choice fields show as index:value, where index is the value's position in languages; a
    // value missing from the list gives -1.
    switch (store.GetFieldType(section, key)) {
    case cftBool: return store.ReadBool(section, key, false) ? "checked" : "unchecked";
    case cftInteger: return QString::number(store.ReadInteger(section, key, 0));
    case cftFixedChoice: {
        const QString value = store.ReadString(section, key, QString());
        return QStringLiteral("%1:%2").arg(languages.indexOf(value)).arg(value);
    }
    default: return store.ReadString(section, key, QString());
    }
}

QString EditorClass(int type)
{
    // Every type not named here, integers included, gets a TEdit.
    switch (type) {
    case cftBool: return "TCheckBox";
    case cftFixedChoice: return "TComboBox";
    default: return "TEdit";
    }
}

} // namespace

TEST_F(SettingsDialogFromWindow, ShowsEverySectionAndKeyWithItsValue)
{
    // Values written before the dialog opens, to be read back from its editors.
    Store().WriteString("CDDB", "ServerPort", "8880");
    Store().WriteInteger("CdDriver", "FinestraConfronto", 512);
    Store().WriteBool("Interfaccia", "MinimizzaTray", false);
    RunDialog([&](TFormImpostazioni& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Settings");
        EXPECT_EQ(TreeTexts(dialog), (QStringList{"Rip and encode", "International options", "Interface", "CDDB",
                                                  "Disc events", "CD reading"}));
        // No language file has been written in this test, so English is the only choice.
        const QStringList languages{"English"};
        // A tree page's index is also its section's index in the template.
        for (int page = 0; page < dialog.AlberoImpostazioni->Count(); ++page) {
            dialog.AlberoImpostazioni->SelectNode(page);
            const QString section = Store().GetTemplateSection(page);
            const auto keys = Store().GetTemplateKeys(section);
            for (int k = 0; k < keys->Count(); ++k) {
                const QString key = keys->Strings(k);
                TControl* editor = FieldEditor(dialog, key);
                ASSERT_NE(editor, nullptr) << key.toStdString();
                EXPECT_EQ(editor->Object()->metaObject()->className(), EditorClass(Store().GetFieldType(section, key)));
                EXPECT_EQ(Shown(editor), Expected(Store(), section, key, languages)) << key.toStdString();
            }
        }
        EXPECT_EQ(Shown(FieldEditor(dialog, "FinestraConfronto")), "512");
        dialog.BtnAnnulla->click();
    });
    // Opening the dialog and cancelling raised no message box.
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(SettingsDialogFromWindow, TitleStripsTakeTheScanButtonsFocusColour)
{
    window->BtnScanCD->SetFocusColor(RGBColor(100, 150, 200));
    RunDialog([&](TFormImpostazioni& dialog) {
        EXPECT_EQ(dialog.TitleColor, RGBColor(100, 150, 200));
        // Both strips take the focus colour less 20 on each channel, so 100, 150, 200 becomes 80,
        // 130, 180.
        EXPECT_EQ(dialog.PnlColSezione->Color(), RGBColor(80, 130, 180));
        EXPECT_EQ(dialog.PnlColAlbero->Color(), RGBColor(80, 130, 180));
        dialog.BtnAnnulla->click();
    });
}

TEST_F(SettingsDialogFromWindow, OkWritesTheStoreAndTheWindowTakesTheNewSettings)
{
    // Writing this file before the dialog opens makes Italiano a choice in the combo box; its one
    // line gives the scan button's caption.
    temp.Write("Kestrun/Langs/Italiano.lng", "FormVantrel.BtnScanCD.Caption=Esamina disco\r\n");
    EXPECT_EQ(window->BtnScanCD->Caption(), "Scan CD");
    RunDialog([&](TFormImpostazioni& dialog) {
        dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("CDDB"));
        Enter(FieldEditor(dialog, "ServerAddr"), "cddb.example.net");
        dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("OpzioniInternazionali"));
        auto* language = FieldEditor<TComboBox>(dialog, "Lingua");
        EXPECT_EQ(language->Items().ToStringList(), (QStringList{"English", "Italiano"}));
        Enter(language, "Italiano");
        dialog.BtnConferma->click();
    });
    // After OK the value is in the store and in RipperSettings, and the chosen language is already
    // applied to the window's captions.
    EXPECT_EQ(Store().ReadString("CDDB", "ServerAddr", QString()), "cddb.example.net");
    EXPECT_EQ(Store().ReadString("OpzioniInternazionali", "Lingua", QString()), "Italiano");
    EXPECT_EQ(RipperSettings().ServerAddr, "cddb.example.net");
    EXPECT_EQ(RipperSettings().Lingua, "Italiano");
    EXPECT_EQ(CurrentLanguage(), "Italiano");
    EXPECT_EQ(window->BtnScanCD->Caption(), "Esamina disco");
}

// The tray's copies of the Play menu show what the Play menu shows, in the language just set.
TEST_F(SettingsDialogFromWindow, TheTrayPlaybackItemsFollowTheLanguageBothWays)
{
    // The texts of a menu's items joined by |, with each separator shown as -.
    const auto shown = [](TMenuItem* menu) {
        QStringList texts;
        for (const QAction* action : menu->SubMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts.join(u'|').toStdString();
    };
    const auto switchTo = [&](const QString& language) {
        RunDialog([&](TFormImpostazioni& dialog) {
            dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("OpzioniInternazionali"));
            Enter(FieldEditor<TComboBox>(dialog, "Lingua"), language);
            dialog.BtnConferma->click();
        });
        ASSERT_EQ(CurrentLanguage(), language);
    };
    const std::string english = "Play selected track|Pause playback|Stop playback|-|Next track|Previous track|-|Eject CD";
    // The test starts in English, switches to Italian and back, and checks both times that the
    // tray copy matches the Play menu, caption included.
    ASSERT_EQ(shown(window->PopTrayPlayback), english);

    switchTo("Italiano");
    EXPECT_EQ(shown(window->PopTrayPlayback), shown(window->PopPlayback));
    EXPECT_TRUE(shown(window->PopTrayPlayback).starts_with("Riproduci traccia selezionata|"));
    EXPECT_EQ(window->PopTrayPlayback->Caption(), "Riproduci");

    switchTo("English");
    EXPECT_EQ(shown(window->PopTrayPlayback), english);
    EXPECT_EQ(window->PopTrayPlayback->Caption(), "Play");
}

TEST_F(SettingsDialogFromWindow, CancelAfterEditsOnSeveralPagesChangesNoSetting)
{
    Store().WriteString("CDDB", "ServerAddr", "cddb.example.org");
    // The snapshot includes a value written just before, so cancelling must restore that value and
    // not a default.
    const std::string before = Settings();
    RunDialog([&](TFormImpostazioni& dialog) {
        Enter(FieldEditor(dialog, "ConfermaListaFile"), "unchecked");
        dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("CDDB"));
        Enter(FieldEditor(dialog, "ServerAddr"), "altro.example.net");
        Enter(FieldEditor(dialog, "ServerPort"), "9999");
        dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("CdDriver"));
        Enter(FieldEditor(dialog, "LetturaSettori"), "40");
        dialog.AlberoImpostazioni->SelectNode(Store().IndexOfTemplateSection("Events"));
        // The edits already show in the store while the dialog is open; only cancelling undoes
        // them.
        EXPECT_NE(Settings(), before);
        dialog.BtnAnnulla->click();
    });
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(RipperSettings().ServerAddr, "cddb.example.org");
    // RipperSettings keeps the old values too: LetturaSettori stays 13 rather than the 40 typed.
    EXPECT_EQ(RipperSettings().LetturaSettori, 13);
}

TEST_F(SettingsDialogFromWindow, ClosingTheDialogLeavesTheLastStatus)
{
    // Both closing buttons are tried in turn, with the status set again before each.
    for (const char* button : {"BtnConferma", "BtnAnnulla"}) {
        // Status slot 2 shows the red light along with the text, in the window and in the tray
        // hint.
        window->SetStatus(2, "Track 3 failed");
        RunDialog([&](TFormImpostazioni& dialog) {
            static_cast<TBitBtn*>(dialog.FindComponent(QString::fromLatin1(button)))->click();
        });
        EXPECT_EQ(window->LblProgress->text(), "Track 3 failed") << button;
        EXPECT_TRUE(window->LedRed->isVisible());
        EXPECT_EQ(window->TrayIcon->Hint(), "Sorvell - Track 3 failed");
    }
}
