/*
 * Sends every box through MessageBoxes().Show with no parent window; the helpers only choose
 * button and icon flags and build the caption. ShowErrorMessage's caption is translated, so with a
 * table loaded, a title "App" gives "App - Errore" or the file's TTL_ERRORE text.
 */
#include "Support/core/Supportmsg.h"

#include "Support/core/Supportlanguage.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/MessageBoxes.h"

namespace {

constexpr unsigned kErrorFlags = MessageBoxFlags::Ok | MessageBoxFlags::IconError;
constexpr unsigned kQuestionFlags = MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion;

} // namespace

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return MessageBoxes().Show(nullptr, text, caption, flags);
}

int ShowErrorBox(const QString& text, const QString& caption)
{
    return ShowMessageBox(text, caption, kErrorFlags);
}

int AskYesNo(const QString& text, const QString& caption)
{
    return ShowMessageBox(text, caption, kQuestionFlags);
}

int ShowErrorMessage(const QString& text)
{
    // The title comes first even when the language file changes the word after " - ".
    return ShowErrorBox(text, ApplicationTitle() + QStringLiteral(" - ")
                                  + Translate(QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore")));
}

int AskConfirmation(const QString& text, const QString& caption)
{
    return AskYesNo(text, ApplicationTitle() + QStringLiteral(" - ") + caption);
}
