#pragma once
// The flat buttons of the player's secondary windows, made alike. GUI thread only.

#include <QString>
#include <functional>

class QBoxLayout;
class QWidget;
class TComponent;
class TFlatSpeedButton;

// A button owned by owner on parent, added to row, that runs action when clicked.
TFlatSpeedButton* AddFlatButton(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name,
                                const QString& caption, const QString& hint, std::function<void()> action);
