#pragma once
// Operations on the controls of a container, and the binding of a window's placement to a
// settings store. GUI thread only.

#include <QString>

class QWidget;
class TConfigurazione;
class TForm;
class TFormPlacement;

// Sets Enabled of every control inside container, at every depth, and of container itself,
// so that each control ends as asked whatever it was before.
void EnableChildControls(QWidget* container, bool enabled);
// Frees every control inside container, at once, and container too when freeSelf; the Qt
// widgets that hold controls (scroll-area viewports and the like) stay. Windows the
// container owns are no controls of it and stay as well.
void FreeChildControls(QWidget* container, bool freeSelf);
// Keeps form's placement in store, in the section named by the form's own name, so further
// copies (Name_1, Name_2, ...) share the first one's.
void BindFormPlacement(TConfigurazione* store, TFormPlacement* placement, TForm* form);
// Asks for a preset's name with the input box. A name that cannot name a preset file (a path
// separator, "..", "[" or "]") is refused with a message. The accepted name, or empty when the
// user gave none or a refused one.
QString AskPresetName();
