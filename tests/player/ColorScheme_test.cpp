/*
 * Tests the colour-scheme code. It covers the writer's two line orders, the strict reader and its
 * 1 MiB limit, a failed write that keeps the old file, and the random and guided generators driven
 * by scripted draws. The ApplyColorScheme tests build a form and paint every TColor property with
 * a marker colour. They then apply a scheme file written to a temporary folder and check, by class
 * and Tag, which properties changed.
 */
#include "player/ColorScheme.h"

#include "Support/core/ProgramRandom.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QRegularExpression>
#include <deque>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

// Hands out the numbers it was given, in order, and records each range asked for.
class ScriptedRandom : public IRandomNumbers {
public:
    explicit ScriptedRandom(std::deque<int> values) : m_values(std::move(values)) {}
    // Ignores n when choosing a value and records it so the tests can check the ranges asked for;
    // the script must hold at least as many values as the generator draws.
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

// Colour i is 0x010101 * (i + 1): index 0 gives 65793, which is (1, 1, 1), and index 10 gives
// 723723, which is (11, 11, 11).
TSchemeColors Numbered()
{
    TSchemeColors colours{};
    for (int i = 0; i < SchemeColorCount; ++i)
        colours[i] = 0x010101 * (i + 1);
    return colours;
}

// The Numbered scheme in the Current order, where ButtonFocus comes before ButtonBorder and Title
// before TextFont.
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
    // The Named order swaps ButtonFocus and ButtonBorder and moves Title after TextFont.
    EXPECT_EQ(ReadFile(named), QByteArray("Face=65793\r\nBorder=131586\r\nButtonFace=197379\r\nButtonBorder=328965\r\n"
                                          "ButtonFocus=263172\r\nScroll=394758\r\nThumb=460551\r\nTextFont=592137\r\n"
                                          "Title=526344\r\nTitleFont=657930\r\nTextBox=723723\r\n"));
    // Both orders read back to the same colours, so the reader does not depend on line order.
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
        // While fullDisk lives, the write is expected to throw an EFCreateError whose message
        // names the path and says "too large".
        const FileSizeLimit fullDisk(40);
        WriteSchemeFile(path, other, TSchemeLineOrder::Current);
        FAIL() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("too large")) << error.Message().toStdString();
    }
    // Neither the old file nor its folder changes: the old text stays and no other file is left
    // behind.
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
    // Each value must be an integer from 0 to 16777215. $FF passes as hexadecimal, but the
    // $8000000F form and the others marked false are refused. Key case is ignored and unknown keys
    // are skipped.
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
        // An empty replace means the text is used as written.
        if (!c.replace.isEmpty())
            text.replace(c.replace, c.with);
        EXPECT_EQ(ParseSchemeText(text).has_value(), c.valid) << c.name;
    }
    // The lines are in a different order and end in LF alone, and they still map to colours by
    // key.
    const std::optional<TSchemeColors> shuffled =
        ParseSchemeText("TextBox=11\nFace=1\nBorder=2\nButtonFace=3\nButtonFocus=4\nButtonBorder=5\n"
                        "Scroll=6\nThumb=7\nTitle=8\nTextFont=9\nTitleFont=10\n");
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(*shuffled, (TSchemeColors{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // A missing file gives nullopt.
    EXPECT_EQ(ReadSchemeFile(TempFolder().File("none.clr")), std::nullopt);
}

// A scheme is read up to 1 MiB, padding lines after its keys included; a byte more and the file
// is refused without its colours being looked at.
TEST(SchemeFile, AFileOfUpTo1MiBIsReadAndALargerOneRefused)
{
    TempFolder temp;
    const QByteArray scheme(kCurrentText);
    // "Padding=" is 8 bytes and CR LF is 2, which accounts for the 10, so the file is exactly
    // kMaxSchemeBytes.
    const QByteArray padding = "Padding=" + QByteArray(kMaxSchemeBytes - scheme.size() - 10, 'x') + "\r\n";
    const QString path = temp.Write("CurrentColor.clr", scheme + padding);
    ASSERT_EQ(QFileInfo(path).size(), kMaxSchemeBytes);
    EXPECT_EQ(ReadSchemeFile(path), Numbered());

    // The extra "x" makes the file one byte too long. It also turns the padding key into an
    // unknown key, so only the size can cause the refusal.
    temp.Write("CurrentColor.clr", scheme + "x" + padding);
    TFileRefusal refusal;
    // ReadSchemeText reports why it refused through refusal, while ReadSchemeFile only gives
    // nullopt.
    EXPECT_EQ(ReadSchemeText(path, refusal), std::nullopt);
    EXPECT_EQ(refusal.Why, TFileRefusal::Reason::TooLarge);
    EXPECT_EQ(refusal.MaxBytes, kMaxSchemeBytes);
    EXPECT_EQ(ReadSchemeFile(path), std::nullopt);
}

TEST(SchemeGenerators, TheRandomSchemeTakesElevenDrawsInKeyOrder)
{
    ScriptedRandom random({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 16777214});
    EXPECT_EQ(RandomSchemeColors(random), (TSchemeColors{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 16777214}));
    // All eleven draws ask for the same range, and each value becomes a colour directly in key
    // order.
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
    // In the second case the face is 250 + 39, held at 255, and the border is 5 - 78, held at 0.
    for (const Case& c : cases) {
        ScriptedRandom random(c.draws);
        EXPECT_EQ(GuidedRandomSchemeColors(random), c.expected) << c.name;
        // The ranges fix the order of the draws: a base colour from the full range, steps below
        // 30, 30 and 20, then two choices of two.
        EXPECT_EQ(random.ranges, (std::vector<int>{16777215, 30, 30, 20, 2, 2})) << c.name;
    }
}

namespace {

using TExpected = std::map<QString, TColor>;

// A scheme whose colours all differ: index i is (100 + i, 110 + i, 120 + i).
TSchemeColors Distinct()
{
    TSchemeColors colours{};
    for (int i = 0; i < SchemeColorCount; ++i)
        colours[i] = RGBColor(100 + i, 110 + i, 120 + i);
    return colours;
}

// Every colour differs, so each property's value shows which key it came from. Every channel is
// 100 or more, so none equals kUntouched.
const TSchemeColors kScheme = Distinct();
const TColor kFace = kScheme[scFace], kBorder = kScheme[scBorder], kButtonFace = kScheme[scButtonFace],
             kButtonFocus = kScheme[scButtonFocus], kButtonBorder = kScheme[scButtonBorder], kScroll = kScheme[scScroll],
             kThumb = kScheme[scThumb], kTitle = kScheme[scTitle], kTextFont = kScheme[scTextFont],
             kTitleFont = kScheme[scTitleFont], kTextBox = kScheme[scTextBox];
// What no scheme colour is.
constexpr TColor kUntouched = 0x010203;

// One class the scheme applies to: its class name, a factory that creates it on a form, and the
// properties it takes for each Tag.
struct TableClass {
    const char* name;
    std::function<TComponent*(TForm* form)> make;
    // The properties a component of the class with that Tag takes, with their colours.
    std::function<TExpected(int tag)> expected;
};

template <class T>
std::function<TComponent*(TForm*)> Make()
{
    // The form owns the new component, so destroying the form destroys it.
    return [](TForm* form) { return new T(form); };
}

// The colour pair that gives a control the text-box look.
TExpected TextBox(int)
{
    return {{"Color", kTextBox}, {"FontColor", kTextFont}};
}

const std::vector<TableClass>& TableClasses()
{
    // Tag chooses a role for some classes: a TPanel with Tag 3 is a title, 4 a thumb, 1 a text
    // box, 2 untouched, and any other Tag takes the face. For the TFlatButton with Tag 1,
    // ButtonFace is (102, 112, 122), and 40 less on every channel gives (62, 72, 82).
    static const std::vector<TableClass> classes = {
        {"TFlatButton", Make<TFlatButton>(),
         [](int tag) -> TExpected {
             // Pressed is the button face darkened by 40 on every channel for Tag 1.
             return {{"Color", kButtonFace},
                     {"ColorBorder", kButtonBorder},
                     {"ColorDown", tag == 1 ? RGBColor(62, 72, 82) : kButtonFace},
                     {"ColorFocused", kButtonFocus},
                     {"ColorHighLight", kButtonBorder},
                     {"ColorShadow", kButtonBorder}};
         }},
        {"TFlatPanel", Make<TFlatPanel>(),
         [](int tag) -> TExpected {
             if (tag == 0 || tag == 1)
                 return {{"Color", tag == 0 ? kFace : kTextBox},
                         {"ColorHighLight", kBorder},
                         {"ColorShadow", kBorder},
                         {"FontColor", kTextFont}};
             if (tag == 4)
                 return {{"Color", kScroll}};
             return {};
         }},
        {"TFlatGroupBox", Make<TFlatGroupBox>(),
         [](int) -> TExpected { return {{"Color", kFace}, {"ColorBorder", kBorder}, {"FontColor", kTextFont}}; }},
        {"TPanel", Make<TPanel>(),
         [](int tag) -> TExpected {
             switch (tag) {
             case 1:
                 return {{"Color", kTextBox}};
             case 2:
                 return {};
             case 3:
                 return {{"Color", kTitle}, {"FontColor", kTitleFont}};
             case 4:
                 return {{"Color", kThumb}};
             default:
                 return {{"Color", kFace}, {"FontColor", kTextFont}};
             }
         }},
        {"TSecretPanel", Make<TSecretPanel>(), [](int) -> TExpected { return {{"Color", kTextBox}}; }},
        {"TEdit", Make<TEdit>(), [](int tag) { return tag == 2 ? TExpected{} : TextBox(tag); }},
        {"TListBox", Make<TListBox>(), [](int tag) { return tag == 1 ? TextBox(tag) : TExpected{}; }},
        {"TTextListBox", Make<TTextListBox>(), [](int tag) { return tag == 1 ? TextBox(tag) : TExpected{}; }},
        {"TLabel", Make<TLabel>(), [](int tag) { return tag == 2 ? TExpected{} : TExpected{{"FontColor", kTextFont}}; }},
        {"TFlatScrollbar", Make<TFlatScrollbar>(),
         [](int) -> TExpected {
             return {{"ThumbBorderColor", kScroll}, {"ThumbHighlightColor", kScroll}, {"ThumbShadowColor", kScroll},
                     {"Color", kScroll},           {"ThumbColor", kThumb},          {"ThumbFocusedColor", kButtonFocus},
                     {"ButtonColor", kBorder},     {"ButtonBorderColor", kBorder}};
         }},
        {"TFlatTitlebar", Make<TFlatTitlebar>(),
         [](int) -> TExpected {
             return {{"TitlebarColor", kTitle},
                     {"FontColor", kTitleFont},
                     {"InactiveTextColor", kTitleFont},
                     {"ActiveTextColor", kTitleFont}};
         }},
        {"TFlatCheckBox", Make<TFlatCheckBox>(),
         [](int tag) -> TExpected {
             return {{"ColorBorder", kBorder},   {"FontColor", kTextFont},    {"ColorCheck", kTextFont},
                     {"ColorDown", kTextBox},    {"ColorFocused", kTextBox},  {"Color", tag == 1 ? kFace : kTextBox}};
         }},
        {"TFlatCheckListBox", Make<TFlatCheckListBox>(),
         [](int) -> TExpected {
             return {{"ColorBorder", kBorder}, {"ColorArrow", kBorder},      {"ColorCheck", kBorder},
                     {"FontColor", kTextFont}, {"Color", kTextBox},          {"ColorItemsRect", kTextBox},
                     {"ColorItemsSelect", kFace}};
         }},
        {"TFlatListBox", Make<TFlatListBox>(),
         [](int) -> TExpected {
             return {{"ColorBorder", kBorder}, {"ColorArrow", kBorder},     {"FontColor", kTextFont},
                     {"Color", kTextBox},      {"ColorItemsRect", kTextBox}, {"ColorItemsSelect", kFace}};
         }},
        {"TFlatComboBox", Make<TFlatComboBox>(),
         [](int) -> TExpected {
             return {{"ColorBorder", kBorder},
                     {"ColorArrowBackground", kBorder},
                     {"FontColor", kTextFont},
                     {"ColorArrow", kTextFont},
                     {"Color", kTextBox}};
         }},
        {"TFlatProgressBar", Make<TFlatProgressBar>(),
         [](int) -> TExpected { return {{"ColorBorder", kBorder}, {"ColorElement", kBorder}, {"Color", kFace}}; }},
    };
    return classes;
}

// Takes only the meta-properties whose type name is exactly TColor; these are what the test paints
// and checks.
QList<QMetaProperty> ColourProperties(const QObject& object)
{
    QList<QMetaProperty> properties;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QByteArray(meta->property(i).typeName()) == "TColor")
            properties.append(meta->property(i));
    return properties;
}

// What a user sees of a control the scheme must leave alone.
QStringList PaletteColours(const QWidget& widget)
{
    QStringList colours;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                           QPalette::Button, QPalette::ButtonText})
        colours << widget.palette().color(role).name();
    return colours;
}

} // namespace

