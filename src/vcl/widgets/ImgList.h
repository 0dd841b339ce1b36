#pragma once
// An image list: pictures of one size by index, for menus and the tray icon. Non-visual, owned
// by its window; GUI thread only.

#include "vcl/widgets/Component.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <vector>

class TImageList : public QObject, public TComponent {
    Q_OBJECT
public:
    TImageList(TComponent* owner, int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    // Adds the pictures of a strip, Width() wide each, left to right; a null strip adds none.
    void AddStrip(const QImage& strip);
    // A null icon for an index out of range.
    QIcon Icon(int index) const;
    QImage Image(int index) const;

private:
    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};
