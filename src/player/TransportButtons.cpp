#include "player/TransportButtons.h"

#include "vcl/widgets/FlatStyle.h"

#include <QBoxLayout>

TFlatSpeedButton* AddFlatButton(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name,
                                const QString& caption, const QString& hint, std::function<void()> action)
{
    auto* button = new TFlatSpeedButton(owner, parent);
    button->SetName(name);
    button->SetCaption(caption);
    if (!hint.isEmpty())
        button->SetHint(hint);
    if (action)
        button->OnClick = [action = std::move(action)](TObject*) { action(); };
    row->addWidget(button);
    return button;
}
