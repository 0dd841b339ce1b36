#pragma once
// Reads and drives the settings dialog's page as a person would: what each editor shows, as one
// text, and changing it.

#include "Support/gui/Impostazioni.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/StdCtrls.h"
#include "vcl/widgets/ToolEdit.h"

#include <QStringList>

// The editor of key on the page; null when the page has none.
template <class T = TControl>
T* FieldEditor(const TFormImpostazioni& dialog, const QString& key)
{
    return dynamic_cast<T*>(dialog.PnlImpostazioni->FindComponent(QStringLiteral("Edit_") + key));
}

inline QStringList TreeTexts(const TFormImpostazioni& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.AlberoImpostazioni->Count(); ++i)
        texts << dialog.AlberoImpostazioni->NodeText(i);
    return texts;
}

// "checked"/"unchecked", "index:text" of a combo box, the ISO date of a date picker, the
// colour number of a colour box, else the edit's text.
inline QString Shown(TControl* editor)
{
    if (auto* check = dynamic_cast<TCustomCheckBox*>(editor))
        return check->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto* combo = dynamic_cast<TCustomComboBox*>(editor))
        return QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
    if (auto* picker = dynamic_cast<TDateTimePicker*>(editor))
        return picker->Date().toString(Qt::ISODate);
    if (auto* colour = dynamic_cast<TCustomComboEdit*>(editor); colour && colour->isReadOnly())
        return QString::number(colour->Color());
    if (auto* edit = dynamic_cast<TCustomEdit*>(editor))
        return edit->text();
    return QStringLiteral("<no editor>");
}

// Changes an editor to value, written as Shown reads it (a combo box by its item's text).
inline void Enter(TControl* editor, const QString& value)
{
    if (auto* check = dynamic_cast<TCustomCheckBox*>(editor))
        check->setChecked(value == QLatin1String("checked"));
    else if (auto* combo = dynamic_cast<TCustomComboBox*>(editor); combo && combo->isEditable())
        combo->setEditText(value);
    else if (combo)
        combo->setCurrentIndex(combo->findText(value));
    else if (auto* picker = dynamic_cast<TDateTimePicker*>(editor))
        picker->SetDate(QDate::fromString(value, Qt::ISODate));
    else if (auto* edit = dynamic_cast<TCustomEdit*>(editor))
        edit->setText(value);
}
