#include "vcl/widgets/CheckLst.h"

TCheckListBox::TCheckListBox(TComponent* owner, QWidget* parent) : TCustomListBox(owner, parent)
{
    // The items are shown again after every change of the list but a new text for one entry:
    // each new one gets its box, unchecked.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            QListWidgetItem* entry = item(row);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { Fire(OnDblClick, this); });
}

bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* entry = item(index))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
