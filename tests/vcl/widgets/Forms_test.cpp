#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs action once the modal loop is running.
void WhenModal(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

TEST(ShowModal, ReturnsTheModalResultOfTheButtonClicked)
{
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->ModalResult = mrOk;
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    WhenModal([&] {
        EXPECT_TRUE(form.isModal());
        ok->click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isModal());
}

TEST(ShowModal, SetModalResultEndsIt)
{
    TForm form(nullptr);
    WhenModal([&] { form.SetModalResult(mrNo); });
    EXPECT_EQ(form.ShowModal(), mrNo);
}

TEST(ShowModal, ClosingTheWindowCancels)
{
    TForm form(nullptr);
    WhenModal([&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(ShowModal, AButtonWithoutModalResultLeavesItOpen)
{
    TForm form(nullptr);
    auto* apply = new TButton(&form);
    WhenModal([&] {
        apply->click();
        EXPECT_TRUE(form.isVisible());
        form.SetModalResult(mrYes);
    });
    EXPECT_EQ(form.ShowModal(), mrYes);
}

TEST(ShowModal, CloseQueryCanRefuseAndTheLoopGoesOn)
{
    TForm form(nullptr);
    bool allow = false;
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = allow;
    };
    WhenModal([&] {
        form.SetModalResult(mrOk);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ModalResult(), mrNone);
        allow = true;
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
}

TEST(ShowModal, AShowHandlerMayEndItAtOnce)
{
    TForm form(nullptr);
    form.OnShow = [&](TObject*) { form.SetModalResult(mrIgnore); };
    EXPECT_EQ(form.ShowModal(), mrIgnore);
}

TEST(Close, ActionsOfTheCloseEvent)
{
    TForm form(nullptr);
    TCloseAction action = caNone;
    form.OnClose = [&](TObject*, TCloseAction& a) { a = action; };
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    action = caHide;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(Close, FreeOnClose)
{
    QPointer<TForm> form = new TForm(nullptr);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->show();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(destroyed);
}

TEST(Events, ShowAndResize)
{
    TForm form(nullptr);
    int shows = 0;
    int resizes = 0;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        ++shows;
    };
    form.OnResize = [&](TObject*) { ++resizes; };
    form.show();
    form.resize(321, 123);
    QCoreApplication::processEvents();
    EXPECT_EQ(shows, 1);
    EXPECT_GE(resizes, 1);
    form.hide();
    form.show();
    EXPECT_EQ(shows, 2);
}

TEST(Names, AFurtherWindowOfANameGetsANumber)
{
    TForm first(nullptr);
    first.SetName(QStringLiteral("FormImpostazioni"));
    TForm second(nullptr);
    second.SetName(QStringLiteral("FormImpostazioni"));
    TForm third(nullptr);
    third.SetName(QStringLiteral("FormImpostazioni"));
    EXPECT_EQ(first.Name(), QStringLiteral("FormImpostazioni"));
    EXPECT_EQ(second.Name(), QStringLiteral("FormImpostazioni_1"));
    EXPECT_EQ(third.Name(), QStringLiteral("FormImpostazioni_2"));
    third.SetName(QStringLiteral("FormImpostazioni_2"));
    EXPECT_EQ(third.Name(), QStringLiteral("FormImpostazioni_2"));
}

TEST(Names, GetParentFormFindsTheWindowOfAControl)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    auto* button = new TButton(&form, panel);
    EXPECT_EQ(GetParentForm(button), &form);
    EXPECT_EQ(GetParentForm(nullptr), nullptr);
}

class KeyPreview : public ::testing::Test {
protected:
    TForm form{nullptr};
    TEdit* edit = new TEdit(&form);
    QList<int> keys;
    bool consume = false;

    KeyPreview()
    {
        form.OnKeyDown = [this](TObject*, int& key, Qt::KeyboardModifiers) {
            keys.append(key);
            if (consume)
                key = 0;
        };
        form.show();
        QApplication::setActiveWindow(&form);
        edit->setFocus();
    }
};

TEST_F(KeyPreview, OnTheWindowSeesKeysOfItsControlsFirstAndOnce)
{
    ASSERT_EQ(QApplication::focusWidget(), edit);
    form.SetKeyPreview(true);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    consume = true;
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F1}));
}

TEST_F(KeyPreview, OffTheControlKeepsItsKeys)
{
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

} // namespace
