/*
 * Builds menu trees on QAction and QMenu. Each item keeps a guarded pointer to its parent item and
 * creates its own QMenu on the first Insert; Count and Items read that menu's action list. Insert
 * and Remove keep the parent link and the menu's actions in step, and the destructor undoes both.
 * TMenu holds a root item whose sub-items TMainMenu adds to a menu bar and TPopupMenu pops up.
 */
#include "vcl/widgets/Menus.h"

#include "vcl/core/Exception.h"

namespace {

const QString kSeparatorCaption = QStringLiteral("-");

} // namespace

TActionItem::TActionItem(TComponent* owner) : QAction(owner ? owner->Object() : nullptr), TComponent(this, owner)
{
    // OnClick fires on each trigger, with the item as sender.
    connect(this, &QAction::triggered, this, [this] { Fire(OnClick, this); });
}

void TActionItem::SetHint(const QString& hint)
{
    // The hint is the tool tip and the status tip; Hint reads the status tip.
    setToolTip(hint);
    setStatusTip(hint);
}

TMenuItem::TMenuItem(TComponent* owner) : TActionItem(owner) {}

TMenuItem::~TMenuItem()
{
    // Leaves the parent's menu first, so that menu holds no freed action.
    if (m_parent)
        m_parent->Remove(this);
    // Goes backwards so each removal shifts no index still to visit. Sub-items are only unlinked
    // here; their owner frees them.
    for (int i = Count() - 1; i >= 0; --i)
        Remove(Items(i));
    // Detaches the QMenu from the action before m_menu frees it after this body.
    setMenu(static_cast<QMenu*>(nullptr));
}

QString TMenuItem::Caption() const
{
    return isSeparator() ? kSeparatorCaption : TActionItem::Caption();
}

void TMenuItem::SetCaption(const QString& caption)
{
    // A separator with a text is drawn as a titled section: it keeps none.
    const bool separator = caption == kSeparatorCaption;
    setSeparator(separator);
    TActionItem::SetCaption(separator ? QString() : caption);
}

int TMenuItem::Count() const
{
    return m_menu ? static_cast<int>(m_menu->actions().size()) : 0;
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The cast holds because only TMenuItems are put in through Insert.
    return static_cast<TMenuItem*>(m_menu->actions().at(index));
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (index < 0 || index > Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    // An item must be removed from its parent before it is inserted elsewhere.
    if (item->m_parent)
        throw Exception(QStringLiteral("Menu inserted twice"));
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        setMenu(m_menu.get());
    }
    // An index equal to Count() gives no action to insert before, so the item is appended.
    QAction* before = index < Count() ? m_menu->actions().at(index) : nullptr;
    m_menu->insertAction(before, item);
    item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    // An item that belongs to another parent is left as it is.
    if (!m_menu || item->m_parent != this)
        return;
    m_menu->removeAction(item);
    item->m_parent = nullptr;
}

// The root item is a QObject child of the menu, which frees it.
TMenu::TMenu(TComponent* owner)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner), m_items(new TMenuItem(this))
{
}

void TMainMenu::ShowIn(QMenuBar* bar) const
{
    // Adds the same actions, so a bar entry with sub-items shows that item's own menu.
    for (int i = 0; i < Items()->Count(); ++i)
        bar->addAction(Items()->Items(i));
}

void TPopupMenu::Popup(const QPoint& globalPosition) const
{
    if (Menu())
        Menu()->popup(globalPosition);
}
