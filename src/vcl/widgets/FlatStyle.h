#pragma once
// The flat-look controls of the FlatStyle pack: the standard controls drawn flat, each with the
// colour properties of the pack. A control keeps its style's look until one of its colours is
// set, and is then drawn flat in its colours. GUI thread only.

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Graphics.h"

#include <QProgressBar>
#include <QScrollBar>
#include <initializer_list>
#include <optional>
#include <utility>

// Face in Color, under the mouse or with the focus in ColorFocused, pressed in ColorDown; edged
// with ColorBorder, inside which ColorHighLight and ColorShadow give the raised or sunken look.
class TFlatButton : public TGlyphButtonControl<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor ColorDown READ ColorDown WRITE SetColorDown)
    Q_PROPERTY(TColor ColorFocused READ ColorFocused WRITE SetColorFocused)
    Q_PROPERTY(TColor ColorHighLight READ ColorHighLight WRITE SetColorHighLight)
    Q_PROPERTY(TColor ColorShadow READ ColorShadow WRITE SetColorShadow)
public:
    explicit TFlatButton(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetControlColor(*this, m_color, color); }
    TColor ColorBorder() const { return m_border.Value(); }
    void SetColorBorder(TColor color) { SetControlColor(*this, m_border, color); }
    TColor ColorDown() const { return m_down.Value(); }
    void SetColorDown(TColor color) { SetControlColor(*this, m_down, color); }
    TColor ColorFocused() const { return m_focused.Value(); }
    void SetColorFocused(TColor color) { SetControlColor(*this, m_focused, color); }
    TColor ColorHighLight() const { return m_highlight.Value(); }
    void SetColorHighLight(TColor color) { SetControlColor(*this, m_highlight, color); }
    TColor ColorShadow() const { return m_shadow.Value(); }
    void SetColorShadow(TColor color) { SetControlColor(*this, m_shadow, color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Coloured() const;

    TControlColor m_color{clBtnFace};
    TControlColor m_border{clBtnShadow};
    TControlColor m_down{clBtnFace};
    TControlColor m_focused{clBtnHighlight};
    TControlColor m_highlight{clBtnHighlight};
    TControlColor m_shadow{clBtnShadow};
};

class TFlatSpeedButton : public TCustomSpeedButton {
    Q_OBJECT
public:
    explicit TFlatSpeedButton(TComponent* owner, QWidget* parent = nullptr);
};

// Filled with Color, its frame in ColorBorder, its title in FontColor.
class TFlatGroupBox : public TCustomGroupBox {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TFlatGroupBox(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetControlColor(*this, m_color, color); }
    TColor ColorBorder() const { return m_border.Value(); }
    void SetColorBorder(TColor color) { SetControlColor(*this, m_border, color); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetControlColor(*this, m_fontColor, color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TControlColor m_color{clBtnFace};
    TControlColor m_border{clBtnShadow};
    TControlColor m_fontColor{clWindowText};
};

// The box filled with Color, under the mouse or with the focus with ColorFocused, pressed with
// ColorDown; its edge in ColorBorder, its mark in ColorCheck, its caption in FontColor.
class TFlatCheckBox : public TCustomCheckBox {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor ColorCheck READ ColorCheck WRITE SetColorCheck)
    Q_PROPERTY(TColor ColorDown READ ColorDown WRITE SetColorDown)
    Q_PROPERTY(TColor ColorFocused READ ColorFocused WRITE SetColorFocused)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TFlatCheckBox(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetControlColor(*this, m_color, color); }
    TColor ColorBorder() const { return m_border.Value(); }
    void SetColorBorder(TColor color) { SetControlColor(*this, m_border, color); }
    TColor ColorCheck() const { return m_check.Value(); }
    void SetColorCheck(TColor color) { SetControlColor(*this, m_check, color); }
    TColor ColorDown() const { return m_down.Value(); }
    void SetColorDown(TColor color) { SetControlColor(*this, m_down, color); }
    TColor ColorFocused() const { return m_focused.Value(); }
    void SetColorFocused(TColor color) { SetControlColor(*this, m_focused, color); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetControlColor(*this, m_fontColor, color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Coloured() const;

    TControlColor m_color{clWindow};
    TControlColor m_border{clBtnShadow};
    TControlColor m_check{clWindowText};
    TControlColor m_down{clBtnFace};
    TControlColor m_focused{clWindow};
    TControlColor m_fontColor{clWindowText};
};

// Its field in Color with the text in FontColor, edged with ColorBorder; the arrow in ColorArrow
// on ColorArrowBackground.
class TFlatComboBox : public TCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ColorArrow READ ColorArrow WRITE SetColorArrow)
    Q_PROPERTY(TColor ColorArrowBackground READ ColorArrowBackground WRITE SetColorArrowBackground)
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TFlatComboBox(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetFieldColor(m_color, color); }
    TColor ColorArrow() const { return m_arrow.Value(); }
    void SetColorArrow(TColor color) { SetControlColor(*this, m_arrow, color); }
    TColor ColorArrowBackground() const { return m_arrowBackground.Value(); }
    void SetColorArrowBackground(TColor color) { SetControlColor(*this, m_arrowBackground, color); }
    TColor ColorBorder() const { return m_border.Value(); }
    void SetColorBorder(TColor color) { SetControlColor(*this, m_border, color); }
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color) { SetFieldColor(m_fontColor, color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The field and its open list show the colour.
    void SetFieldColor(TControlColor& slot, TColor color);
    bool Coloured() const;

    TControlColor m_color{clWindow};
    TControlColor m_arrow{clBtnText};
    TControlColor m_arrowBackground{clBtnFace};
    TControlColor m_border{clBtnShadow};
    TControlColor m_fontColor{clWindowText};
};

// The colours of a flat list, which its items and its scroll bars draw with.
struct TFlatListLook {
    TControlColor border{clBtnShadow};
    TControlColor arrow{clBtnText};
    TControlColor itemsRect{clWindow};
    TControlColor itemsSelect{clHighlight};
    TControlColor check{clWindowText};

    bool IsSet() const;
};

// Draws list's items and scroll bars from look (which outlives it) once one of its colours is set.
void ShowFlatListLook(QListWidget& list, const TFlatListLook& look);
// Edges the list with the look's border colour once it is set.
void PaintFlatListBorder(QListWidget& list, const TFlatListLook& look);

// A list box drawn flat: edged with ColorBorder, its items on ColorItemsRect and the selected one
// on ColorItemsSelect, the arrows of its scroll bars in ColorArrow.
template <class ListBox>
class TFlatListColors : public ListBox {
public:
    explicit TFlatListColors(TComponent* owner, QWidget* parent = nullptr) : ListBox(owner, parent)
    {
        ShowFlatListLook(*this, m_look);
    }
    TColor ColorBorder() const { return m_look.border.Value(); }
    void SetColorBorder(TColor color)
    {
        // A plain line, one pixel wide, that the border colour paints over.
        this->setFrameStyle(QFrame::Box | QFrame::Plain);
        SetLookColor(m_look.border, color);
        this->update();
    }
    TColor ColorArrow() const { return m_look.arrow.Value(); }
    void SetColorArrow(TColor color) { SetLookColor(m_look.arrow, color); }
    TColor ColorItemsRect() const { return m_look.itemsRect.Value(); }
    void SetColorItemsRect(TColor color) { SetLookColor(m_look.itemsRect, color); }
    TColor ColorItemsSelect() const { return m_look.itemsSelect.Value(); }
    void SetColorItemsSelect(TColor color) { SetLookColor(m_look.itemsSelect, color); }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = ListBox::event(event);
        if (event->type() == QEvent::Paint)
            PaintFlatListBorder(*this, m_look);
        return handled;
    }
    // The items and the scroll bars paint in their own widgets.
    void SetLookColor(TControlColor& slot, TColor color)
    {
        slot.Set(color);
        for (QWidget* part : std::initializer_list<QWidget*>{this->viewport(), this->verticalScrollBar(),
                                                             this->horizontalScrollBar()})
            part->update();
    }
    TFlatListLook m_look;
};

class TFlatListBox : public TFlatListColors<TCustomListBox> {
    Q_OBJECT
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor ColorArrow READ ColorArrow WRITE SetColorArrow)
    Q_PROPERTY(TColor ColorItemsRect READ ColorItemsRect WRITE SetColorItemsRect)
    Q_PROPERTY(TColor ColorItemsSelect READ ColorItemsSelect WRITE SetColorItemsSelect)
public:
    using TFlatListColors::TFlatListColors;
};

// A flat list whose items carry check boxes, edged in ColorBorder with the mark in ColorCheck.
class TFlatCheckListBox : public TFlatListColors<TCheckListBox> {
    Q_OBJECT
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor ColorArrow READ ColorArrow WRITE SetColorArrow)
    Q_PROPERTY(TColor ColorItemsRect READ ColorItemsRect WRITE SetColorItemsRect)
    Q_PROPERTY(TColor ColorItemsSelect READ ColorItemsSelect WRITE SetColorItemsSelect)
    Q_PROPERTY(TColor ColorCheck READ ColorCheck WRITE SetColorCheck)
public:
    using TFlatListColors::TFlatListColors;
    TColor ColorCheck() const { return m_look.check.Value(); }
    void SetColorCheck(TColor color) { SetLookColor(m_look.check, color); }
};

