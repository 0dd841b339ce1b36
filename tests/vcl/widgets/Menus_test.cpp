/*
 * Checks how TMenuItem keeps its sub-items, parents and owners. The fixture's form owns every item
 * made by Item and the root, so ComponentCount shows which of them still exist. Items are added,
 * inserted, moved and deleted, and the captions read back through Captions give the resulting
 * order. Caption and hint are checked against the Qt action properties they set.
 */
#include "vcl/core/Exception.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/Menus.h"

#include <gtest/gtest.h>

namespace {

class MenusTest : public ::testing::Test {
protected:
    TForm form{nullptr};
    // Owned by the form, so it and every item from Item count in form.ComponentCount().
    TMenuItem* root = new TMenuItem(&form);

    TMenuItem* Item(const char* caption)
    {
        auto* item = new TMenuItem(&form);
        item->SetCaption(QString::fromUtf8(caption));
        return item;
    }
    QStringList Captions(const TMenuItem* parent) const
    {
        QStringList captions;
        for (int i = 0; i < parent->Count(); ++i)
            captions.append(parent->Items(i)->Caption());
        return captions;
    }
};

TEST_F(MenusTest, SubItemsInTheirOrder)
{
    // No submenu exists until the first item is added.
    EXPECT_EQ(root->SubMenu(), nullptr);
    root->Add(Item("b"));
    root->Add(Item("d"));
    root->Insert(0, Item("a"));
    // Index 2 goes between b and d.
    root->Insert(2, Item("c"));
    EXPECT_EQ(Captions(root), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(root->Items(1)->Parent(), root);
    EXPECT_EQ(root->menu(), root->SubMenu());
    // Index 9 is beyond the count of 4, and reading Items(4) is one past the end; both throw.
    EXPECT_THROW(root->Insert(9, Item("x")), Exception);
    EXPECT_THROW(root->Items(4), Exception);
}

TEST_F(MenusTest, AnItemBelongsToOneParent)
{
    TMenuItem* item = Item("a");
    root->Add(item);
    auto* other = new TMenuItem(&form);
    // An item that already has a parent cannot be added elsewhere until it is removed.
    EXPECT_THROW(other->Add(item), Exception);
    root->Remove(item);
    EXPECT_EQ(item->Parent(), nullptr);
    other->Add(item);
    EXPECT_EQ(Captions(other), QStringList{"a"});
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(MenusTest, AFreedItemLeavesItsParentAndOwner)
{
    root->Add(Item("a"));
    root->Add(Item("b"));
    delete root->Items(0);
    EXPECT_EQ(Captions(root), QStringList{"b"});
    // The form owned root, a and b; deleting a leaves 2.
    EXPECT_EQ(form.ComponentCount(), 2);
}

TEST_F(MenusTest, AFreedParentReleasesItsItems)
{
    TMenuItem* item = Item("a");
    root->Add(item);
    delete root;
    EXPECT_EQ(item->Parent(), nullptr);
    // Deleting root leaves only item owned by the form, and the item no longer has a parent.
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST_F(MenusTest, DashCaptionIsASeparatorAndHintIsToolAndStatusTip)
{
    TMenuItem* item = Item("-");
    EXPECT_TRUE(item->isSeparator());
    EXPECT_EQ(item->Caption(), QStringLiteral("-"));
    // A separator with a text is drawn as a titled section.
    EXPECT_EQ(item->text(), QString());
    item->SetCaption(QStringLiteral("&Open"));
    EXPECT_FALSE(item->isSeparator());
    EXPECT_EQ(item->text(), QStringLiteral("&Open"));
    item->SetHint(QStringLiteral("Opens a file"));
    EXPECT_EQ(item->Hint(), QStringLiteral("Opens a file"));
    // The hint is also the action's status tip.
    EXPECT_EQ(item->statusTip(), QStringLiteral("Opens a file"));
}

} // namespace
