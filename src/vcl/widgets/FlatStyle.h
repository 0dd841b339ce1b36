#pragma once
// The flat-look controls of the FlatStyle pack: the standard controls drawn flat, and the flat
// panel with its own highlight and shadow colours. GUI thread only.

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Graphics.h"

class TFlatButton : public TGlyphButtonControl<QPushButton> {
    Q_OBJECT
public:
    explicit TFlatButton(TComponent* owner, QWidget* parent = nullptr);
};

class TFlatSpeedButton : public TCustomSpeedButton {
    Q_OBJECT
public:
    explicit TFlatSpeedButton(TComponent* owner, QWidget* parent = nullptr);
};

class TFlatGroupBox : public TCustomGroupBox {
    Q_OBJECT
public:
    explicit TFlatGroupBox(TComponent* owner, QWidget* parent = nullptr);
};

class TFlatCheckBox : public TCustomCheckBox {
    Q_OBJECT
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TFlatComboBox : public TCustomComboBox {
    Q_OBJECT
public:
    explicit TFlatComboBox(TComponent* owner, QWidget* parent = nullptr);
};

class TFlatListBox : public TCustomListBox {
    Q_OBJECT
public:
    using TCustomListBox::TCustomListBox;
};

// A panel filled with Color and edged with a highlight (top, left) and a shadow (bottom, right).
class TFlatPanel : public TCustomPanel {
    Q_OBJECT
public:
    explicit TFlatPanel(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor ColorHighLight() const { return m_highlight; }
    void SetColorHighLight(TColor color);
    TColor ColorShadow() const { return m_shadow; }
    void SetColorShadow(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor m_color = clBtnFace;
    TColor m_highlight = clWhite;
    TColor m_shadow = clBlack;
};

// A title bar drawn by the window itself, showing its caption.
class TFlatTitlebar : public TCustomPanel {
    Q_OBJECT
public:
    explicit TFlatTitlebar(TComponent* owner, QWidget* parent = nullptr);
};

using TScrollEvent = std::function<void(TObject* Sender, int ScrollPos)>;

// A flat horizontal scroll bar. OnScroll reports the user's moves only (dragging, clicks on
// the bar and its arrows, keys), never a position set by the program.
class TFlatScrollbar : public TScrollBar {
    Q_OBJECT
public:
    explicit TFlatScrollbar(TComponent* owner, QWidget* parent = nullptr);

    TScrollEvent OnScroll;
};