// A panel filled with Color and edged with a highlight (top, left) and a shadow (bottom, right).
class TFlatPanel : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(TColor ColorHighLight READ ColorHighLight WRITE SetColorHighLight)
    Q_PROPERTY(TColor ColorShadow READ ColorShadow WRITE SetColorShadow)
public:
    explicit TFlatPanel(TComponent* owner, QWidget* parent = nullptr);
    TColor ColorHighLight() const { return m_highlight; }
    void SetColorHighLight(TColor color);
    TColor ColorShadow() const { return m_shadow; }
    void SetColorShadow(TColor color);

protected:
    void PaintBackground(QPainter& painter) override;

private:
    TColor m_highlight = clWhite;
    TColor m_shadow = clBlack;
};

// A title bar drawn by the window itself, in TitlebarColor, showing its caption in
// ActiveTextColor while its window is active and in InactiveTextColor otherwise; FontColor
// stands for either until it is set.
class TFlatTitlebar : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(TColor TitlebarColor READ TitlebarColor WRITE SetTitlebarColor)
    Q_PROPERTY(TColor ActiveTextColor READ ActiveTextColor WRITE SetActiveTextColor)
    Q_PROPERTY(TColor InactiveTextColor READ InactiveTextColor WRITE SetInactiveTextColor)
