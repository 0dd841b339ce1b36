#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/RxCtrls.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Factory = std::function<TComponent*(TForm*)>;

template <class T>
Factory Make()
{
    return [](TForm* owner) { return new T(owner); };
}

// The colours a colour scheme sets on each class, by the names it sets them by.
struct SchemeClass {
    const char* className;
    Factory make;
    std::vector<const char*> properties;
};

class SchemeColours : public ::testing::TestWithParam<SchemeClass> {};

TEST_P(SchemeColours, EachIsAPropertyOfTheClassThatHoldsItsValue)
{
    TForm form(nullptr);
    QObject* object = GetParam().make(&form)->Object();
    EXPECT_STREQ(object->metaObject()->className(), GetParam().className);
    TColor colour = 0x102030;
    for (const char* name : GetParam().properties) {
        SCOPED_TRACE(name);
        ASSERT_GE(object->metaObject()->indexOfProperty(name), 0);
        ASSERT_TRUE(object->setProperty(name, QVariant::fromValue(colour)));
        EXPECT_EQ(object->property(name).value<TColor>(), colour);
        colour += 0x010101;
    }
    // Each kept its own value.
    colour = 0x102030;
    for (const char* name : GetParam().properties) {
        EXPECT_EQ(object->property(name).value<TColor>(), colour) << name;
        colour += 0x010101;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, SchemeColours,
    ::testing::Values(
        SchemeClass{"TFlatButton",
                    Make<TFlatButton>(),
                    {"Color", "ColorBorder", "ColorDown", "ColorFocused", "ColorHighLight", "ColorShadow"}},
        SchemeClass{"TFlatPanel", Make<TFlatPanel>(), {"Color", "ColorHighLight", "ColorShadow", "FontColor"}},
        SchemeClass{"TFlatGroupBox", Make<TFlatGroupBox>(), {"Color", "ColorBorder", "FontColor"}},
        SchemeClass{"TPanel", Make<TPanel>(), {"Color", "FontColor"}},
        SchemeClass{"TSecretPanel", Make<TSecretPanel>(), {"Color"}},
        SchemeClass{"TEdit", Make<TEdit>(), {"Color", "FontColor"}},
        SchemeClass{"TListBox", Make<TListBox>(), {"Color", "FontColor"}},
        SchemeClass{"TTextListBox", Make<TTextListBox>(), {"Color", "FontColor"}},
        SchemeClass{"TLabel", Make<TLabel>(), {"FontColor"}},
        SchemeClass{"TFlatScrollbar",
                    Make<TFlatScrollbar>(),
                    {"ThumbBorderColor", "ThumbHighlightColor", "ThumbShadowColor", "Color", "ThumbColor",
                     "ThumbFocusedColor", "ButtonColor", "ButtonBorderColor"}},
        SchemeClass{"TFlatTitlebar",
                    Make<TFlatTitlebar>(),
                    {"TitlebarColor", "FontColor", "InactiveTextColor", "ActiveTextColor"}},
        SchemeClass{"TFlatCheckBox",
                    Make<TFlatCheckBox>(),
                    {"ColorBorder", "FontColor", "ColorCheck", "ColorDown", "ColorFocused", "Color"}},
        SchemeClass{"TFlatCheckListBox",
                    Make<TFlatCheckListBox>(),
                    {"ColorBorder", "ColorArrow", "ColorCheck", "FontColor", "Color", "ColorItemsRect",
                     "ColorItemsSelect"}},
        SchemeClass{"TFlatListBox",
                    Make<TFlatListBox>(),
                    {"ColorBorder", "ColorArrow", "FontColor", "Color", "ColorItemsRect", "ColorItemsSelect"}},
        SchemeClass{"TFlatComboBox",
                    Make<TFlatComboBox>(),
                    {"ColorBorder", "ColorArrowBackground", "FontColor", "ColorArrow", "Color"}},
        SchemeClass{"TFlatProgressBar", Make<TFlatProgressBar>(), {"ColorBorder", "ColorElement", "Color"}}),
    [](const auto& info) { return std::string(info.param.className); });

} // namespace
