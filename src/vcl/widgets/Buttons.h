#pragma once
// Buttons with glyphs: the bitmap button and the speed buttons of the component library and of
// the add-on packs. GUI thread only.

#include "vcl/widgets/StdCtrls.h"

#include <QToolButton>

class TBitBtn : public TButton, public TGlyphButton {
    Q_OBJECT
public:
    using TButton::TButton;

protected:
    void ShowGlyph(const QIcon& icon) override { ShowButtonGlyph(*this, icon, Glyph(), NumGlyphs()); }
};

// A tool-bar style button with its caption beside its glyph.
class TCustomSpeedButton : public TGlyphButtonControl<QToolButton> {
    Q_OBJECT
public:
    explicit TCustomSpeedButton(TComponent* owner, QWidget* parent = nullptr);
};

class TSpeedButton : public TCustomSpeedButton {
    Q_OBJECT
public:
    using TCustomSpeedButton::TCustomSpeedButton;
};