public:
    explicit TFlatTitlebar(TComponent* owner, QWidget* parent = nullptr);
    TColor TitlebarColor() const { return m_titlebar.Value(); }
    void SetTitlebarColor(TColor color) { SetControlColor(*this, m_titlebar, color); }
    TColor ActiveTextColor() const { return m_activeText.Value(); }
    void SetActiveTextColor(TColor color) { SetControlColor(*this, m_activeText, color); }
    TColor InactiveTextColor() const { return m_inactiveText.Value(); }
    void SetInactiveTextColor(TColor color) { SetControlColor(*this, m_inactiveText, color); }

protected:
    bool event(QEvent* event) override;
    void PaintBackground(QPainter& painter) override;
    QColor CaptionColor() const override;
    // Dragged with the left button, the bar moves its window by the pointer's movement.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the pointer and the window were when the drag began.
    std::optional<std::pair<QPoint, QPoint>> m_dragStart;
    TControlColor m_titlebar{clActiveCaption};
    TControlColor m_activeText{clCaptionText};
    TControlColor m_inactiveText{clInactiveCaptionText};
};

using TScrollEvent = std::function<void(TObject* Sender, int ScrollPos)>;

// A flat horizontal scroll bar. OnScroll reports the user's moves only (dragging, clicks on
// the bar and its arrows, keys), never a position set by the program. Its groove in Color; the
// thumb in ThumbColor (ThumbFocusedColor under the mouse or while dragged) edged with
// ThumbBorderColor, ThumbHighlightColor and ThumbShadowColor; the arrow buttons in ButtonColor
// edged with ButtonBorderColor.
class TFlatScrollbar : public TScrollBar {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ThumbColor READ ThumbColor WRITE SetThumbColor)
    Q_PROPERTY(TColor ThumbFocusedColor READ ThumbFocusedColor WRITE SetThumbFocusedColor)
    Q_PROPERTY(TColor ThumbBorderColor READ ThumbBorderColor WRITE SetThumbBorderColor)
    Q_PROPERTY(TColor ThumbHighlightColor READ ThumbHighlightColor WRITE SetThumbHighlightColor)
    Q_PROPERTY(TColor ThumbShadowColor READ ThumbShadowColor WRITE SetThumbShadowColor)
    Q_PROPERTY(TColor ButtonColor READ ButtonColor WRITE SetButtonColor)
    Q_PROPERTY(TColor ButtonBorderColor READ ButtonBorderColor WRITE SetButtonBorderColor)
