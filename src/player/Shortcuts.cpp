/*
 * Converts hot-key texts to and from key combinations in Qt's portable text form, and tells which
 * keys the hot-key editor accepts.
 */
#include "player/Shortcuts.h"

#include <QKeySequence>

QKeyCombination TextToShortCut(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Only the first key of a multi-key sequence is kept, so "Ctrl+K, Ctrl+C" yields Ctrl+K.
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

QString ShortCutToText(QKeyCombination key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

bool IsShortcutKey(int key)
{
    // Qt codes for printable ASCII equal the characters, so space through tilde pass.
    if (key >= 0x20 && key <= 0x7e)
        return true;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F15)
        return true;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Select:
    case Qt::Key_Execute:
    case Qt::Key_Print:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Help:
    case Qt::Key_Menu:
    case Qt::Key_Sleep:
        return true;
    default:
        return false;
    }
}
