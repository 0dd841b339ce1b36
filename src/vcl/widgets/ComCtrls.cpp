/*
 * Wraps Qt item views, tool buttons, a date edit and a progress bar as library controls. A list
 * column is only a view reference plus an index: it reads and writes the view's header on each
 * call and holds no state of its own. The list view starts with no columns, and Add appends them.
 * The tree view keeps flat top-level nodes built from string lines and fires OnChange on selection
 * changes. The up-down control steps the number in its attached edit through Step and StepWithin,
 * keeping Position in line with it.
 */
#include "vcl/widgets/ComCtrls.h"

#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/StdCtrls.h"

#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

QString TListColumn::Caption() const
{
    return m_view.headerItem()->text(m_index);
}

void TListColumn::SetCaption(const QString& caption)
{
    m_view.headerItem()->setText(m_index, caption);
}

int TListColumn::Width() const
{
    return m_view.columnWidth(m_index);
}

void TListColumn::SetWidth(int width)
{
    m_view.setColumnWidth(m_index, width);
}

void TListColumn::SetAutoSize(bool on)
{
    QHeaderView* header = m_view.header();
    // Turning auto size on ends the last column's stretching; turning it off again leaves that
    // stretch off.
    if (on)
        header->setStretchLastSection(false);
    header->setSectionResizeMode(m_index, on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

int TListColumns::Count() const
{
    return m_view.columnCount();
}

TListColumn TListColumns::Items(int index) const
{
    // Only Items checks the index; it raises with the bad index in the message.
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return TListColumn(m_view, index);
}

TListColumn TListColumns::Add()
{
    const int index = Count();
    // The new column is always appended last, with an empty caption.
    m_view.setColumnCount(index + 1);
    m_view.headerItem()->setText(index, QString());
    return TListColumn(m_view, index);
}

TListView::TListView(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    // Rows are flat, so no expand handle is drawn beside them.
    setRootIsDecorated(false);
    // There are no columns at first; each one comes from Columns().Add().
    setColumnCount(0);
}

TTreeView::TTreeView(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // A click makes its node current before it selects it: the change waits for the selection,
    // so a handler reads the node the user chose.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { Fire(OnChange, this); });
}

QString TTreeView::NodeText(int index) const
{
    const QTreeWidgetItem* node = topLevelItem(index);
    // An index outside the top level gives an empty string.
    return node ? node->text(0) : QString();
}

void TTreeView::LoadFromFile(const QString& path)
{
    TStringList lines;
    lines.LoadFromFile(path);
    SetNodes(lines);
}

void TTreeView::SetNodes(const TStrings& lines)
{
    clear();
    for (int i = 0; i < lines.Count(); ++i)
        addTopLevelItem(new QTreeWidgetItem(QStringList{lines[i]}));
}

int TTreeView::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Only the first selected node counts, and it is reported by its top-level position.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TTreeView::SelectNode(int index)
{
    QTreeWidgetItem* node = topLevelItem(index);
    if (!node) {
        clearSelection();
        return;
    }
    // The tree selects one node at a time: the current one becomes the only one selected.
    setCurrentItem(node);
}

void TTreeView::SetHideSelection(bool hide)
{
    QPalette colors = palette();
    // With hiding off, the active highlight colours are copied into the inactive group, so an
    // unfocused tree marks its node as a focused one does.
    const QPalette::ColorGroup group = hide ? QPalette::Inactive : QPalette::Active;
    colors.setColor(QPalette::Inactive, QPalette::Highlight, colors.color(group, QPalette::Highlight));
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, colors.color(group, QPalette::HighlightedText));
    setPalette(colors);
}

TUpDown::TUpDown(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* arrows = new QVBoxLayout(this);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (QToolButton* arrow : {m_up, m_down}) {
        // Both arrows expand to split the control's height between them.
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrows take no focus, so a click leaves the focus in the edit.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrows->addWidget(arrow);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { Guarded([this] { Step(1); }); });
    connect(m_down, &QToolButton::clicked, this, [this] { Guarded([this] { Step(-1); }); });
    resize(17, 21);
}

void TUpDown::SetAssociate(TCustomEdit* edit)
{
    m_associate = edit;
    if (!edit)
        return;
    // The arrows sit just right of the edit, from its top and at its height, keeping their own
    // width.
    setGeometry(edit->x() + edit->width(), edit->y(), width(), edit->height());
}

namespace {

// A bound holds a value that would cross it; a value already beyond it moves by the step, so
// an arrow never turns a number it did not step into another.
double StepWithin(double value, int step, int min, int max)
{
    const double stepped = value + step;
    // With max 100, 98 stepped by 5 stops at 100, while 105 is already beyond the bound and
    // stepped by 5 becomes 110.
    if (step > 0 && value <= max)
        return std::min(stepped, static_cast<double>(max));
    // With min 0, 2 stepped by -5 stops at 0.
    if (step < 0 && value >= min)
        return std::max(stepped, static_cast<double>(min));
    // Reached only for a value beyond the bound in the step's direction: with min 0, -3 stepped by
    // -1 gives -4.
    return stepped;
}

} // namespace

void TUpDown::Step(int direction)
{
    double value = Position;
    // A failed parse may have changed value, so it is set back to Position.
    if (m_associate && !TryStrToFloat(m_associate->text(), value))
        value = Position;
    value = StepWithin(value, direction * Increment, Min, Max);
    // The edit's text keeps a fraction, but Position is rounded half away from zero: "2.5" stepped
    // up shows "3.5" and sets Position to 4.
    Position = static_cast<int>(std::lround(value));
    if (m_associate)
        m_associate->setText(FloatToStr(value));
}

TDateTimePicker::TDateTimePicker(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setCalendarPopup(true);
    // Any date from year 100 to year 9999 can be picked.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    setDisplayFormat(ShortDateFormat());
    connect(this, &QDateEdit::dateChanged, this, [this] { Fire(OnChange, this); });
}

TProgressBar::TProgressBar(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    // The bar starts empty on a range of 0 to 100.
    setRange(0, 100);
    setValue(0);
}
