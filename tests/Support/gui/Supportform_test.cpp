/*
 * Tests the window helpers that enable or free every control inside a container, and the binding
 * of a window's placement to the user settings store. The nested form holds controls two panels
 * deep and inside a plain Qt scroll area, so recursion must reach through every level and through
 * non-VCL widgets. The placement tests check the section name each binding uses, and that a place
 * is written when a window is hidden or accepts its close. They also check that the stored place
 * is restored at the next show. Further cases cover a position-only binding, an inactive one, a
 * minimised close and a place off the screen.
 */
#include "Support/gui/Supportform.h"

#include "Support/core/ConfigTestFixture.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/MinModal.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/StdCtrls.h"

#include <QPointer>
#include <QScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A window with panels inside panels:
//   PnlOuter { BtnA, PnlInner { BtnB, EditC } }, and a scroll area holding PnlScrolled { BtnD }.
class NestedForm : public ::testing::Test {
protected:
    // The form is built first and owns every control below it, which are named so that
    // FindComponent can look them up.
    TForm form{nullptr};
    TPanel* outer = Named(new TPanel(&form), "PnlOuter");
    TButton* a = Named(new TButton(&form, outer), "BtnA");
    TPanel* inner = Named(new TPanel(&form, outer), "PnlInner");
    TButton* b = Named(new TButton(&form, inner), "BtnB");
    TEdit* c = Named(new TEdit(&form, inner), "EditC");
    // The scroll area is a plain Qt widget. PnlScrolled sits inside its viewport, so the helpers
    // must walk through a widget that is no component container.
    QScrollArea* scroll = new QScrollArea(&form);
    TPanel* scrolled = Named(new TPanel(&form, scroll->viewport()), "PnlScrolled");
    TButton* d = Named(new TButton(&form, scrolled), "BtnD");

    // Returns the same pointer, so each member can be created and named in one initialiser.
    template <class T>
    static T* Named(T* component, const char* name)
    {
        component->SetName(QString::fromUtf8(name));
        return component;
    }
};

