#include "vcl/widgets/StdCtrls.h"

#include "vcl/widgets/Forms.h"

#include <algorithm>

void CloseWithModalResult(QWidget* button, int result)
{
    if (result == mrNone)
        return;
    if (TForm* form = GetParentForm(button))
        form->SetModalResult(result);
}

void ShowButtonGlyph(QAbstractButton& button, const QIcon& icon, const QImage& strip, int numGlyphs)
{
    button.setIcon(icon);
    if (!strip.isNull())
        button.setIconSize(QSize(strip.width() / std::max(numGlyphs, 1), strip.height()));
}

void TButton::SetDefault(bool on)
{
    setDefault(on);
    TButtonControl::SetDefault(on);
}

TCustomEdit::TCustomEdit(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Fire(OnChange, this); });
}

void TCustomEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    TControlOf<QLineEdit>::mouseDoubleClickEvent(event);
    Fire(OnDblClick, this);
}

TMemo::TMemo(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_lines([this] { setPlainText(m_lines.Text()); })
{
    m_lines.LineBreak = QStringLiteral("\n");
}

void TMemo::SetWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { Fire(OnClick, this); });
}

TCustomComboBox::TCustomComboBox(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_items([this] { ShowItems(); })
{
    setEditable(true);
    connect(this, &QComboBox::activated, this, [this] { Fire(OnChange, this); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Fire(OnChange, this); });
}

void TCustomComboBox::SetText(const QString& text)
{
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

void TCustomComboBox::ShowItems()
{
    const QString text = currentText();
    clear();
    addItems(m_items.ToStringList());
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

TURLLabel::TURLLabel(TComponent* owner, QWidget* parent) : TLabel(owner, parent)
{
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
}

void TURLLabel::SetCaption(const QString& caption)
{
    m_caption = caption;
    ShowLink();
}

void TURLLabel::SetURL(const QString& url)
{
    m_url = url;
    ShowLink();
}

void TURLLabel::ShowLink()
{
    setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(m_url.toHtmlEscaped(), m_caption.toHtmlEscaped()));
}

TCustomListBox::TCustomListBox(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_items([this] { ShowItems(); }, [this](int index) { ShowItem(index); })
{
}

void TCustomListBox::ShowItems()
{
    clear();
    addItems(m_items.ToStringList());
}

void TCustomListBox::ShowItem(int index)
{
    if (QListWidgetItem* row = item(index))
        row->setText(m_items[index]);
    else
        ShowItems();
}

TScrollBar::TScrollBar(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setOrientation(Qt::Horizontal);
}
