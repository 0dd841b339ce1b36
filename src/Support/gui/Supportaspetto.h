#pragma once
// Colours and button pictures of the windows. Pictures come from the program's pics folder by
// an image name (as a rule the button's own name): name.bmp is a glyph strip, name.png,
// name_Over.png and name_Down.png the pictures of a PNG button; file names are matched
// without regard to case. Each file is read at most once
// per process: the image cache keeps what it read, keyed without regard to case, until the
// end of the run. A file that cannot be decoded counts as missing. GUI thread only.

#include "vcl/widgets/Events.h"
#include "vcl/widgets/Graphics.h"

#include <QImage>
#include <QString>

class TComponent;
class TFlatPanel;
class TMenuItem;

// Each of red, green and blue moved by amount (0 to 255) and held within 0 to 255; a system
// colour is taken by its low bytes, so the result is a plain RGB colour.
TColor Lighten(TColor color, int amount);
TColor Darken(TColor color, int amount);
// The panel's colour, with its highlight lightened and its shadow darkened by amount.
void SetFlatPanelColors(TFlatPanel* panel, TColor color, int amount);

QString GetPicsFolder();
// A PNG button gets its three pictures; a glyph button its glyph strip of glyphCount images.
void LoadButtonImage(TComponent* component, const QString& imageName, int glyphCount);
void LoadComponentImage(TComponent* component, const QString& imageName, int glyphCount, bool singleGlyph);
// Sets the glyph of a bitmap or speed button or speed item; without a picture it has none.
void LoadGlyph(TComponent* component, const QString& imageName, int glyphCount, bool singleGlyph);
void SetPngButtonImages(TComponent* button, const QString& imageName);
// A picture that is missing leaves the button's own picture in place.
void AssignPngButtonImages(TComponent* button, const QString& normalName, const QString& overName,
                           const QString& downName);
// The cached or newly read picture; a null image when there is none.
QImage GetPngImage(const QString& imageName);
// name.bmp; with allowPng, name.png instead when it exists.
QImage GetBitmapImage(const QString& imageName, bool allowPng);

// A new menu item owned by owner under parent, at index or appended when index is negative.
// Raises Exception when owner has a component of that name already.
TMenuItem* CreateMenuItem(TComponent* owner, TMenuItem* parent, const QString& name, const QString& caption,
                          const TNotifyEvent& onClick, int tag, int index);
// Copies the items of source with all their sub-items under dest: each copy is named dest's
// name + the item's name (or its index when it has none), tagged with the item's tag +
// tagOffset, and clicks as the item does.
void CopyMenuItems(TComponent* owner, TMenuItem* dest, TMenuItem* source, int tagOffset);
