#pragma once
// Context help of the windows: each window's HTML page in the program's Help folder, opened
// in the help viewer. GUI thread only.

#include <QString>

class TForm;

// Opens the window's page (Help/<the window's own name>.htm) in the viewer: Help/Quenby when it is
// there and executable, else the desktop's browser through xdg-open, the page as one
// argument. A window without a page gets a placeholder page instead, and nothing starts.
// Raises EFCreateError when the placeholder cannot be written.
void ShowHelp(const TForm& form);
// Writes the placeholder page of the window into folder (replacing one that is there), with
// the window's caption as its title, UTF-8 with CR LF.
void WriteHelpPlaceholder(const TForm& form, const QString& folder);
