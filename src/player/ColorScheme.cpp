/*
 * Maps a component's exact class and Tag to the scheme colours its properties take, and reads,
 * parses, writes and generates the eleven colours of a scheme. Every value read goes through
 * SchemeValue. ParseSchemeText refuses a whole scheme when any key is missing or out of range,
 * while ApplyColorScheme's lenient path reads such a key as black. ApplySchemeColors takes each
 * component the form owns, picks the first rule that matches it and writes each colour through the
 * declared Qt property. Lines are written in one of two key orders, chosen by TSchemeLineOrder.
 */
#include "player/ColorScheme.h"

#include "Support/core/ProgramRandom.h"
#include "Support/gui/Supportaspetto.h"
#include "vcl/core/Component.h"
#include "vcl/core/Exception.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/StringList.h"
#include "vcl/core/TextCodec.h"

#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <cstring>
#include <vector>

namespace {

// The largest plain RGB value. SchemeValue refuses anything above it, and the random generators
// use it as the bound of their colour draws.
constexpr int kLargestColour = 0xFFFFFF;

// A scheme colour, darkened by an amount when one is given.
struct TSchemeSource {
    TSchemeColor index;
    // Zero means the colour is used as it is; ApplySchemeColors calls Darken only when this is
    // non-zero.
    int darken = 0;
};

struct TSchemeProperty {
    const char* name;
    TSchemeSource source;
};

// Latching: a button that stays pressed (checkable), whatever its Tag.
enum class TTagTest { Any, Is, IsNot, Latching };

// The properties a component of one exact class takes when its Tag passes the test; the first
// rule of its class that passes wins, and a rule without properties leaves it alone.
struct TSchemeRule {
    // Compared exactly with strcmp against the object's meta class name, so a subclass never
    // matches its base class's rules.
    const char* className;
    TTagTest test;
    int tag;
    std::vector<TSchemeProperty> properties;

