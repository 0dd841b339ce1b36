#pragma once
// The real message boxes: an application-modal QMessageBox with the buttons and icon that the
// Windows flags select, answering with the Windows result of the button chosen; while the
// program is ending (TApplication::SetEnding), Cancel at once. GUI thread only.

#include "vcl/core/MessageBoxes.h"

#include <QMessageBox>

class QtMessageBoxes : public IMessageBoxes {
public:
    int Show(QObject* owner, const QString& text, const QString& caption, unsigned flags) override;

    // The buttons and icon of a box with these flags, and the result of a Qt button.
    static QMessageBox::StandardButtons Buttons(unsigned flags);
    static QMessageBox::StandardButton DefaultButton(unsigned flags);
    static QMessageBox::Icon Icon(unsigned flags);
    static int Result(QMessageBox::StandardButton button);
};
