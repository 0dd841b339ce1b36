#pragma once
// The component model the programs are built on. A component is a QObject that carries a Name
// (its object name), a Tag and an Owner. The owner keeps an ordered list of what it owns, in
// creation order; a component leaves that list the moment it is freed, so a later look-up of
// its name finds nothing. The visual parent is the Qt parent and frees the widgets; an owner
// that goes away frees what it owns outside its Qt children. GUI thread only.

#include "vcl/core/StringList.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class TComponent : public TObject {
public:
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    QObject* Object() const { return m_self; }
    QString Name() const { return m_self->objectName(); }
    // Raises Exception when another component of the same owner has that name.
    virtual void SetName(const QString& name);
    TComponent* Owner() const { return m_owner; }

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const;
    // The owned component of that name, without regard to case; null when there is none.
    TComponent* FindComponent(const QString& name) const;

    int Tag = 0;

protected:
    TComponent(QObject* self, TComponent* owner);

private:
    QObject* m_self;
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
};

// The owner's widget, which is the default visual parent of what it owns.
QWidget* OwnerWidget(TComponent* owner);

// A visual component: a widget with a hint (its tool tip) and a caption. A control that shows
// no caption keeps it as its window text, as the component library does.
class TControl : public TComponent {
public:
    QWidget* Widget() const { return m_widget; }
    QString Hint() const { return m_widget->toolTip(); }
    void SetHint(const QString& hint) { m_widget->setToolTip(hint); }
    virtual QString Caption() const { return m_widget->windowTitle(); }
    virtual void SetCaption(const QString& caption) { m_widget->setWindowTitle(caption); }

protected:
    TControl(QWidget* self, TComponent* owner) : TComponent(self, owner), m_widget(self) {}

private:
    QWidget* m_widget;
};

// Joins a Qt widget class and TControl. A null parent places the control on its owner.
template <class QtWidget>
class TControlOf : public QtWidget, public TControl {
public:
    template <class... Extra>
    explicit TControlOf(TComponent* owner, QWidget* parent = nullptr, Extra&&... extra)
        : QtWidget(parent ? parent : OwnerWidget(owner), std::forward<Extra>(extra)...), TControl(this, owner)
    {
    }
};

// A string list shown by a control (items, lines): every change calls the control back, which
// shows the list again. With rowChanged, a change of one entry's text calls that instead with
// the entry's index, so the control updates just that row.
class TControlStrings : public TStrings {
public:
    explicit TControlStrings(std::function<void()> changed, std::function<void(int index)> rowChanged = {})
        : m_changed(std::move(changed)), m_rowChanged(std::move(rowChanged))
    {
    }

protected:
    void Changed() override { m_changed(); }
    void Changed(int index) override
    {
        if (m_rowChanged)
            m_rowChanged(index);
        else
            m_changed();
    }

private:
    std::function<void()> m_changed;
    std::function<void(int index)> m_rowChanged;
};
