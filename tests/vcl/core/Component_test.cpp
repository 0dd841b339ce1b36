/*
 * Checks how a component owner tracks what it owns: creation order, lookup and naming that ignore
 * case, forgetting a component once it is freed, and freeing each owned component once when the
 * owner ends.
 */
#include "vcl/core/Component.h"
#include "vcl/core/Exception.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A component without widgets, as the engines make them.
class TPlainComponent : public QObject, public TComponent {
public:
    // Passes itself as the QObject side, so the component needs no widget.
    explicit TPlainComponent(TComponent* owner, QObject* parent = nullptr) : QObject(parent), TComponent(this, owner) {}
};

TEST(CoreComponent, OwnerListsInCreationOrderAndForgetsWhatIsFreed)
{
    TPlainComponent owner(nullptr);
    auto* first = new TPlainComponent(&owner);
    auto* second = new TPlainComponent(&owner);
    first->SetName(QStringLiteral("First"));
    ASSERT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(1), second);
    // Looking up "FIRST" finds the one named "First", because lookup ignores case.
    EXPECT_EQ(owner.FindComponent(QStringLiteral("FIRST")), first);
    delete first;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("First")), nullptr);
    EXPECT_THROW(owner.Components(1), Exception);
}

TEST(CoreComponent, OwnerFreesWhatItOwnsOnceWhetherQtChildOrNot)
{
    QPointer<QObject> child;
    QPointer<QObject> owned;
    {
        TPlainComponent owner(nullptr);
        // This one is owned and is also a Qt child of the owner. Both QPointers going null at
        // scope end show that it is freed, and that no second delete follows.
        child = new TPlainComponent(&owner, &owner);
        owned = new TPlainComponent(&owner);
    }
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(owned.isNull());
}

TEST(CoreComponent, NameTakenByASiblingIsRefused)
{
    TPlainComponent owner(nullptr);
    (new TPlainComponent(&owner))->SetName(QStringLiteral("Player"));
    auto* other = new TPlainComponent(&owner);
    // "player" clashes with the sibling "Player" despite the case difference, and the refused name
    // is not kept.
    EXPECT_THROW(other->SetName(QStringLiteral("player")), Exception);
    EXPECT_TRUE(other->Name().isEmpty());
}

} // namespace
