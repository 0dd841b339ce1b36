/*
 * Checks the ownership model shared by the wrapped components. Each class keeps its
 * component-library class name in Qt's meta-object, joins its owner's component list in creation
 * order, and takes the owner as Qt parent unless a separate visual parent is passed. Parameterised
 * suites build each class through Make factories. The Ownership tests cover lookup by name, names
 * that must be unique per owner, and leaving the owner's list when a component is deleted
 * directly, by its visual parent or by its owner.
 */
#include "vcl/core/Exception.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Factory = std::function<TComponent*(TForm*)>;

// Type-erases the construction of T so that cases for different classes fit into one
// ::testing::Values list.
template <class T>
Factory Make()
{
    return [](TForm* owner) { return new T(owner); };
}

struct ClassCase {
    const char* className;
    Factory make;
};

class EveryClass : public ::testing::TestWithParam<ClassCase> {};

// The class name is what translation, dump and colour schemes go by.
TEST_P(EveryClass, HasTheComponentLibrarysClassNameAndJoinsItsOwner)
{
    TForm form(nullptr);
    TComponent* component = GetParam().make(&form);
    // className comes from the Qt meta-object of the wrapped QObject and must match the
    // component-library name exactly.
    EXPECT_STREQ(component->Object()->metaObject()->className(), GetParam().className);
    // The owner does not count itself, so even the nested TForm case gives a count of 1.
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), component);
    EXPECT_EQ(component->Owner(), &form);
    EXPECT_EQ(component->Object()->parent(), &form);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, EveryClass,
    ::testing::Values(ClassCase{"TForm", Make<TForm>()}, ClassCase{"TLabel", Make<TLabel>()},
                      ClassCase{"TEdit", Make<TEdit>()}, ClassCase{"TMaskEdit", Make<TMaskEdit>()},
                      ClassCase{"TButton", Make<TButton>()}, ClassCase{"TBitBtn", Make<TBitBtn>()},
                      ClassCase{"TSpeedButton", Make<TSpeedButton>()}, ClassCase{"TCheckBox", Make<TCheckBox>()},
                      ClassCase{"TGroupBox", Make<TGroupBox>()}, ClassCase{"TComboBox", Make<TComboBox>()},
                      ClassCase{"TPanel", Make<TPanel>()}, ClassCase{"TListView", Make<TListView>()},
                      ClassCase{"TMenuItem", Make<TMenuItem>()}, ClassCase{"TRxSpeedButton", Make<TRxSpeedButton>()},
                      ClassCase{"TSpeedItem", Make<TSpeedItem>()}, ClassCase{"TSecretPanel", Make<TSecretPanel>()},
                      ClassCase{"TFlatButton", Make<TFlatButton>()},
                      ClassCase{"TFlatSpeedButton", Make<TFlatSpeedButton>()},
                      ClassCase{"TFlatGroupBox", Make<TFlatGroupBox>()},
                      ClassCase{"TFlatCheckBox", Make<TFlatCheckBox>()},
                      ClassCase{"TFlatComboBox", Make<TFlatComboBox>()}, ClassCase{"TFlatPanel", Make<TFlatPanel>()},
                      ClassCase{"TFlatTitlebar", Make<TFlatTitlebar>()}, ClassCase{"TPNGButton", Make<TPNGButton>()}),
    [](const auto& info) { return std::string(info.param.className); });

// Checked through QObject::inherits by class-name string.
struct InheritsCase {
    Factory make;
    const char* base;
    bool inherits;
};

class Lineage : public ::testing::TestWithParam<InheritsCase> {};

TEST_P(Lineage, FollowsTheComponentLibrary)
{
    TForm form(nullptr);
    EXPECT_EQ(GetParam().make(&form)->Object()->inherits(GetParam().base), GetParam().inherits);
}

