#pragma once
// Translation of windows: the component lines of a language file applied to a window and the
// components it owns directly (see ComponentTexts.h for which texts each class has). A text
// without a line, or with an empty value, keeps what the window shows. GUI thread only.

#include <QString>

class TComponent;
class TStrings;

// Loads the language's messages (Support/core) and applies its component lines to form.
// A missing file keeps the designed texts, and the messages then come from English.lng when
// there is one. The user is told "Language file not found." for the window's texts, and again
// for the messages when English.lng is missing too (ShowLanguageFileNotFound).
void ApplyLanguage(TComponent* form, const QString& language);
// False, after the error box, when there is no file at path. Raises Exception for a file
// that cannot be read.
bool TranslateComponent(TComponent* component, const QString& path);
// The lines are those of the window's own name (TextsOwnerName), for every copy of it.
void ApplyComponentTexts(TComponent* component, const TStrings& lines);
