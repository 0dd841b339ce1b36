/*
 * Gives windows their colours and button pictures. All pictures go through one process-wide cache:
 * CachedImage looks up a lowercased key, and on a miss finds the file in the pics folder, decodes
 * it and stores it. The "PNG." prefix gives a name's .png and .bmp pictures separate entries.
 * LoadComponentImage picks between the three PNG pictures and a glyph strip by the component's
 * exact class name. The menu helpers build owned items and copy item trees with renamed, re-tagged
 * copies.
 */
#include "Support/gui/Supportaspetto.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcImages, "grelvant.images")

const QString kPngKeyPrefix = QStringLiteral("PNG.");

constexpr std::array kGlyphClasses{"TBitBtn", "TSpeedButton", "TRxSpeedButton", "TFlatButton", "TFlatSpeedButton",
                                   "TSpeedItem"};

QHash<QString, QImage>& ImageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QString PicturePath(const QString& fileName)
{
    return FindFileIgnoringCase(GetPicsFolder(), fileName);
}

std::optional<QImage> FindCached(const QString& key)
{
    const QHash<QString, QImage>& cache = ImageCache();
    // Keys are lowercased on both insert and lookup, so "Save" and "SAVE" share one entry.
    const auto found = cache.constFind(key.toLower());
    return found == cache.constEnd() ? std::nullopt : std::optional<QImage>(*found);
}

// The cached picture of key, or the file read, decoded and cached; null when the file is
// missing or damaged, so a later request looks again.
QImage CachedImage(const QString& key, const QString& fileName)
{
    if (const std::optional<QImage> cached = FindCached(key))
        return *cached;
    const QString path = PicturePath(fileName);
    if (!QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcImages) << "Cannot decode" << path << ":" << reader.errorString();
        return QImage();
    }
    ImageCache().insert(key.toLower(), image);
    return image;
}

int ClampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

TColor ShiftChannels(TColor color, int amount)
{
    // Red sits in the low byte, green in the next and blue in the third; anything above is
    // dropped. Example: red 48 lightened by 240 gives 288, clamped to 255.
    return RGBColor(ClampChannel((color & 0xFF) + amount), ClampChannel(((color >> 8) & 0xFF) + amount),
                    ClampChannel(((color >> 16) & 0xFF) + amount));
}

bool HasClassName(const TComponent* component, const char* className)
{
    // Compares the exact class name from the meta-object, so a subclass under another name does
    // not match.
    return qstrcmp(component->Object()->metaObject()->className(), className) == 0;
}

} // namespace

TColor Lighten(TColor color, int amount)
{
    return ShiftChannels(color, amount);
}

TColor Darken(TColor color, int amount)
{
    return ShiftChannels(color, -amount);
}

void SetFlatPanelColors(TFlatPanel* panel, TColor color, int amount)
{
    panel->SetColor(color);
    panel->SetColorHighLight(Lighten(color, amount));
    panel->SetColorShadow(Darken(color, amount));
}

QString GetPicsFolder()
{
    return GetAppSubDir(QStringLiteral("pics"));
}

void LoadButtonImage(TComponent* component, const QString& imageName, int glyphCount)
{
    LoadComponentImage(component, imageName, glyphCount, false);
}

void LoadComponentImage(TComponent* component, const QString& imageName, int glyphCount, bool singleGlyph)
{
    if (HasClassName(component, "TPNGButton"))
        SetPngButtonImages(component, imageName);
    else
        LoadGlyph(component, imageName, glyphCount, singleGlyph);
}

void LoadGlyph(TComponent* component, const QString& imageName, int glyphCount, bool singleGlyph)
{
    // The picture is read and cached before the class is checked, so it is loaded even for a
    // component that gets no glyph.
    const QImage glyph = GetBitmapImage(imageName, singleGlyph);
    const bool glyphClass = std::any_of(kGlyphClasses.cbegin(), kGlyphClasses.cend(),
                                        [&](const char* name) { return HasClassName(component, name); });
    auto* button = dynamic_cast<TGlyphButton*>(component);
    // The class name must be in the list and the cast to TGlyphButton must succeed; a component
    // failing either is left unchanged.
    if (!glyphClass || !button)
        return;
    button->SetGlyph(glyph, singleGlyph ? 1 : glyphCount);
}

void SetPngButtonImages(TComponent* button, const QString& imageName)
{
    // Example: imageName "Save" reads Save.png, Save_Over.png and Save_Down.png.
    AssignPngButtonImages(button, imageName, imageName + QStringLiteral("_Over"), imageName + QStringLiteral("_Down"));
}

void AssignPngButtonImages(TComponent* button, const QString& normalName, const QString& overName,
                           const QString& downName)
{
    const QImage normal = GetPngImage(normalName);
    const QImage over = GetPngImage(overName);
    const QImage down = GetPngImage(downName);
    if (!HasClassName(button, "TPNGButton"))
        return;
    auto* png = static_cast<TPNGButton*>(button);
    if (!normal.isNull())
        png->SetImageNormal(normal);
    if (!over.isNull())
        png->SetImageOver(over);
    if (!down.isNull())
        png->SetImageDown(down);
}

QImage GetPngImage(const QString& imageName)
{
    return CachedImage(kPngKeyPrefix + imageName, imageName + QStringLiteral(".png"));
}

QImage GetBitmapImage(const QString& imageName, bool allowPng)
{
    if (const std::optional<QImage> cached = FindCached(imageName))
        return *cached;
    // Here only the existence of name.png is tested; decoding and caching go through GetPngImage
    // under its prefixed key.
    if (allowPng && QFileInfo(PicturePath(imageName + QStringLiteral(".png"))).isFile())
        return GetPngImage(imageName);
    return CachedImage(imageName, imageName + QStringLiteral(".bmp"));
}

TMenuItem* CreateMenuItem(TComponent* owner, TMenuItem* parent, const QString& name, const QString& caption,
                          const TNotifyEvent& onClick, int tag, int index)
{
    // The item stays in the unique_ptr until it is in parent, so if naming or inserting raises,
    // the item is deleted rather than left behind.
    auto item = std::make_unique<TMenuItem>(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = onClick;
    item->Tag = tag;
    if (index < 0)
        parent->Add(item.get());
    else
        parent->Insert(index, item.get());
    return item.release();
}

void CopyMenuItems(TComponent* owner, TMenuItem* dest, TMenuItem* source, int tagOffset)
{
    // The items are listed before any copy is made, so when dest is source or lies inside it,
    // copies added meanwhile are not copied again.
    std::vector<TMenuItem*> items;
    for (int i = 0; i < source->Count(); ++i)
        items.push_back(source->Items(i));
    for (size_t i = 0; i < items.size(); ++i) {
        const TMenuItem* item = items[i];
        // Example: dest "mnuEdit" and item "Cut" give "mnuEditCut"; an unnamed item at index 2
        // gives "mnuEdit2".
        const QString itemName = item->Name().isEmpty() ? QString::number(i) : item->Name();
        TMenuItem* copy = CreateMenuItem(owner, dest, dest->Name() + itemName, item->Caption(), item->OnClick,
                                         item->Tag + tagOffset, -1);
        // Sub-items go under the copy, whose new name becomes their prefix; tagOffset is added
        // once to each item, not once per depth.
        if (item->Count() > 0)
            CopyMenuItems(owner, copy, items[i], tagOffset);
    }
}