// The false rows pin down that look-alike classes are not subclasses of the standard control.
// TMaskEdit derives from TCustomEdit but not from TEdit, and the flat and Rx variants stand apart
// from TButton, TPanel and the rest.
INSTANTIATE_TEST_SUITE_P(Cases, Lineage,
                         ::testing::Values(InheritsCase{Make<TMaskEdit>(), "TEdit", false},
                                           InheritsCase{Make<TMaskEdit>(), "TCustomEdit", true},
                                           InheritsCase{Make<TEdit>(), "TCustomEdit", true},
                                           InheritsCase{Make<TBitBtn>(), "TButton", true},
                                           InheritsCase{Make<TFlatButton>(), "TButton", false},
                                           InheritsCase{Make<TRxSpeedButton>(), "TSpeedButton", false},
                                           InheritsCase{Make<TFlatSpeedButton>(), "TSpeedButton", false},
                                           InheritsCase{Make<TFlatComboBox>(), "TComboBox", false},
                                           InheritsCase{Make<TFlatGroupBox>(), "TGroupBox", false},
                                           InheritsCase{Make<TFlatCheckBox>(), "TCheckBox", false},
                                           InheritsCase{Make<TFlatPanel>(), "TPanel", false},
                                           InheritsCase{Make<TSecretPanel>(), "TPanel", false},
                                           InheritsCase{Make<TSpeedItem>(), "TMenuItem", false}));

TEST(Ownership, ComponentsInCreationOrderAndFoundByNameWithoutRegardToCase)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetName(QStringLiteral("PnlTop"));
    // The second argument is the visual parent. The owner still lists the button in creation
    // order, between the panel and the menu item.
    auto* button = new TButton(&form, panel);
    button->SetName(QStringLiteral("BtnOk"));
    auto* item = new TMenuItem(&form);
    item->SetName(QStringLiteral("MnuFile"));

    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(0), panel);
    EXPECT_EQ(form.Components(1), button);
    EXPECT_EQ(form.Components(2), item);
    EXPECT_EQ(button->parentWidget(), panel);
    // Lookup ignores case, so "btnok" finds "BtnOk". An unknown or empty name gives nullptr.
    EXPECT_EQ(form.FindComponent(QStringLiteral("btnok")), button);
    EXPECT_EQ(form.FindComponent(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(form.FindComponent(QString()), nullptr);
    // An index equal to the count throws Exception instead of returning null.
    EXPECT_THROW(form.Components(3), Exception);
}

TEST(Ownership, AFreedComponentLeavesItsOwnerAtOnce)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    auto* inner = new TEdit(&form, panel);
    inner->SetName(QStringLiteral("EditName"));
    new TLabel(&form);
    // Deleting the panel also deletes its Qt child inner. Both leave the owner's list at once,
    // which frees the name "EditName" for reuse.
    delete panel;
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_STREQ(form.Components(0)->Object()->metaObject()->className(), "TLabel");
    EXPECT_EQ(form.FindComponent(QStringLiteral("EditName")), nullptr);
    auto* again = new TEdit(&form);
    again->SetName(QStringLiteral("EditName"));
    EXPECT_EQ(form.FindComponent(QStringLiteral("EditName")), again);
}

TEST(Ownership, ANameInUseIsRefused)
{
    TForm form(nullptr);
    (new TButton(&form))->SetName(QStringLiteral("BtnOk"));
    auto* second = new TButton(&form);
    // Names are unique per owner regardless of case. A refused name leaves the component unnamed.
    EXPECT_THROW(second->SetName(QStringLiteral("BTNOK")), Exception);
    EXPECT_EQ(second->Name(), QString());
    second->SetName(QStringLiteral("BtnCancel"));
    // Giving a component the name it already has is not a clash with itself.
    EXPECT_NO_THROW(second->SetName(QStringLiteral("BtnCancel")));
    TForm other(nullptr);
    // Another owner has its own set of names, so "BtnOk" is free there.
    EXPECT_NO_THROW((new TButton(&other))->SetName(QStringLiteral("BtnOk")));
}

TEST(Ownership, AnOwnerFreesWhatItOwnsOutsideItsQtChildren)
{
    auto owner = std::make_unique<TForm>(nullptr);
    TForm elsewhere(nullptr);
    QPointer<TPanel> child = new TPanel(owner.get());
    // The edit is owned by owner but has elsewhere as its visual parent.
    QPointer<TEdit> placedElsewhere = new TEdit(owner.get(), &elsewhere);
    owner.reset();
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(placedElsewhere.isNull());
    // Freeing the owner also freed the edit placed elsewhere, and that edit left elsewhere's
    // children.
    EXPECT_TRUE(elsewhere.children().isEmpty());
}

TEST(Ownership, AComponentFreedByItsVisualParentLeavesItsOwner)
{
    TForm owner(nullptr);
    TForm holder(nullptr);
    auto* panel = new TPanel(&holder);
    // Owner and visual parent differ here, and the visual parent is the one deleted.
    new TEdit(&owner, panel);
    delete panel;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

} // namespace
