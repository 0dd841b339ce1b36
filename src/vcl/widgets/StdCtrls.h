#pragma once
// The standard controls: labels, edits, buttons, check boxes, group boxes, combo boxes, list
// boxes, scroll bars.
// GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/Graphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <initializer_list>

// Closes the button's modal window with result when it is not mrNone.
void CloseWithModalResult(QWidget* button, int result);
// Shows a glyph on a button at the size of one image of its strip.
void ShowButtonGlyph(QAbstractButton& button, const QIcon& icon, const QImage& strip, int numGlyphs);

// What every button has: a caption, a click event, a modal result that a click passes to its
// modal window, and the keys of its window that click it.
template <class QtButton>
class TButtonControl : public TControlOf<QtButton> {
public:
    explicit TButtonControl(TComponent* owner, QWidget* parent = nullptr) : TControlOf<QtButton>(owner, parent)
    {
        QObject::connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    }
    QString Caption() const override { return this->text(); }
    void SetCaption(const QString& caption) override { this->setText(caption); }
    // Default: Enter in the window clicks the button while it is enabled; Cancel: Escape does.
    void SetDefault(bool on) { SetWindowKey(m_defaultKey, on, {Qt::Key_Return, Qt::Key_Enter}); }
    void SetCancel(bool on) { SetWindowKey(m_cancelKey, on, {Qt::Key_Escape}); }

    TNotifyEvent OnClick;
    int ModalResult = mrNone;

protected:
    void Click()
    {
        Fire(OnClick, this);
        CloseWithModalResult(this, ModalResult);
    }

private:
    void SetWindowKey(QShortcut*& shortcut, bool on, std::initializer_list<Qt::Key> keys)
    {
        delete shortcut;
        shortcut = nullptr;
        if (!on)
            return;
        QList<QKeySequence> sequences;
        for (Qt::Key key : keys)
            sequences.append(QKeySequence(key));
        shortcut = new QShortcut(this);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] {
            if (this->isEnabled())
                this->click();
        });
    }

    QShortcut* m_defaultKey = nullptr;
    QShortcut* m_cancelKey = nullptr;
};

// A button that shows a glyph strip.
template <class QtButton>
class TGlyphButtonControl : public TButtonControl<QtButton>, public TGlyphButton {
public:
    using TButtonControl<QtButton>::TButtonControl;

protected:
    void ShowGlyph(const QIcon& icon) override { ShowButtonGlyph(*this, icon, Glyph(), NumGlyphs()); }
};

class TLabel : public TControlOf<QLabel> {
    Q_OBJECT
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    using TControlOf::TControlOf;
    QString Caption() const override { return m_endEllipsis ? m_caption : text(); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetPaletteColor(*this, m_fontColor, QPalette::WindowText, color); }
    void SetCaption(const QString& caption) override;
    // With an end ellipsis the label takes the width its layout gives it, whatever its caption
    // (a status text never widens its window): a caption too long for it ends in "…".
    void SetEndEllipsis(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowCaption();

    bool m_endEllipsis = false;
    QString m_caption;
    TControlColor m_fontColor{clWindowText};
};

// Edit controls: their caption is their text; OnChange follows every change of it. Color is
// the background of the text, FontColor the text. Line breaks that end what the user types or
// pastes are dropped; a text set by the program is kept whole.
class TCustomEdit : public TControlOf<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TCustomEdit(TComponent* owner, QWidget* parent = nullptr);
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override { setText(caption); }
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetPaletteColor(*this, m_color, QPalette::Base, color); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetPaletteColor(*this, m_fontColor, QPalette::Text, color); }

    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TControlColor m_color{clWindow};
    TControlColor m_fontColor{clWindowText};
};

class TEdit : public TCustomEdit {
    Q_OBJECT
public:
    using TCustomEdit::TCustomEdit;
};

class TMaskEdit : public TCustomEdit {
    Q_OBJECT
public:
    using TCustomEdit::TCustomEdit;
};

// A text of several lines, one entry of Lines each (an entry holding line breaks shows as
// several lines).
class TMemo : public TControlOf<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TMemo(TComponent* owner, QWidget* parent = nullptr);
    TStrings& Lines() { return m_lines; }
    void SetWordWrap(bool on);

private:
    TControlStrings m_lines;
};

class TButton : public TButtonControl<QPushButton> {
    Q_OBJECT
public:
    using TButtonControl::TButtonControl;
    // The default button is also drawn as such.
    void SetDefault(bool on);
};

// A check box; OnClick follows every change of its state.
class TCustomCheckBox : public TControlOf<QCheckBox> {
    Q_OBJECT
public:
    explicit TCustomCheckBox(TComponent* owner, QWidget* parent = nullptr);
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override { setText(caption); }

    TNotifyEvent OnClick;
};

class TCheckBox : public TCustomCheckBox {
    Q_OBJECT
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TCustomGroupBox : public TControlOf<QGroupBox> {
    Q_OBJECT
public:
    using TControlOf::TControlOf;
    QString Caption() const override { return title(); }
    void SetCaption(const QString& caption) override { setTitle(caption); }
};

class TGroupBox : public TCustomGroupBox {
    Q_OBJECT
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// A combo box whose items are a string list; editable unless a window says otherwise.
// OnChange follows what the user picks or types; typed text loses a line break it ends with,
// as in an edit.
class TCustomComboBox : public TControlOf<QComboBox> {
    Q_OBJECT
public:
    explicit TCustomComboBox(TComponent* owner, QWidget* parent = nullptr);
    // Refilling the items keeps the edit text but not the selection.
    TStrings& Items() { return m_items; }
    QString Text() const { return currentText(); }
    void SetText(const QString& text);

    TNotifyEvent OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowItems();
    TControlStrings m_items;
    bool m_offeringKey = false;
};

class TComboBox : public TCustomComboBox {
    Q_OBJECT
public:
    using TCustomComboBox::TCustomComboBox;
};

// A label that shows its caption as a link to URL and opens it when clicked.
class TURLLabel : public TLabel {
    Q_OBJECT
public:
    explicit TURLLabel(TComponent* owner, QWidget* parent = nullptr);
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& caption) override;
    QString URL() const { return m_url; }
    void SetURL(const QString& url);

private:
    void ShowLink();

    QString m_caption;
    QString m_url;
};

// A list box whose items are a string list. Any change of the list shows it again, but a new
// text for one entry changes only that row, which keeps its mark and the current row. Color is
// the background of the items, FontColor their text.
class TCustomListBox : public TControlOf<QListWidget> {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TCustomListBox(TComponent* owner, QWidget* parent = nullptr);
    TStrings& Items() { return m_items; }
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetPaletteColor(*this, m_color, QPalette::Base, color); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetPaletteColor(*this, m_fontColor, QPalette::Text, color); }

private:
    void ShowItems();
    void ShowItem(int index);
    TControlStrings m_items;
    TControlColor m_color{clWindow};
    TControlColor m_fontColor{clWindowText};
};

class TListBox : public TCustomListBox {
    Q_OBJECT
public:
    using TCustomListBox::TCustomListBox;
};

class TScrollBar : public TControlOf<QScrollBar> {
    Q_OBJECT
public:
    explicit TScrollBar(TComponent* owner, QWidget* parent = nullptr);
};
