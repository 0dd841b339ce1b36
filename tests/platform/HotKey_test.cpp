/*
 * Checks TfisHotKey's global hot keys against a private Xvfb server: server.XdoTool types keys,
 * WaitFor polls until a press count is reached, and each Counted owns a key that counts its
 * OnHotKey calls. The cases cover lock keys, near-miss keys, a combination another X client
 * already holds, releasing the grab on disable, keys without a keycode, and running with no
 * DISPLAY.
 */
#include "platform/desktop/HotKey.h"

#include "support/OtherXClient.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class HotKeyOnX : public ::testing::Test {
protected:
    XvfbServer server;

    void SetUp() override
    {
        // Without a running server, every test of this fixture is skipped instead of failed.
        if (!server.Started())
            GTEST_SKIP() << "Xvfb is not installed";
    }

    struct Counted {
        TfisHotKey key{nullptr};
        int presses = 0;
        explicit Counted(QKeyCombination combination)
        {
            // The handler captures this, so a Counted must not be copied or moved once built.
            key.OnHotKey = [this](TObject*) { ++presses; };
            key.SetKey(combination);
        }
    };
};

TEST_F(HotKeyOnX, FiresForItsCombinationOnlyAlsoWithNumLockOn)
{
    EXPECT_TRUE(TfisHotKey::IsAvailable());
    Counted play(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_P));
    ASSERT_TRUE(play.key.Active());
    ASSERT_TRUE(server.XdoTool({"key", "ctrl+alt+p"}));
    EXPECT_TRUE(WaitFor([&] { return play.presses == 1; }));
    ASSERT_TRUE(server.XdoTool({"key", "ctrl+p", "alt+p", "p"}));
    ASSERT_TRUE(server.XdoTool({"key", "Num_Lock", "ctrl+alt+p", "Num_Lock"}));
    EXPECT_TRUE(WaitFor([&] { return play.presses == 2; })) << "NumLock";
    ASSERT_TRUE(server.XdoTool({"key", "Caps_Lock", "ctrl+alt+p", "Caps_Lock"}));
    EXPECT_TRUE(WaitFor([&] { return play.presses == 3; })) << "CapsLock";
    // Flushes pending events, so a late extra firing from a near miss or a lock key would show in
    // the final count.
    QCoreApplication::processEvents();
    EXPECT_EQ(play.presses, 3);
}

TEST_F(HotKeyOnX, FunctionCursorAndKeypadKeysFireForTheirOwnKeyOnly)
{
    const struct {
        QKeyCombination combination;
        const char* pressed;
        // Near misses that must not fire it.
        QStringList others;
    } cases[] = {
        {QKeyCombination(Qt::NoModifier, Qt::Key_F8), "F8", {"F7", "shift+F8"}},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Left), "ctrl+Left", {"Left", "ctrl+KP_Left"}},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), "KP_Add", {"plus", "equal", "KP_Subtract"}},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Delete), "alt+Delete", {"alt+KP_Delete", "Delete"}},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_5), "KP_5", {"5"}},
    };
    // Pressed after the others: once it has fired, they have been seen.
    Counted sentinel(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z));
    ASSERT_TRUE(sentinel.key.Active());
    for (const auto& c : cases) {
        Counted key(c.combination);
        ASSERT_TRUE(key.key.Active()) << c.pressed;
        // Reset for each case, so the wait below counts only this round's ctrl+alt+z.
        sentinel.presses = 0;
        ASSERT_TRUE(server.XdoTool(QStringList{"key"} + c.others + QStringList{"ctrl+alt+z"}));
        ASSERT_TRUE(WaitFor([&] { return sentinel.presses == 1; }));
        EXPECT_EQ(key.presses, 0) << c.pressed;
        ASSERT_TRUE(server.XdoTool({"key", c.pressed}));
        EXPECT_TRUE(WaitFor([&] { return key.presses == 1; })) << c.pressed;
    }
}

TEST_F(HotKeyOnX, AKeyAnotherClientHoldsStaysInactiveWhileTheOthersWork)
{
    OtherXClient other;
    // Another X client grabs the same ctrl+alt+s first, so taken cannot grab it and reports
    // inactive, while next is unaffected.
    ASSERT_TRUE(other.Grab('s', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    Counted taken(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_S));
    Counted next(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N));
    EXPECT_FALSE(taken.key.Active());
    ASSERT_TRUE(next.key.Active());
    ASSERT_TRUE(server.XdoTool({"key", "ctrl+alt+s", "ctrl+alt+n"}));
    EXPECT_TRUE(WaitFor([&] { return next.presses == 1; }));
    EXPECT_EQ(taken.presses, 0);
}

TEST_F(HotKeyOnX, DisablingReleasesTheKeyForOtherXClients)
{
    Counted escape(QKeyCombination(Qt::NoModifier, Qt::Key_Escape));
    ASSERT_TRUE(escape.key.Active());
    // While escape holds the grab, another client cannot take the key; after SetEnabled(false) it
    // can, and the pressed key no longer reaches escape.
    EXPECT_FALSE(OtherXClient().Grab(0xff1b, 0));
    escape.key.SetEnabled(false);
    EXPECT_FALSE(escape.key.Active());
    EXPECT_TRUE(OtherXClient().Grab(0xff1b, 0));
    ASSERT_TRUE(server.XdoTool({"key", "Escape"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(escape.presses, 0);
}

TEST_F(HotKeyOnX, AKeyWithoutAKeycodeIsRefused)
{
    // Keycode 0 would take every key of the keyboard.
    Counted none(QKeyCombination(Qt::ControlModifier, Qt::Key_unknown));
    // Braces, because parentheses here would declare a function named empty.
    Counted empty{QKeyCombination()};
    EXPECT_FALSE(none.key.Active());
    EXPECT_FALSE(empty.key.Active());
    ASSERT_TRUE(server.XdoTool({"key", "ctrl+q"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(none.presses + empty.presses, 0);
}

TEST(HotKeyWithoutX, GrabsNothing)
{
    // With no DISPLAY there is no X server to reach, so IsAvailable is false and SetKey leaves the
    // key inactive.
    qunsetenv("DISPLAY");
    EXPECT_FALSE(TfisHotKey::IsAvailable());
    TfisHotKey key(nullptr);
    key.SetKey(QKeyCombination(Qt::ControlModifier, Qt::Key_P));
    EXPECT_FALSE(key.Active());
}

} // namespace
