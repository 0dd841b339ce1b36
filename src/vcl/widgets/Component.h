#pragma once
// Visual components on the component model of vcl/core: the visual parent is the Qt parent and
// frees the widgets. GUI thread only.

#include "vcl/core/Component.h"
#include "vcl/core/StringList.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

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
