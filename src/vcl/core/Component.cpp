/*
 * Keeps each owner's list of owned components and frees them with the owner. The constructor
 * appends a component to its owner's list and the destructor takes it out again, so the list holds
 * only live components, in creation order. The owner's destructor first detaches every owned
 * component, then deletes those its QObject is not a Qt ancestor of. Names are the QObject's
 * object name and must be unique, without regard to case, among one owner's components.
 */
#include "vcl/core/Component.h"

#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"

#include <algorithm>
#include <utility>

namespace {

bool IsQtDescendant(const QObject* object, const QObject* ancestor)
{
    for (const QObject* p = object->parent(); p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

} // namespace

TComponent::TComponent(QObject* self, TComponent* owner) : m_self(self), m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    // Qt children go with the Qt parent after this; anything else owned goes now.
    for (TComponent* component : std::exchange(m_components, {})) {
        // With the owner cleared, the child's own destructor does not erase itself from this
        // owner's list, including a Qt child that Qt deletes later.
        component->m_owner = nullptr;
        // Qt children are deleted by the Qt parent after this destructor, so deleting them here
        // too would free them twice.
        if (!IsQtDescendant(component->Object(), m_self))
            delete component;
    }
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

void TComponent::SetName(const QString& name)
{
    if (m_owner && !name.isEmpty()) {
        const TComponent* other = m_owner->FindComponent(name);
        // Renaming a component to its own name in another case passes, because the match found is
        // the component itself.
        if (other && other != this)
            throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
    }
    m_self->setObjectName(name);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_components[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_components.cbegin(), m_components.cend(), [&](const TComponent* c) {
        // The first match in creation order wins.
        return c->Name().compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == m_components.cend() ? nullptr : *found;
}

void CallNotifyEvent(const TNotifyEvent& event, TObject* sender)
{
    if (!event)
        return;
    try {
        event(sender);
    } catch (const std::exception& error) {
        ShowExceptionBox(ExceptionMessage(error));
    }
}
