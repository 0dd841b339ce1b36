#pragma once
// The flat buttons of the player's windows, made alike. GUI thread only.

#include <QString>
#include <functional>

class QBoxLayout;
class QWidget;
class TComponent;
class TFlatButton;

// A button owned by owner on parent, added to row, that runs action when clicked.
TFlatButton* AddFlatButton(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name,
                           const QString& caption, const QString& hint, std::function<void()> action);
// Makes a button as wide as its glyph or caption with a little room, where the style would
// give every push button with a caption a wide minimum.
void FitFlatButton(TFlatButton& button);
