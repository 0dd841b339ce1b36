#include "vcl/widgets/ComCtrls.h"

#include "vcl/core/Exception.h"

#include <QHeaderView>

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

int TListColumns::Count() const
{
    return m_view.columnCount();
}

TListColumn TListColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return TListColumn(m_view, index);
}

TListColumn TListColumns::Add()
{
    const int index = Count();
    m_view.setColumnCount(index + 1);
    m_view.headerItem()->setText(index, QString());
    return TListColumn(m_view, index);
}

TListView::TListView(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setRootIsDecorated(false);
    setColumnCount(0);
}

TProgressBar::TProgressBar(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setRange(0, 100);
    setValue(0);
}