TEST_F(NestedForm, EnableChildControlsReachesEveryDepth)
{
    // B is disabled before the call, so the later enable shows that true turns on even a control
    // that was off.
    b->setEnabled(false);
    EnableChildControls(&form, false);
    for (QWidget* w : std::initializer_list<QWidget*>{&form, outer, a, inner, b, c, scrolled, d})
        EXPECT_FALSE(w->isEnabledTo(nullptr) && w->isEnabled()) << w->objectName().toStdString();
    EnableChildControls(&form, true);
    for (QWidget* w : std::initializer_list<QWidget*>{&form, outer, a, inner, b, c, scrolled, d})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(NestedForm, EnableChildControlsSetsEachControlNotOnlyItsContainer)
{
    // Disabling the container sets each control's own flag, so enabling only the container
    // afterwards leaves A and B disabled. D lies outside PnlOuter and is not touched.
    EnableChildControls(outer, false);
    outer->setEnabled(true);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(d->isEnabled());
}

TEST_F(NestedForm, FreeChildControlsEmptiesTheContainerAtOnce)
{
    // QPointer turns null when its object is deleted, so this checks that B is gone right after
    // the call and is not left to a later deletion.
    QPointer<TButton> freedB = b;
    FreeChildControls(outer, false);
    EXPECT_TRUE(freedB.isNull());
    EXPECT_TRUE(outer->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(form.FindComponent(QStringLiteral("BtnB")), nullptr);
    EXPECT_EQ(form.FindComponent(QStringLiteral("PnlInner")), nullptr);
    EXPECT_EQ(form.FindComponent(QStringLiteral("PnlOuter")), outer);
    // The names of freed controls are released at once, so a new control can take the name BtnB.
    auto* again = Named(new TButton(&form, outer), "BtnB");
    EXPECT_EQ(form.FindComponent(QStringLiteral("BtnB")), again);
}

TEST_F(NestedForm, FreeChildControlsKeepsQtPlumbingAndOtherWindows)
{
    // A child window owned by the form must survive, and only that window is left among the form's
    // components.
    QPointer<TForm> owned = new TForm(&form);
    FreeChildControls(&form, false);
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_FALSE(owned.isNull());
    // The scroll area's viewport survives, but the panel inside it is freed.
    EXPECT_NE(scroll->viewport(), nullptr);
    EXPECT_TRUE(scroll->viewport()->findChildren<QWidget*>().isEmpty());
}

TEST_F(NestedForm, FreeChildControlsWithItselfFreesTheContainer)
{
    QPointer<TPanel> freedInner = inner;
    // With true, the container is freed as well, and nothing outside it is touched: its sibling A
    // stays.
    FreeChildControls(inner, true);
    EXPECT_TRUE(freedInner.isNull());
    EXPECT_EQ(form.FindComponent(QStringLiteral("EditC")), nullptr);
    EXPECT_EQ(form.FindComponent(QStringLiteral("BtnA")), a);
}

class PlacementTest : public ConfigTest {
protected:
    // The configurations are set up before each test and freed in the destructor, so each test
    // starts from its own store.
    PlacementTest() { InitConfigurations(QStringLiteral("Grelvant\\Sorvell")); }
    ~PlacementTest() override { FreeConfigurations(); }

    // A window of that name whose placement is bound to the user store.
    static std::unique_ptr<TForm> PlacedForm(const QString& name, TFormPlacement** placement = nullptr)
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetName(name);
        auto* bound = new TFormPlacement(form.get());
        BindFormPlacement(GetUserConfig(), bound, form.get());
        if (placement)
            *placement = bound;
        return form;
    }
};

TEST_F(PlacementTest, TheSectionIsTheWindowsOwnNameSharedByItsCopies)
{
    TFormPlacement* first = nullptr;
    TFormPlacement* second = nullptr;
    const auto a = PlacedForm(QStringLiteral("FormImpostazioni"), &first);
    const auto b = PlacedForm(QStringLiteral("FormImpostazioni"), &second);
    // The second copy is renamed with a _1 suffix, yet both bindings use the section of the name
    // that was asked for.
    EXPECT_EQ(b->Name(), QStringLiteral("FormImpostazioni_1"));
    EXPECT_EQ(first->IniSection(), QStringLiteral("FormImpostazioni"));
    EXPECT_EQ(second->IniSection(), QStringLiteral("FormImpostazioni"));
    EXPECT_EQ(second->Store(), GetUserConfig());
    TFormPlacement* odd = nullptr;
    // A name that holds underscores is used whole as the section.
    const auto c = PlacedForm(QStringLiteral("Form_Log_Viewer"), &odd);
    EXPECT_EQ(odd->IniSection(), QStringLiteral("Form_Log_Viewer"));
}

TEST_F(PlacementTest, SavedWhenHiddenAndRestoredAtTheNextShow)
{
    {
        const auto form = PlacedForm(QStringLiteral("FormVantrel"));
        form->show();
        form->setGeometry(40, 50, 300, 200);
        form->hide();
    }
    const TIniFile store(GetUserConfig()->GetIniFileName());
    EXPECT_EQ(store.ReadInteger(QStringLiteral("FormVantrel"), QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("FormVantrel"), QStringLiteral("Width"), -1), 300);
    // State 0 is stored for a window that is neither maximised nor minimised.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("FormVantrel"), QStringLiteral("State"), -1), 0);

    const auto again = PlacedForm(QStringLiteral("FormVantrel"));
    // The size set before the first show is replaced by the stored place of 40,50,300x200.
    again->resize(10, 10);
    again->show();
    EXPECT_EQ(again->geometry(), QRect(40, 50, 300, 200));
}

TEST_F(PlacementTest, SavedByAnAcceptedCloseAndNotByARefusedOne)
{
    const auto form = PlacedForm(QStringLiteral("FormClosing"));
    bool canClose = false;
    // The handler refuses the close until canClose is set, so the first close leaves the window
    // visible and writes no section.
    form->OnCloseQuery = [&](TObject*, bool& allowed) { allowed = canClose; };
    form->show();
    form->setGeometry(60, 70, 300, 200);
    form->close();
    ASSERT_TRUE(form->isVisible());
    const TIniFile store(GetUserConfig()->GetIniFileName());
    EXPECT_FALSE(store.SectionExists(QStringLiteral("FormClosing")));
    canClose = true;
    form->close();
    EXPECT_EQ(store.ReadInteger(QStringLiteral("FormClosing"), QStringLiteral("Left"), -1), 60);
}

// A window hidden or closed before its first show (the player's video window when no video
// played) has nothing of the user's to store.
TEST_F(PlacementTest, AWindowNeverShownKeepsTheStoredPlace)
{
    const QString section = QStringLiteral("FormUnshown");
    TIniFile store(GetUserConfig()->GetIniFileName());
    // The place is written beforehand as if by an earlier session.
    for (const auto& [key, value] : {std::pair{"Left", 40}, std::pair{"Top", 50}, std::pair{"Width", 300},
                                     std::pair{"Height", 200}})
        store.WriteInteger(section, QLatin1String(key), value);
    TFormPlacement* placement = nullptr;
    const auto form = PlacedForm(section, &placement);
    form->setGeometry(0, 0, 480, 360);
    form->hide();
    form->close();
    // Hiding, closing and saving by hand all leave the stored values as they were, and none of
    // them writes NormPos.
    placement->SavePlacement();
    EXPECT_EQ(store.ReadInteger(section, QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(store.ReadInteger(section, QStringLiteral("Width"), -1), 300);
    EXPECT_FALSE(store.ValueExists(section, QStringLiteral("NormPos")));

    form->show();
    // The first show restores the stored place. After that, a hide writes the new one: Left 60.
    EXPECT_EQ(form->geometry(), QRect(40, 50, 300, 200));
    form->setGeometry(60, 70, 320, 240);
    form->hide();
    EXPECT_EQ(store.ReadInteger(section, QStringLiteral("Left"), -1), 60);
}

TEST_F(PlacementTest, PositionOnlyAndInactive)
{
    TFormPlacement* placement = nullptr;
    {
        const auto form = PlacedForm(QStringLiteral("FormLog"), &placement);
        // With position only, the left, top, width and height are stored but the window state is
        // not.
        placement->Options = TFormPlacement::fpPosition;
        form->show();
        form->hide();
    }
    const TIniFile store(GetUserConfig()->GetIniFileName());
    EXPECT_TRUE(store.ValueExists(QStringLiteral("FormLog"), QStringLiteral("Height")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("FormLog"), QStringLiteral("State")));
    {
        const auto form = PlacedForm(QStringLiteral("FormOff"), &placement);
        // An inactive binding writes no section at all.
        placement->Active = false;
        form->show();
        form->hide();
    }
    EXPECT_FALSE(store.SectionExists(QStringLiteral("FormOff")));
}

// The settings dialog minimised (its modal-minimise takes the whole program with it) and
// closed from the task bar: it is kept as it stood before, and opens that way again; a
// minimised state kept by an earlier version opens it normal.
TEST_F(PlacementTest, AWindowClosedWhileMinimisedIsKeptAsItStoodBefore)
{
    const QString section = QStringLiteral("FormImpostazioni");
    TIniFile store(GetUserConfig()->GetIniFileName());
    // The same sequence runs for a dialog first shown normal and for one shown maximised.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        {
            const auto dialog = PlacedForm(section);
            // TMinModal is created with the dialog as its owner.
            new TMinModal(dialog.get());
            dialog->show();
            dialog->setGeometry(40, 50, 300, 200);
            if (maximised)
                dialog->showMaximized();
            dialog->showMinimized();
            ASSERT_TRUE(dialog->isMinimized());
            dialog->close();
        }
        // A close while minimised stores the state from before the minimise: 0 for normal and 2
        // for maximised. The place stays the one that was set.
        EXPECT_EQ(store.ReadInteger(section, QStringLiteral("State"), -1), maximised ? 2 : 0);
        EXPECT_EQ(store.ReadInteger(section, QStringLiteral("Left"), -1), 40);
        const auto again = PlacedForm(section);
        again->show();
        EXPECT_FALSE(again->isMinimized());
        EXPECT_EQ(again->isMaximized(), maximised);
    }
    // State 1 is written as if by an earlier version. The window must still open normal and
    // visible.
    store.WriteInteger(section, QStringLiteral("State"), 1);
    const auto old = PlacedForm(section);
    old->show();
    EXPECT_FALSE(old->isMinimized());
    EXPECT_TRUE(old->isVisible());
}

TEST_F(PlacementTest, APlaceOffTheScreenComesBackInside)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TIniFile store(GetUserConfig()->GetIniFileName());
        const QString section = QStringLiteral("FormAway");
        // Left at 50 pixels short of the screen's right edge and Top at -400 put most of the
        // window off the screen.
        for (const auto& [key, value] : {std::pair{"Left", area.right() - 50}, std::pair{"Top", -400},
                                         std::pair{"Width", 300}, std::pair{"Height", 200}})
            store.WriteInteger(section, QLatin1String(key), value);
    }
    const auto away = PlacedForm(QStringLiteral("FormAway"));
    away->show();
    // When shown, the window is moved to lie wholly inside the available area, and its stored size
    // is kept.
    EXPECT_TRUE(area.contains(away->geometry()));
    EXPECT_EQ(away->geometry().size(), QSize(300, 200));
}

} // namespace