// A fresh form is made for each class and each Tag from 0 to 4, so no earlier application affects
// the next.
TEST(ApplyColorScheme, EachTableClassTakesExactlyItsPropertiesAtEveryTag)
{
    TempFolder temp;
    const QString file = temp.File("CurrentColor.clr");
    WriteSchemeFile(file, kScheme, TSchemeLineOrder::Named);
    for (const TableClass& table : TableClasses()) {
        for (int tag = 0; tag <= 4; ++tag) {
            TForm form(nullptr);
            TComponent* component = table.make(&form);
            component->Tag = tag;
            QObject& object = *component->Object();
            // Requires the exact class name, so a subclass cannot stand in for a table class.
            ASSERT_STREQ(object.metaObject()->className(), table.name);
            const QList<QMetaProperty> properties = ColourProperties(object);
            // Paints every colour property first, so a property the scheme leaves alone still
            // reads kUntouched afterwards.
            for (const QMetaProperty& property : properties)
                property.write(&object, kUntouched);

            ApplyColorScheme(&form, file);

            const TExpected expected = table.expected(tag);
            // Each expected property must exist on the class; otherwise the comparison below would
            // never check it.
            for (const auto& [name, colour] : expected)
                EXPECT_GE(object.metaObject()->indexOfProperty(name.toLatin1()), 0) << table.name << " " << name.toStdString();
            for (const QMetaProperty& property : properties) {
                const auto found = expected.find(QString::fromLatin1(property.name()));
                EXPECT_EQ(property.read(&object).toInt(), found == expected.end() ? kUntouched : found->second)
                    << table.name << " Tag " << tag << " " << property.name();
            }
            // Setting a property name a class lacks would add a dynamic property, so none may
            // appear.
            EXPECT_TRUE(object.dynamicPropertyNames().isEmpty()) << table.name;
        }
    }
}

