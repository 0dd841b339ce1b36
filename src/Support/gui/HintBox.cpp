#include "Support/gui/HintBox.h"

THintBox::THintBox(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_lines([this] { setText(m_lines.ToStringList().join(u'\n')); })
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}
