#include "vcl/widgets/StdCtrls.h"

#include "vcl/widgets/Forms.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

// The keys an open list acts on that are also the window's default and cancel keys.
bool IsListKey(const QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A line copied from a terminal brings its line break, which no one-line text wants: what
// the user types or pastes loses the breaks it ends with. A text the program sets is kept as
// it is, so that whoever stores it can refuse it rather than store another.
void DropTypedTrailingLineBreaks(QLineEdit& edit)
{
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
        qsizetype end = text.size();
        while (end > 0 && (text[end - 1] == u'\r' || text[end - 1] == u'\n'))
            --end;
        if (end == text.size())
            return;
        const int cursor = std::min(edit.cursorPosition(), int(end));
        edit.setText(text.first(end));
        edit.setCursorPosition(cursor);
    });
}

} // namespace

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

void TLabel::SetCaption(const QString& caption)
{
    m_caption = caption;
    ShowCaption();
}

void TLabel::SetEndEllipsis(bool on)
{
    if (on == m_endEllipsis)
        return;
    m_caption = Caption();
    m_endEllipsis = on;
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(on ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    setSizePolicy(policy);
    ShowCaption();
}

void TLabel::resizeEvent(QResizeEvent* event)
{
    TControlOf<QLabel>::resizeEvent(event);
    if (m_endEllipsis)
        ShowCaption();
}

void TLabel::ShowCaption()
{
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    setText(m_endEllipsis ? fontMetrics().elidedText(m_caption, Qt::ElideRight, room) : m_caption);
}

void TButton::SetDefault(bool on)
{
    setDefault(on);
    TButtonControl::SetDefault(on);
}

TCustomEdit::TCustomEdit(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    DropTypedTrailingLineBreaks(*this);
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
    DropTypedTrailingLineBreaks(*lineEdit());
    connect(this, &QComboBox::activated, this, [this] { Fire(OnChange, this); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Fire(OnChange, this); });
    view()->installEventFilter(this);
}

bool TCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's open list acts on Enter and Escape when they are offered as shortcuts but leaves them
    // unclaimed, so the window's default or cancel button took the same key. The list claims
    // them here and acts on their key press, which then stays in the list.
    if (watched != view() || m_offeringKey || !IsListKey(event))
        return TControlOf::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // The list closes on Escape's key press itself; it picks its item only when offered the key.
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    if (keyEvent->key() == Qt::Key_Escape)
        return TControlOf::eventFilter(watched, event);
    QKeyEvent offer(QEvent::ShortcutOverride, keyEvent->key(), keyEvent->modifiers());
    const QScopedValueRollback offering(m_offeringKey, true);
    QCoreApplication::sendEvent(view(), &offer);
    return true;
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