// A latching button shows its state by its pressed look alone, whatever its Tag.
TEST(ApplyColorScheme, ALatchingFlatButtonIsPressedInTheDarkenedButtonFaceAtEveryTag)
{
    TempFolder temp;
    const QString file = temp.File("CurrentColor.clr");
    WriteSchemeFile(file, kScheme, TSchemeLineOrder::Current);
    for (int tag = 0; tag <= 4; ++tag) {
        TForm form(nullptr);
        auto* button = new TFlatButton(&form);
        // A checkable button must still get the Tag 1 pressed colour whatever its own Tag.
        button->setCheckable(true);
        button->Tag = tag;
        ApplyColorScheme(&form, file);
        EXPECT_EQ(button->ColorDown(), RGBColor(62, 72, 82)) << "Tag " << tag;
        EXPECT_EQ(button->Color(), kButtonFace) << "Tag " << tag;
    }
}

TEST(ApplyColorScheme, ClassesOutsideTheTableKeepTheirColours)
{
    TempFolder temp;
    const QString file = temp.File("CurrentColor.clr");
    WriteSchemeFile(file, kScheme, TSchemeLineOrder::Current);
    const std::vector<std::function<QWidget*(TForm*)>> others = {
        [](TForm* form) { return new TComboBox(form); }, [](TForm* form) { return new TGroupBox(form); },
        [](TForm* form) { return new TButton(form); },   [](TForm* form) { return new TBitBtn(form); },
        // Descendants of table classes are not theirs.
        [](TForm* form) { return new TMaskEdit(form); },  [](TForm* form) { return new TURLLabel(form); },
    };
    for (int tag = 0; tag <= 4; ++tag) {
        for (const auto& make : others) {
            TForm form(nullptr);
            QWidget* widget = make(&form);
            // Every factory above creates a class that is also a TComponent, which Tag requires.
            dynamic_cast<TComponent*>(widget)->Tag = tag;
            const QStringList before = PaletteColours(*widget);
            ApplyColorScheme(&form, file);
            EXPECT_EQ(PaletteColours(*widget), before) << widget->metaObject()->className() << " Tag " << tag;
        }
    }
}

