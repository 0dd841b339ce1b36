/*
 * Builds the flat buttons and info labels of the player windows and adds each to its row.
 * AddFlatButton wires the click action and sizes the button with FitFlatButton before adding it.
 */
#include "player/TransportButtons.h"

#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QBoxLayout>

TFlatButton* AddFlatButton(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name,
                           const QString& caption, const QString& hint, std::function<void()> action)
{
    auto* button = new TFlatButton(owner, parent);
    button->SetName(name);
    button->SetCaption(caption);
    if (!hint.isEmpty())
        button->SetHint(hint);
    if (action)
        button->OnClick = [action = std::move(action)](TObject*) { action(); };
    FitFlatButton(*button);
    row->addWidget(button);
    return button;
}

void FitFlatButton(TFlatButton& button)
{
    constexpr int room = 12;
    constexpr int longestSign = 3;
    // A caption of four or more characters keeps the style's width.
    if (button.text().size() > longestSign)
        return;
    int width = button.fontMetrics().horizontalAdvance(button.text()) + room;
    // An icon adds its width, plus a 4-pixel gap only when text sits beside it.
    if (!button.icon().isNull())
        width += button.iconSize().width() + (button.text().isEmpty() ? 0 : 4);
    // The floor of font height plus room keeps a narrow sign at least about square.
    button.setFixedWidth(qMax(width, button.fontMetrics().height() + room));
}

TLabel* AddInfoLabel(TComponent* owner, QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption)
{
    auto* label = new TLabel(owner, parent);
    label->SetName(name);
    label->SetCaption(caption);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    label->setFont(font);
    row->addWidget(label);
    return label;
}
