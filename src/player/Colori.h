#pragma once
// The colour-scheme editor of the player. GUI thread only.

#include "vcl/widgets/Forms.h"

class TFormColori : public TForm {
    Q_OBJECT
public:
    // Colours form from the scheme file and keeps its colours as the main window's Colours.
    // A missing file changes nothing; a file that cannot be read or holds a missing or wrong
    // value is said in an error box and changes nothing either.
    static void ApplyScheme(TForm* form, const QString& file);
};
