/*
 * Watches the nearest owning window through an event filter. When that window is minimised, it
 * fires OnMinimize and then minimises the application. When the window is activated, it restores
 * the application.
 */
#include "Support/gui/MinModal.h"

#include "vcl/widgets/Application.h"
#include "vcl/widgets/Forms.h"

#include <QEvent>

namespace {

// Walks the owner chain upward and returns the first owner whose object is a TForm, or null.
TForm* NearestForm(TComponent* owner)
{
    for (TComponent* c = owner; c; c = c->Owner()) {
        if (auto* form = qobject_cast<TForm*>(c->Object()))
            return form;
    }
    return nullptr;
}

} // namespace

TMinModal::TMinModal(TComponent* owner)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner), m_window(NearestForm(owner))
{
    if (m_window)
        m_window->installEventFilter(this);
}

TForm* TMinModal::Form() const
{
    return qobject_cast<TForm*>(m_window.data());
}

bool TMinModal::eventFilter(QObject* watched, QEvent* event)
{
    // Only the watched window's events act here; passing every event on to the base filter means
    // none are swallowed.
    if (watched == m_window.data()) {
        if (event->type() == QEvent::WindowStateChange && m_window->isMinimized()) {
            Fire(OnMinimize, this);
            MinimizeApplication();
        } else if (event->type() == QEvent::WindowActivate) {
            RestoreApplication();
        }
    }
    return QObject::eventFilter(watched, event);
}
