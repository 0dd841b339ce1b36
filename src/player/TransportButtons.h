#pragma once
// The flat buttons and the time and stream labels of the player's windows, made alike. GUI
// thread only.

#include <QString>
#include <functional>

class QBoxLayout;
class QWidget;
class TComponent;
class TFlatButton;
class TLabel;

// A button owned by owner on parent, added to row, that runs action when clicked.
TFlatButton* AddFlatButton(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name,
                           const QString& caption, const QString& hint, std::function<void()> action);
// Makes a button that shows a picture or a sign of up to three characters as wide as that with
// a little room, where the style would give every push button with a caption a wide minimum.
// A word is left to the style, so a translation longer than the word still fits.
void FitFlatButton(TFlatButton& button);
// A label in the small fixed-width font of the time and stream texts, owned by owner on parent,
// added to row.
TLabel* AddInfoLabel(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption);
