// Preset files: round trip, the section named by the path, defaults, format codes, names.

#include "RipperTest.h"

#include "ripper/Presets.h"
#include "Support/core/Configurazione.h"
#include "vcl/core/IniFile.h"

#include <QFile>

namespace {

// Opens the configuration under this name before each test and frees it afterwards, so each test
// starts from the program folder that RipperTest copies.
class PresetsTest : public RipperTest {
protected:
    PresetsTest() { InitConfigurations(QStringLiteral("Grelvant\\Sorvell")); }
    ~PresetsTest() override { FreeConfigurations(); }
};

// A preset with every field set, used both as the input written and as the result expected on
// reading.
TPresetOptions Custom()
{
    TPresetOptions o;
    o.Formato = "Ogg (CD->Wav->Ogg)";
    o.BitRate = "192";
    o.Frequenza = "32000";
    o.VBR = true;
    o.BitRateMassimo = "256";
    o.Originale = true;
    o.Copyright = true;
    o.Privato = true;
    o.FormatoFile = "[TrackNumber] - [TrackTitle]";
    o.FormatoFolder = "[CdTitle]";
    o.Directory = "/music/Rips";
    o.DeleteWav = false;
    return o;
}

// Checks all twelve fields with one expectation each, so a failure names the field that differs.
void ExpectEqual(const TPresetOptions& a, const TPresetOptions& b)
{
    EXPECT_EQ(a.Formato, b.Formato);
    EXPECT_EQ(a.BitRate, b.BitRate);
    EXPECT_EQ(a.Frequenza, b.Frequenza);
    EXPECT_EQ(a.VBR, b.VBR);
    EXPECT_EQ(a.BitRateMassimo, b.BitRateMassimo);
    EXPECT_EQ(a.Originale, b.Originale);
    EXPECT_EQ(a.Copyright, b.Copyright);
    EXPECT_EQ(a.Privato, b.Privato);
    EXPECT_EQ(a.FormatoFile, b.FormatoFile);
    EXPECT_EQ(a.FormatoFolder, b.FormatoFolder);
    EXPECT_EQ(a.Directory, b.Directory);
    EXPECT_EQ(a.DeleteWav, b.DeleteWav);
}

} // namespace

TEST_F(PresetsTest, WrittenOptionsReadBackUnderTheSamePath)
{
    const QString path = temp.File("Rock.cmb");
    WritePresetFile(path, Custom());
    ExpectEqual(ReadPresetFile(path, TPresetOptions{}), Custom());
    // The section is the file's own path, and booleans are stored as the text True or False.
    EXPECT_EQ(TIniFile(path).ReadString(path, "VBR", ""), "True");
    EXPECT_EQ(TIniFile(path).ReadString(path, "DeleteWav", ""), "False");
}

TEST_F(PresetsTest, FileMovedElsewhereReadsAsDefaultsAndTheCurrentValues)
{
    const QString path = temp.File("Rock.cmb");
    WritePresetFile(path, Custom());
    const QString moved = temp.File("Moved.cmb");
    ASSERT_TRUE(QFile::rename(path, moved));
    TPresetOptions current;
    current.Copyright = true;
    current.Directory = "/current";
    current.BitRate = "320";
    const TPresetOptions read = ReadPresetFile(moved, current);
    TPresetOptions expected;
    expected.Copyright = true;
    expected.Directory = "/current";
    ExpectEqual(read, expected);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PresetsTest, OnlyTheExactTextTrueChecksABox)
{
    const QString path = temp.File("Flags.cmb");
    TIniFile ini(path);
    ini.WriteString(path, "VBR", "true");
    ini.WriteString(path, "Originale", "True");
    ini.WriteString(path, "DeleteWav", "1");
    // Reading compares with True exactly, so "true" and "1" leave a box unchecked.
    const TPresetOptions read = ReadPresetFile(path, TPresetOptions{});
    EXPECT_FALSE(read.VBR);
    EXPECT_TRUE(read.Originale);
    EXPECT_FALSE(read.DeleteWav);
}

TEST_F(PresetsTest, SavingKeepsOtherKeysOfTheSection)
{
    const QString path = temp.File("Extra.cmb");
    TIniFile(path).WriteString(path, "Note", "mine");
    // Writing a preset sets its own keys and leaves a key it does not write, here Note, in place.
    WritePresetFile(path, Custom());
    EXPECT_EQ(TIniFile(path).ReadString(path, "Note", ""), "mine");
}

TEST(FormatCodeTest, CapitalsUpToTheFirstBlank)
{
    // The code is the text before the first blank, in capitals; text without a blank, such as
    // Flac, gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"Mp3 (CD->Wav->Mp3)", "MP3"}, {"Ogg (CD->Wav->Ogg)", "OGG"}, {"Wav (CD->Wav)", "WAV"}, {"Flac", ""}, {"", ""},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(FormatCode(text), code) << text;
}

TEST_F(PresetsTest, PresetFileLiesInThePresetsFolderOrNowhere)
{
    // Blanks inside a name are kept. A name with a slash, a backslash, two dots in a row or a
    // square bracket gives an empty path.
    EXPECT_EQ(PresetFilePath("Rock"), UserFolder() + "Presets/Rock.cmb");
    EXPECT_EQ(PresetFilePath(" Rock "), UserFolder() + "Presets/ Rock .cmb");
    for (const char* name : {"../Rock", "a/b", "a\\b", "..", "x..y", "[Rock]", "Rock]", "a[b"})
        EXPECT_EQ(PresetFilePath(name), "") << name;
}
