#pragma once
// Hot-key texts as the settings keep them ("Ctrl+Alt+P", "F9", "Num++") and the keys the
// hot-key editor takes. GUI thread.

#include <QKeyCombination>
#include <QString>

// The key of a shortcut text; no key for a text that does not parse.
QKeyCombination TextToShortCut(const QString& text);
QString ShortCutToText(QKeyCombination key);
// The keys whose virtual codes lie in 32 to 126 and that the X layer can grab: the printable
// characters, F1 to F15, the cursor and editing block, the keypad, Print, Help, Menu, Sleep,
// Select and Execute. Modifier keys alone, Escape, Tab, Return and the like are not.
bool IsShortcutKey(int key);
