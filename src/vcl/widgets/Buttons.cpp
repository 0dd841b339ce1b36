/*
 * Places a speed button's caption beside its glyph, tool-bar style.
 */
#include "vcl/widgets/Buttons.h"

TCustomSpeedButton::TCustomSpeedButton(TComponent* owner, QWidget* parent) : TGlyphButtonControl(owner, parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}