public:
    explicit TFlatScrollbar(TComponent* owner, QWidget* parent = nullptr);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { Recolour(m_color, color); }
    TColor ThumbColor() const { return m_thumb.Value(); }
    void SetThumbColor(TColor color) { Recolour(m_thumb, color); }
    TColor ThumbFocusedColor() const { return m_thumbFocused.Value(); }
    void SetThumbFocusedColor(TColor color) { Recolour(m_thumbFocused, color); }
    TColor ThumbBorderColor() const { return m_thumbBorder.Value(); }
    void SetThumbBorderColor(TColor color) { Recolour(m_thumbBorder, color); }
    TColor ThumbHighlightColor() const { return m_thumbHighlight.Value(); }
    void SetThumbHighlightColor(TColor color) { Recolour(m_thumbHighlight, color); }
    TColor ThumbShadowColor() const { return m_thumbShadow.Value(); }
    void SetThumbShadowColor(TColor color) { Recolour(m_thumbShadow, color); }
    TColor ButtonColor() const { return m_button.Value(); }
    void SetButtonColor(TColor color) { Recolour(m_button, color); }
    TColor ButtonBorderColor() const { return m_buttonBorder.Value(); }
    void SetButtonBorderColor(TColor color) { Recolour(m_buttonBorder, color); }

    TScrollEvent OnScroll;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Coloured() const;
    // Coloured, the thumb shows when the mouse is over it.
    void Recolour(TControlColor& slot, TColor color);

    std::optional<QPoint> m_mouse;

    TControlColor m_color{clScrollBar};
    TControlColor m_thumb{clBtnFace};
    TControlColor m_thumbFocused{clBtnHighlight};
    TControlColor m_thumbBorder{clBtnShadow};
    TControlColor m_thumbHighlight{clBtnHighlight};
    TControlColor m_thumbShadow{clBtnShadow};
    TControlColor m_button{clBtnShadow};
    TControlColor m_buttonBorder{clBtnShadow};
};

// A flat progress bar from Min to Max (0 to 100 at first) showing Position, horizontal or
// vertical (Qt's orientation): the filled part in ColorElement on Color, edged with ColorBorder.
class TFlatProgressBar : public TControlOf<QProgressBar> {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor ColorBorder READ ColorBorder WRITE SetColorBorder)
    Q_PROPERTY(TColor ColorElement READ ColorElement WRITE SetColorElement)
public:
    explicit TFlatProgressBar(TComponent* owner, QWidget* parent = nullptr);
    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color) { SetControlColor(*this, m_color, color); }
    TColor ColorBorder() const { return m_border.Value(); }
    void SetColorBorder(TColor color) { SetControlColor(*this, m_border, color); }
    TColor ColorElement() const { return m_element.Value(); }
    void SetColorElement(TColor color) { SetControlColor(*this, m_element, color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TControlColor m_color{clBtnFace};
    TControlColor m_border{clBtnShadow};
    TControlColor m_element{clHighlight};
};