TEST(ApplyColorScheme, MissingKeysReadAsBlackAndAMissingFileAsTheSystemColours)
{
    TempFolder temp;
    // The text drops Thumb, gives Title a word and gives TextBox a value beyond the range. Unlike
    // the strict reader, ApplyColorScheme still applies this text.
    QString text = SchemeText(kScheme, TSchemeLineOrder::Current);
    text.remove(QRegularExpression("Thumb=\\d+\r\n"));
    text.replace(QRegularExpression("Title=\\d+"), "Title=blue");
    text.replace(QRegularExpression("TextBox=\\d+"), "TextBox=16777216");
    const QString file = temp.Write("NoThumb.clr", text.toLatin1());
    TForm form(nullptr);
    auto* thumb = new TPanel(&form);
    thumb->Tag = 4;
    auto* title = new TPanel(&form);
    title->Tag = 3;
    auto* textBox = new TPanel(&form);
    textBox->Tag = 1;
    // Left at the default Tag, so it takes the face colour.
    auto* surface = new TPanel(&form);

    ApplyColorScheme(&form, file);
    EXPECT_EQ(thumb->Color(), clBlack);
    EXPECT_EQ(title->Color(), clBlack) << "a word";
    EXPECT_EQ(title->FontColor(), kTitleFont);
    EXPECT_EQ(textBox->Color(), clBlack) << "beyond the largest colour";
    EXPECT_EQ(surface->Color(), kFace);

    // A missing file gives the system colours: the thumb clBtnFace, the title clBtnShadow with a
    // clBtnHighlight font, and the surface clBtnFace.
    ApplyColorScheme(&form, temp.File("none.clr"));
    EXPECT_EQ(thumb->Color(), clBtnFace);
    EXPECT_EQ(title->Color(), clBtnShadow);
    EXPECT_EQ(title->FontColor(), clBtnHighlight);
    EXPECT_EQ(surface->Color(), clBtnFace);

    // A folder at the file's path throws EFOpenError and leaves the colours already applied
    // unchanged.
    EXPECT_THROW(ApplyColorScheme(&form, temp.Path()), EFOpenError) << "a folder where the file should be";
    EXPECT_EQ(surface->Color(), clBtnFace);
}