    // True when the class name is equal and the Tag passes the rule's test. For example, a TPanel
    // with Tag 3 passes {"TPanel", Is, 3} and fails {"TPanel", Is, 4}.
    bool Matches(const QObject& component, int componentTag) const
    {
        if (std::strcmp(component.metaObject()->className(), className) != 0)
            return false;
        switch (test) {
        case TTagTest::Any:
            return true;
        case TTagTest::Is:
            return componentTag == tag;
        case TTagTest::IsNot:
            return componentTag != tag;
        case TTagTest::Latching:
            // Ignores the Tag and the rule's tag field: only the object's "checkable" property
            // decides.
            return component.property("checkable").toBool();
        }
        // Reached only for a value outside the four enumerated tests.
        return false;
    }
};

// Only ColorDown varies between the button rules; the other five properties always come from the
// button colours.
std::vector<TSchemeProperty> FlatButtonProperties(TSchemeSource down)
{
    return {{"Color", {scButtonFace}},         {"ColorBorder", {scButtonBorder}},    {"ColorDown", down},
            {"ColorFocused", {scButtonFocus}}, {"ColorHighLight", {scButtonBorder}}, {"ColorShadow", {scButtonBorder}}};
}

// Only Color varies: a checkbox with Tag 1 sits on the face colour, any other on the text box
// colour.
std::vector<TSchemeProperty> FlatCheckBoxProperties(TSchemeColor face)
{
    return {{"ColorBorder", {scBorder}}, {"FontColor", {scTextFont}}, {"ColorCheck", {scTextFont}},
            {"ColorDown", {scTextBox}},  {"ColorFocused", {scTextBox}}, {"Color", {face}}};
}

std::vector<TSchemeProperty> FlatPanelProperties(TSchemeColor face)
{
    return {{"Color", {face}}, {"ColorHighLight", {scBorder}}, {"ColorShadow", {scBorder}}, {"FontColor", {scTextFont}}};
}

std::vector<TSchemeProperty> TextBoxProperties()
{
    return {{"Color", {scTextBox}}, {"FontColor", {scTextFont}}};
}

// TFlatHint has no row: Qt's own tool tips stand in for it.
const std::vector<TSchemeRule>& SchemeRules()
{
    // Order matters because RuleFor takes the first match. A checkable TFlatButton gets the
    // darkened ColorDown whatever its Tag. A TPanel with Tag 2 stops at its empty rule and is left
    // alone before the catch-all TPanel rule can colour it, while a TPanel with Tag 7 falls
    // through to face and text font. A TEdit or TLabel with Tag 2 matches no rule at all.
    static const std::vector<TSchemeRule> rules = {
        // A latching button's pressed look is the only place its on/off state shows.
        {"TFlatButton", TTagTest::Latching, 0, FlatButtonProperties({scButtonFace, 40})},
        {"TFlatButton", TTagTest::Is, 1, FlatButtonProperties({scButtonFace, 40})},
        {"TFlatButton", TTagTest::Any, 0, FlatButtonProperties({scButtonFace})},
        {"TFlatPanel", TTagTest::Is, 0, FlatPanelProperties(scFace)},
        {"TFlatPanel", TTagTest::Is, 1, FlatPanelProperties(scTextBox)},
        {"TFlatPanel", TTagTest::Is, 4, {{"Color", {scScroll}}}},
        {"TFlatGroupBox", TTagTest::Any, 0,
         {{"Color", {scFace}}, {"ColorBorder", {scBorder}}, {"FontColor", {scTextFont}}}},
        {"TPanel", TTagTest::Is, 3, {{"Color", {scTitle}}, {"FontColor", {scTitleFont}}}},
        {"TPanel", TTagTest::Is, 4, {{"Color", {scThumb}}}},
        {"TPanel", TTagTest::Is, 1, {{"Color", {scTextBox}}}},
        {"TPanel", TTagTest::Is, 2, {}},
        {"TPanel", TTagTest::Any, 0, {{"Color", {scFace}}, {"FontColor", {scTextFont}}}},
        {"TSecretPanel", TTagTest::Any, 0, {{"Color", {scTextBox}}}},
        {"TEdit", TTagTest::IsNot, 2, TextBoxProperties()},
        {"TListBox", TTagTest::Is, 1, TextBoxProperties()},
        {"TTextListBox", TTagTest::Is, 1, TextBoxProperties()},
        {"TLabel", TTagTest::IsNot, 2, {{"FontColor", {scTextFont}}}},
        {"TFlatScrollbar", TTagTest::Any, 0,
         {{"ThumbBorderColor", {scScroll}},
          {"ThumbHighlightColor", {scScroll}},
          {"ThumbShadowColor", {scScroll}},
          {"Color", {scScroll}},
          {"ThumbColor", {scThumb}},
          {"ThumbFocusedColor", {scButtonFocus}},
          {"ButtonColor", {scBorder}},
          {"ButtonBorderColor", {scBorder}}}},
        {"TFlatTitlebar", TTagTest::Any, 0,
         {{"TitlebarColor", {scTitle}},
          {"FontColor", {scTitleFont}},
          {"InactiveTextColor", {scTitleFont}},
          {"ActiveTextColor", {scTitleFont}}}},
        {"TFlatCheckBox", TTagTest::Is, 1, FlatCheckBoxProperties(scFace)},
        {"TFlatCheckBox", TTagTest::Any, 0, FlatCheckBoxProperties(scTextBox)},
        {"TFlatCheckListBox", TTagTest::Any, 0,
         {{"ColorBorder", {scBorder}},
          {"ColorArrow", {scBorder}},
          {"ColorCheck", {scBorder}},
          {"FontColor", {scTextFont}},
          {"Color", {scTextBox}},
          {"ColorItemsRect", {scTextBox}},
          {"ColorItemsSelect", {scFace}}}},
        {"TFlatListBox", TTagTest::Any, 0,
         {{"ColorBorder", {scBorder}},
          {"ColorArrow", {scBorder}},
          {"FontColor", {scTextFont}},
          {"Color", {scTextBox}},
          {"ColorItemsRect", {scTextBox}},
          {"ColorItemsSelect", {scFace}}}},
        {"TFlatComboBox", TTagTest::Any, 0,
         {{"ColorBorder", {scBorder}},
          {"ColorArrowBackground", {scBorder}},
          {"FontColor", {scTextFont}},
          {"ColorArrow", {scTextFont}},
          {"Color", {scTextBox}}}},
        {"TFlatProgressBar", TTagTest::Any, 0,
         {{"ColorBorder", {scBorder}}, {"ColorElement", {scBorder}}, {"Color", {scFace}}}},
    };
    return rules;
}

// A linear search that returns the first rule that matches, or null when no rule fits the object's
// class and Tag.
const TSchemeRule* RuleFor(const QObject& object, int tag)
{
    for (const TSchemeRule& rule : SchemeRules())
        if (rule.Matches(object, tag))
            return &rule;
    return nullptr;
}

// Written through the declared property only: a misspelt name must not become a dynamic one.
void SetColourProperty(QObject& object, const char* name, TColor colour)
{
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfProperty(name);
    // Stops debug builds on a property name the class does not declare; in other builds the write
    // is simply skipped.
    Q_ASSERT_X(index >= 0, "ApplySchemeColors",
               qPrintable(QStringLiteral("%1 has no property %2").arg(meta->className(), name)));
    if (index >= 0)
        meta->property(index).write(&object, QVariant::fromValue(colour));
}

// Returns nothing when the key is absent, when its value is not an integer, or when the value is
// outside 0 to kLargestColour. For example, Face=255 gives 255, and Face=-1 or Face=abc gives
// nothing.
std::optional<TColor> SchemeValue(const TStrings& lines, const QString& key)
{
    int value = 0;
    if (lines.IndexOfName(key) < 0 || !TryStrToInt(lines.Values(key), value) || value < 0 || value > kLargestColour)
        return std::nullopt;
    return value;
}

// Each key is judged on its own: a bad or missing key becomes clBlack, and the others keep their
// values.
TSchemeColors LenientSchemeColors(const TStrings& lines)
{
    TSchemeColors colours{};
    for (int i = 0; i < SchemeColorCount; ++i)
        colours[i] = SchemeValue(lines, SchemeKeys()[i]).value_or(clBlack);
    return colours;
}

// The two orders differ in swapping ButtonFocus with ButtonBorder and Title with TextFont. Current
// follows the enum order. Parsing goes by key name, so either order reads back the same.
std::array<TSchemeColor, SchemeColorCount> LineOrder(TSchemeLineOrder order)
{
    if (order == TSchemeLineOrder::Current)
        return {scFace,  scBorder, scButtonFace, scButtonFocus, scButtonBorder, scScroll,
                scThumb, scTitle,  scTextFont,   scTitleFont,   scTextBox};
    return {scFace,  scBorder,   scButtonFace, scButtonBorder, scButtonFocus, scScroll,
            scThumb, scTextFont, scTitle,      scTitleFont,    scTextBox};
}

} // namespace

