#pragma once
// Pictures of the whole desktop, through a seam: the real capture joins every screen into
// one image as the screens lie side by side; tests install a fake. GUI thread only.

#include "vcl/widgets/Component.h"

#include <QImage>
#include <QObject>
#include <memory>

class IScreenCapture {
public:
    virtual ~IScreenCapture() = default;
    // The desktop as it is now; a null image where the screen cannot be read (a window
    // system that does not let programs read it, such as Wayland or the offscreen platform).
    virtual QImage CaptureDesktop() = 0;
};

class QtScreenCapture : public IScreenCapture {
public:
    QImage CaptureDesktop() override;
};

IScreenCapture& ScreenCaptures();
// Returns the capture installed before, so it can be put back.
std::unique_ptr<IScreenCapture> InstallScreenCapture(std::unique_ptr<IScreenCapture> capture);

// The screen-capture component a window drops on itself.
class TASGScreenCapture : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TASGScreenCapture(TComponent* owner);
    QImage CaptureDesktop() { return ScreenCaptures().CaptureDesktop(); }
};
