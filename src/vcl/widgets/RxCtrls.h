#pragma once
// The controls of the RxLib pack that the programs use. GUI thread only.

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Graphics.h"
#include "vcl/widgets/Menus.h"

#include <QSplitter>
#include <QTimer>

class TRxSpeedButton : public TCustomSpeedButton {
    Q_OBJECT
public:
    using TCustomSpeedButton::TCustomSpeedButton;
};

// A button of a speed bar, with a glyph.
class TSpeedItem : public TActionItem, public TGlyphButton {
    Q_OBJECT
public:
    using TActionItem::TActionItem;

protected:
    void ShowGlyph(const QIcon& icon) override { setIcon(icon); }
};

enum TScrollDirection { sdVertical, sdHorizontal };

// A panel that shows lines of text in its middle instead of a caption; while active they
// scroll, one pixel per step, upwards (starting again from the bottom after the last line) or,
// horizontally, leftwards on one line (starting again from the right once it has left).
class TSecretPanel : public TCustomPanel {
    Q_OBJECT
public:
    explicit TSecretPanel(TComponent* owner, QWidget* parent = nullptr);
    TStrings& Lines() { return m_lines; }
    bool Active() const { return m_scroll.isActive(); }
    void SetActive(bool active);
    TScrollDirection Direction() const { return m_direction; }
    void SetDirection(TScrollDirection direction);
    // How far the lines have scrolled up or left, in pixels.
    int ScrollOffset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ScrollStep();
    int TextHeight() const;
    // How far the text travels before it starts again.
    int ScrollDistance() const;

    TControlStrings m_lines;
    QTimer m_scroll;
    int m_offset = 0;
    TScrollDirection m_direction = sdVertical;
};

// A list box of text lines with a horizontal scroll bar for long lines.
class TTextListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TTextListBox(TComponent* owner, QWidget* parent = nullptr);
};

// A label that draws its text over a shadow one pixel to the bottom right.
class TRxLabel : public TControlOf<QLabel> {
    Q_OBJECT
public:
    using TControlOf::TControlOf;
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override { setText(caption); }
    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor m_shadowColor = clBtnHighlight;
};

// Lets the user share the room between the controls placed in it.
class TRxSplitter : public TControlOf<QSplitter> {
    Q_OBJECT
public:
    using TControlOf::TControlOf;
};

// How a check list box marks its items: check boxes, or radio buttons of which at most one is on.
enum TCheckKind { ckCheckBoxes, ckRadioButtons };

class TRxCheckListBox : public TCheckListBox {
    Q_OBJECT
public:
    explicit TRxCheckListBox(TComponent* owner, QWidget* parent = nullptr);
    TCheckKind CheckKind() const { return m_checkKind; }
    // Switching to radio buttons keeps only the first mark.
    void SetCheckKind(TCheckKind kind);

private:
    void MarkChanged(QListWidgetItem* item);

    TCheckKind m_checkKind = ckCheckBoxes;
    QStyle* m_radioStyle = nullptr;
};
