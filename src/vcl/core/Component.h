#pragma once
// The component model the programs are built on. A component is a QObject that carries a Name
// (its object name), a Tag and an Owner. The owner keeps an ordered list of what it owns, in
// creation order; a component leaves that list the moment it is freed, so a later look-up of
// its name finds nothing. An owner that goes away frees what it owns outside its Qt children.
// Engines' components build on it without widgets. The thread of the QObject only.

#include "vcl/core/StringList.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The event every component fires with itself as the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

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

// Calls event with sender from the event loop, where nothing may be thrown: a failure of the
// handler is shown by the standard exception display. An empty event does nothing.
void CallNotifyEvent(const TNotifyEvent& event, TObject* sender);
