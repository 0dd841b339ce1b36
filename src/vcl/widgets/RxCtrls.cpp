#include "vcl/widgets/RxCtrls.h"

#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>

#include <algorithm>

TSecretPanel::TSecretPanel(TComponent* owner, QWidget* parent)
    : TCustomPanel(owner, parent), m_lines([this] { update(); })
{
    m_scroll.setInterval(30);
    connect(&m_scroll, &QTimer::timeout, this, [this] { ScrollStep(); });
}

void TSecretPanel::SetActive(bool active)
{
    m_offset = 0;
    if (active)
        m_scroll.start();
    else
        m_scroll.stop();
    update();
}

int TSecretPanel::TextHeight() const
{
    return fontMetrics().lineSpacing() * m_lines.Count();
}

void TSecretPanel::ScrollStep()
{
    // Starts again once the last line has left the top.
    m_offset = m_offset > contentsRect().height() + TextHeight() ? 0 : m_offset + 1;
    update();
}

void TSecretPanel::paintEvent(QPaintEvent* event)
{
    TCustomPanel::paintEvent(event);
    QPainter painter(this);
    const QString text = m_lines.ToStringList().join(u'\n');
    if (!Active()) {
        painter.drawText(contentsRect(), Qt::AlignCenter, text);
        return;
    }
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.drawText(QRect(area.left(), area.bottom() - m_offset, area.width(), TextHeight() + 1),
                     Qt::AlignHCenter | Qt::AlignTop, text);
}

TTextListBox::TTextListBox(TComponent* owner, QWidget* parent) : TCustomListBox(owner, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

namespace {

// Draws the marks of a list's items as radio buttons.
class RadioMarkStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorItemViewItemCheck)
            element = PE_IndicatorRadioButton;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

Qt::CheckState MarkOf(bool checked)
{
    return checked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

TRxCheckListBox::TRxCheckListBox(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_items([this] { ShowItems(); })
{
    connect(this, &QListWidget::itemChanged, this, &TRxCheckListBox::MarkChanged);
}

void TRxCheckListBox::SetCheckKind(TCheckKind kind)
{
    if (kind == m_checkKind)
        return;
    m_checkKind = kind;
    if (kind == ckRadioButtons) {
        if (!m_radioStyle) {
            m_radioStyle = new RadioMarkStyle;
            m_radioStyle->setParent(this);
        }
        setStyle(m_radioStyle);
        for (int i = 0; i < count(); ++i) {
            if (Checked(i)) {
                MarkChanged(item(i));
                break;
            }
        }
    } else {
        setStyle(nullptr);
    }
}

bool TRxCheckListBox::Checked(int index) const
{
    const QListWidgetItem* row = item(index);
    return row && row->checkState() == Qt::Checked;
}

void TRxCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* row = item(index))
        row->setCheckState(MarkOf(checked));
}

void TRxCheckListBox::ShowItems()
{
    // Each new row takes the mark of the first row of its text not taken yet.
    QList<std::pair<QString, bool>> before;
    for (int i = 0; i < count(); ++i)
        before.append({item(i)->text(), Checked(i)});
    const QSignalBlocker blocker(this);
    clear();
    for (int i = 0; i < m_items.Count(); ++i) {
        auto* row = new QListWidgetItem(m_items[i], this);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        bool checked = false;
        const auto same = std::find_if(before.begin(), before.end(), [row](const auto& old) { return old.first == row->text(); });
        if (same != before.end()) {
            checked = same->second;
            before.erase(same);
        }
        row->setCheckState(MarkOf(checked));
    }
}

void TRxCheckListBox::MarkChanged(QListWidgetItem* changed)
{
    if (m_checkKind != ckRadioButtons || changed->checkState() != Qt::Checked)
        return;
    for (int i = 0; i < count(); ++i) {
        if (item(i) != changed)
            item(i)->setCheckState(Qt::Unchecked);
    }
}
