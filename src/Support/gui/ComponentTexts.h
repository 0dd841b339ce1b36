#pragma once
// The translatable texts of a window's components, read and written by the same rules: the
// translation applies language-file lines to them (Supportlanguage), and the form text dump
// writes them as such lines, from which a translator starts a new language file.
// Both act on the window and the components it owns directly, chosen by class name.
// GUI thread only.

#include <QString>

class QObject;
class TComponent;
class TStrings;

// Which texts a component has, by its class.
enum class TextKind {
    None,     // any other class: no texts
    Item,     // TSpeedItem, TMenuItem: caption and hint
    Label,    // TLabel: hint and a caption of several lines
    Control,  // buttons, panels, group boxes, check boxes, PNG buttons, edits: caption and hint
    Lines,    // TSecretPanel, THintBox: hint and lines
    ComboBox, // TComboBox, TFlatComboBox: hint, items (and the edit text in the dump)
    ListView, // a TListView or descendant: column captions
    Hint,     // TFlatScrollbar: its hint, the only text it shows
};
TextKind TextKindOf(const QObject* component);

// The window name the texts of component and of its components are kept under: a window's own
// name, the same for all its copies; any other component's name.
QString TextsOwnerName(TComponent* component);

// Caption and hint of a component whose kind has them (Item, Label, Control, Lines, ComboBox)
// and of a window.
QString CaptionOf(TComponent* component);
void SetCaptionOf(TComponent* component, const QString& caption);
QString HintOf(TComponent* component);
void SetHintOf(TComponent* component, const QString& hint);
// The lines of a component of kind Lines.
TStrings& LinesOf(TComponent* component);

// Appends the dump of a window and its owned components to lines: one line per text,
// "Form.Component.Property=value", multi-line values with "§" after every line.
void GetComponentTexts(TComponent* component, TStrings& lines);
// Writes that dump to path (folder created, CR LF line ends, the language files' codec);
// raises Exception when the file cannot be written.
void SaveComponentTexts(TComponent* component, const QString& path);
