/*
 * Gives the combo, directory and file-name edits their in-text button and routes its clicks. The
 * constructor adds a trailing action drawn with three dots and ties its trigger to ButtonClick,
 * which runs the virtual DoButtonClick inside Guarded. The base fires OnButtonClick. The directory
 * and file edits open a dialog seeded with the current text and replace the text only when the
 * dialog yields a value.
 */
#include "vcl/widgets/ToolEdit.h"

#include "vcl/widgets/Dialogs.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace {

// The button's "..." picture.
QIcon EllipsisIcon()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int x : {3, 7, 11})
        painter.drawRect(x, 11, 2, 2);
    return QIcon(picture);
}

} // namespace

TCustomComboEdit::TCustomComboEdit(TComponent* owner, QWidget* parent)
    : TCustomEdit(owner, parent), m_button(addAction(EllipsisIcon(), QLineEdit::TrailingPosition))
{
    connect(m_button, &QAction::triggered, this, [this] { ButtonClick(); });
}

void TCustomComboEdit::SetColor(TColor color)
{
    m_color = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(color));
    setPalette(colors);
}

void TCustomComboEdit::ButtonClick()
{
    Guarded([this] { DoButtonClick(); });
}

void TCustomComboEdit::DoButtonClick()
{
    Fire(OnButtonClick, this);
}

void TDirectoryEdit::DoButtonClick()
{
    if (const auto folder = Dialogs().SelectDirectory(this, QString(), text()))
        setText(*folder);
}

void TFilenameEdit::DoButtonClick()
{
    if (const auto fileName = Dialogs().OpenFileName(this, QString(), text()))
        setText(*fileName);
}
