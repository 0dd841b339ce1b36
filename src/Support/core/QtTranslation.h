#pragma once
// Qt's own texts (the standard buttons of boxes, the file, colour and input dialogs) in the
// language of the program: a language file names Qt's catalogue by its message QT_LOCALE
// ("it"); without one, Qt keeps its English texts. GUI thread only.

#include <QString>

// Installs Qt's catalogue of locale in place of the previous one; the empty text, or a locale
// without a catalogue, leaves Qt's English texts.
void UseQtTranslation(const QString& locale);
