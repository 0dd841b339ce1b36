#pragma once
// The controls of the RxLib pack that the programs use. GUI thread only.

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/Menus.h"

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

// A panel that shows lines of text in its middle instead of a caption.
class TSecretPanel : public TCustomPanel {
    Q_OBJECT
public:
    explicit TSecretPanel(TComponent* owner, QWidget* parent = nullptr);
    TStrings& Lines() { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TControlStrings m_lines;
};

// A list box of text lines with a horizontal scroll bar for long lines.
class TTextListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TTextListBox(TComponent* owner, QWidget* parent = nullptr);
};
