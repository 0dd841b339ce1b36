#pragma once
// Menu items and other action items: non-visual components on a QAction, parented to their
// owner. GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QAction>
#include <QMenuBar>
#include <QMenu>
#include <QPointer>
#include <memory>

// What a menu item and a speed-bar item share: caption, hint and a click event.
class TActionItem : public QAction, public TComponent {
    Q_OBJECT
public:
    explicit TActionItem(TComponent* owner);
    virtual QString Caption() const { return text(); }
    virtual void SetCaption(const QString& caption) { setText(caption); }
    // The hint set, empty when none: Qt's tool tip falls back to the caption.
    QString Hint() const { return statusTip(); }
    void SetHint(const QString& hint);

    TNotifyEvent OnClick;
};

// A menu item; it gets a QMenu when it gets sub-items. Its sub-items are owned by the owner
// (normally the window), not by the item.
class TMenuItem : public TActionItem {
    Q_OBJECT
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // The caption "-" makes the item a separator.
    QString Caption() const override;
    void SetCaption(const QString& caption) override;

    int Count() const;
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return m_parent; }
    void Add(TMenuItem* item);
    // Inserts item before position index (0 to Count()).
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // The menu that shows the sub-items, or null while there are none.
    QMenu* SubMenu() const { return m_menu.get(); }

private:
    QPointer<TMenuItem> m_parent;
    std::unique_ptr<QMenu> m_menu;
};

// A menu: a root item, owned by the menu, whose sub-items are the menu's entries.
class TMenu : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TMenu(TComponent* owner);
    TMenuItem* Items() const { return m_items; }

private:
    TMenuItem* m_items;
};

// A window's menu bar.
class TMainMenu : public TMenu {
    Q_OBJECT
public:
    using TMenu::TMenu;
    // Shows the menu's entries in bar, after what it shows already.
    void ShowIn(QMenuBar* bar) const;
};

// A menu that pops up over a control or the tray icon.
class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    using TMenu::TMenu;
    // The menu of the entries; null while there are none.
    QMenu* Menu() const { return Items()->SubMenu(); }
    void Popup(const QPoint& globalPosition) const;
};
