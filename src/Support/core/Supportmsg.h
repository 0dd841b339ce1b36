#pragma once
// The message boxes of both programs, all through the message-box seam. Texts and captions
// come translated. Each returns the Windows result of the button chosen: 1 (OK), 6 (Yes),
// 7 (No), ... GUI thread only.

#include <QString>

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags);
// OK, error icon.
int ShowErrorBox(const QString& text, const QString& caption);
// Yes and No, question icon.
int AskYesNo(const QString& text, const QString& caption);
// Captioned with the application title and " - Errore" (TTL_ERRORE in the language file).
int ShowErrorMessage(const QString& text);
// Captioned with the application title, " - " and caption; Yes and No.
int AskConfirmation(const QString& text, const QString& caption);
