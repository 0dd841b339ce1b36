#include "player/ColorScheme.h"

#include "Support/core/ProgramRandom.h"
#include "vcl/core/Exception.h"

#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Hands out the numbers it was given, in order, and records each range asked for.
class ScriptedRandom : public IRandomNumbers {
public:
    explicit ScriptedRandom(std::deque<int> values) : m_values(std::move(values)) {}
    int Next(int n) override
    {
        ranges.push_back(n);
        const int value = m_values.front();
        m_values.pop_front();
        return value;
    }
    std::vector<int> ranges;

private:
    std::deque<int> m_values;
};

TSchemeColors Numbered()
{
    TSchemeColors colours{};
    for (int i = 0; i < SchemeColorCount; ++i)
        colours[i] = 0x010101 * (i + 1);
    return colours;
}

const char* const kCurrentText = "Face=65793\r\nBorder=131586\r\nButtonFace=197379\r\nButtonFocus=263172\r\n"
                                 "ButtonBorder=328965\r\nScroll=394758\r\nThumb=460551\r\nTitle=526344\r\n"
                                 "TextFont=592137\r\nTitleFont=657930\r\nTextBox=723723\r\n";

} // namespace

TEST(SchemeFile, TheTwoWritersListTheKeysInTheirOwnOrderWithCrLf)
{
    TempFolder temp;
    const QString current = temp.File("CurrentColor.clr");
    const QString named = temp.File("Named.clr");
    WriteSchemeFile(current, Numbered(), TSchemeLineOrder::Current);
    WriteSchemeFile(named, Numbered(), TSchemeLineOrder::Named);

    EXPECT_EQ(ReadFile(current), QByteArray(kCurrentText));
    EXPECT_EQ(ReadFile(named), QByteArray("Face=65793\r\nBorder=131586\r\nButtonFace=197379\r\nButtonBorder=328965\r\n"
                                          "ButtonFocus=263172\r\nScroll=394758\r\nThumb=460551\r\nTextFont=592137\r\n"
                                          "Title=526344\r\nTitleFont=657930\r\nTextBox=723723\r\n"));
    EXPECT_EQ(ReadSchemeFile(current), Numbered());
    EXPECT_EQ(ReadSchemeFile(named), Numbered());
}

TEST(SchemeFile, SystemColoursAreWrittenAsTheirRgbValues)
{
    TempFolder temp;
    const QString path = temp.File("CurrentColor.clr");
    WriteSchemeFile(path, DefaultSchemeColors(), TSchemeLineOrder::Current);

    const std::optional<TSchemeColors> read = ReadSchemeFile(path);
    ASSERT_TRUE(read);
    for (int i = 0; i < SchemeColorCount; ++i)
        EXPECT_EQ((*read)[i], ColorToRGB(DefaultSchemeColors()[i])) << SchemeKeys()[i].toStdString();
}

TEST(SchemeFile, AFailedWriteLeavesThePreviousSchemeWholeAndSaysWhy)
{
    TempFolder temp;
    const QString path = temp.Write("CurrentColor.clr", kCurrentText);
    TSchemeColors other = Numbered();
    other[scTitle] = 0xFF0000;
    try {
        const FileSizeLimit fullDisk(40);
        WriteSchemeFile(path, other, TSchemeLineOrder::Current);
        FAIL() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("too large")) << error.Message().toStdString();
    }
    EXPECT_EQ(ReadFile(path), QByteArray(kCurrentText));
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Files), QStringList{"CurrentColor.clr"});
}

TEST(SchemeFile, TheStrictReaderRefusesMissingWrongAndOutOfRangeValues)
{
    struct Case {
        const char* name;
        QString replace;
        QString with;
        bool valid;
    };
    const Case cases[] = {
        {"as written", "", "", true},
        {"a word for Face", "Face=65793", "Face=red", false},
        {"Thumb missing", "Thumb=460551\r\n", "", false},
        {"an empty value", "Title=526344", "Title=", false},
        {"above 16777215", "Title=526344", "Title=16777216", false},
        {"negative", "Title=526344", "Title=-1", false},
        {"a system colour's marker", "Title=526344", "Title=$8000000F", false},
        {"the largest colour", "Title=526344", "Title=16777215", true},
        {"hexadecimal, as the integer conversion reads it", "Title=526344", "Title=$FF", true},
        {"keys in other letter case", "ButtonFace=", "buttonface=", true},
        {"an unknown key besides", "TextBox=", "Extra=1\r\nTextBox=", true},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(kCurrentText);
        if (!c.replace.isEmpty())
            text.replace(c.replace, c.with);
        EXPECT_EQ(ParseSchemeText(text).has_value(), c.valid) << c.name;
    }
    const std::optional<TSchemeColors> shuffled =
        ParseSchemeText("TextBox=11\nFace=1\nBorder=2\nButtonFace=3\nButtonFocus=4\nButtonBorder=5\n"
                        "Scroll=6\nThumb=7\nTitle=8\nTextFont=9\nTitleFont=10\n");
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(*shuffled, (TSchemeColors{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ReadSchemeFile(TempFolder().File("none.clr")), std::nullopt);
}

TEST(SchemeGenerators, TheRandomSchemeTakesElevenDrawsInKeyOrder)
{
    ScriptedRandom random({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 16777214});
    EXPECT_EQ(RandomSchemeColors(random), (TSchemeColors{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 16777214}));
    EXPECT_EQ(random.ranges, std::vector<int>(11, 16777215));
}

TEST(SchemeGenerators, TheGuidedSchemeFollowsItsBaseColour)
{
    struct Case {
        const char* name;
        std::deque<int> draws;
        TSchemeColors expected;
    };
    const Case cases[] = {
        // Base (100, 150, 200), face step 15, text step 32, focus step 23; dark face, light focus.
        {"darker face",
         {RGBColor(100, 150, 200), 5, 7, 3, 0, 1},
         {RGBColor(85, 135, 185), RGBColor(68, 118, 168), RGBColor(100, 150, 200), RGBColor(123, 173, 223),
          RGBColor(68, 118, 168), RGBColor(100, 150, 200), RGBColor(68, 118, 168), RGBColor(68, 118, 168),
          RGBColor(68, 118, 168), RGBColor(132, 182, 232), RGBColor(100, 150, 200)}},
        // Base (250, 5, 128), face step 39, text step 78, focus step 39; light face, dark focus,
        // channels held within 0 to 255.
        {"lighter face",
         {RGBColor(250, 5, 128), 29, 29, 19, 1, 0},
         {RGBColor(255, 44, 167), RGBColor(172, 0, 50), RGBColor(250, 5, 128), RGBColor(211, 0, 89),
          RGBColor(172, 0, 50), RGBColor(250, 5, 128), RGBColor(172, 0, 50), RGBColor(172, 0, 50),
          RGBColor(255, 83, 206), RGBColor(255, 83, 206), RGBColor(250, 5, 128)}},
    };
    for (const Case& c : cases) {
        ScriptedRandom random(c.draws);
        EXPECT_EQ(GuidedRandomSchemeColors(random), c.expected) << c.name;
        EXPECT_EQ(random.ranges, (std::vector<int>{16777215, 30, 30, 20, 2, 2})) << c.name;
    }
}
