#pragma once
// Events are values: a component carries each of its events as a std::function that its Qt
// signals trigger, and an empty event does nothing. Every event runs through Guarded, so an
// exception raised by a handler is shown by the standard exception display and never crosses
// Qt's event loop. GUI thread only.

#include "vcl/core/Component.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The standard exception display: a message box with the exception's text.
void ShowException(const std::exception& error);
void ShowException(const QString& message);

// Runs action; what it throws is shown by ShowException and goes no further.
template <class Action>
void Guarded(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
}

// Calls an event with its arguments, guarded; an empty event does nothing.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args)
{
    if (event)
        Guarded([&] { event(std::forward<Args>(args)...); });
}
