#include "Support/gui/MinModal.h"

#include "vcl/widgets/Application.h"
#include "vcl/widgets/Forms.h"

#include <QEvent>

namespace {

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
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner), m_form(NearestForm(owner))
{
    if (m_form)
        m_form->installEventFilter(this);
}

bool TMinModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::WindowStateChange && m_form->isMinimized()) {
            Fire(OnMinimize, this);
            MinimizeApplication();
        } else if (event->type() == QEvent::WindowActivate) {
            RestoreApplication();
        }
    }
    return QObject::eventFilter(watched, event);
}