const QStringList& SchemeKeys()
{
    // Indexed by TSchemeColor, so each key's position must stay in step with the enum.
    static const QStringList keys = {
        QStringLiteral("Face"),        QStringLiteral("Border"),      QStringLiteral("ButtonFace"),
        QStringLiteral("ButtonFocus"), QStringLiteral("ButtonBorder"), QStringLiteral("Scroll"),
        QStringLiteral("Thumb"),       QStringLiteral("Title"),       QStringLiteral("TextFont"),
        QStringLiteral("TitleFont"),   QStringLiteral("TextBox")};
    return keys;
}

// Listed in TSchemeColor order; the values are system colours, not plain RGB.
TSchemeColors DefaultSchemeColors()
{
    return {clBtnFace, clBtnShadow, clBtnFace, clBtnHighlight, clBtnShadow, clBtnHighlight,
            clBtnFace, clBtnShadow, clBtnText, clBtnHighlight, clBtnFace};
}

// Stops at the first key that SchemeValue refuses, so a scheme with one bad line gives nothing at
// all.
std::optional<TSchemeColors> ParseSchemeText(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    TSchemeColors colours{};
    for (int i = 0; i < SchemeColorCount; ++i) {
        const std::optional<TColor> value = SchemeValue(lines, SchemeKeys()[i]);
        if (!value)
            return std::nullopt;
        colours[i] = *value;
    }
    return colours;
}

std::optional<QString> ReadSchemeText(const QString& path, TFileRefusal& refusal)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSchemeBytes, refusal);
    if (!bytes)
        return std::nullopt;
    return TextCodec::Decode(*bytes);
}

// The reason for a refusal is dropped here; callers that need it use ReadSchemeText.
std::optional<TSchemeColors> ReadSchemeFile(const QString& path)
{
    TFileRefusal refusal;
    const std::optional<QString> text = ReadSchemeText(path, refusal);
    if (!text)
        return std::nullopt;
    return ParseSchemeText(*text);
}

// ColorToRGB turns system colours such as those of DefaultSchemeColors into plain RGB, so the
// written file never holds a value that ParseSchemeText would refuse.
QString SchemeText(const TSchemeColors& colours, TSchemeLineOrder order)
{
    QString text;
    for (const TSchemeColor index : LineOrder(order))
        text += SchemeKeys()[index] + QLatin1Char('=') + QString::number(ColorToRGB(colours[index])) + QStringLiteral("\r\n");
    return text;
}

void WriteSchemeFile(const QString& path, const TSchemeColors& colours, TSchemeLineOrder order)
{
    QString error;
    // The codec's error text goes into the exception together with the path.
    if (!TextCodec::WriteTextFile(path, SchemeText(colours, order), &error))
        throw EFCreateError(path, error);
}

void ApplyColorScheme(TComponent* form, const QString& file)
{
    // The defaults stay in place unless the file exists; an existing file replaces every one of
    // the eleven colours, with bad keys becoming black.
    TSchemeColors colours = DefaultSchemeColors();
    if (QFileInfo::exists(file)) {
        TStringList lines;
        lines.LoadFromFile(file);
        colours = LenientSchemeColors(lines);
    }
    ApplySchemeColors(form, colours);
}

void ApplySchemeColors(TComponent* form, const TSchemeColors& colours)
{
    // Only the components the form owns directly are visited; a component whose class and Tag
    // match no rule is skipped untouched.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        QObject& object = *component->Object();
        const TSchemeRule* rule = RuleFor(object, component->Tag);
        if (!rule)
            continue;
        for (const TSchemeProperty& property : rule->properties) {
            // The source index picks the colour, and the rule's darken amount is then applied to
            // it when it is set.
            const TColor colour = colours[property.source.index];
            SetColourProperty(object, property.name,
                              property.source.darken ? Darken(colour, property.source.darken) : colour);
        }
    }
}

TSchemeColors RandomSchemeColors(IRandomNumbers& random)
{
    TSchemeColors colours{};
    // Eleven independent draws, one for each colour, in index order.
    for (TColor& colour : colours)
        colour = random.Next(kLargestColour);
    return colours;
}

// The draw order is fixed, so a scripted IRandomNumbers gives a repeatable scheme. Draws of base,
// 5, 7, 3, 0, 1 give faceStep 15, textStep 32, focusStep 23, darkFace true and darkFocus false.
// The face is then Darken(base, 15), the text font Darken(base, 32) and the focus Lighten(base,
// 23). For any non-negative draw, textStep exceeds faceStep by at least ten.
TSchemeColors GuidedRandomSchemeColors(IRandomNumbers& random)
{
    // The draws in this order: base, face step, text step, focus step, two sides.
    const TColor base = random.Next(kLargestColour);
    const int faceStep = random.Next(30) + 10;
    const int textStep = random.Next(30) + faceStep + 10;
    const int focusStep = random.Next(20) + 20;
    const bool darkFace = random.Next(2) == 0;
    const bool darkFocus = random.Next(2) == 0;
    const TColor dark = Darken(base, textStep);
    // Entries in TSchemeColor order. Border, button border, thumb and title share the darkened
    // colour. The button face, scroll and text box keep the base colour. The text font follows the
    // face's side.
    return {darkFace ? Darken(base, faceStep) : Lighten(base, faceStep),
            dark,
            base,
            darkFocus ? Darken(base, focusStep) : Lighten(base, focusStep),
            dark,
            base,
            dark,
            dark,
            darkFace ? dark : Lighten(base, textStep),
            Lighten(base, textStep),
            base};
}
