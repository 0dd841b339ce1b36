/*
 * Grabs the whole desktop, but only on the X11 platform. It paints each screen's grab into one
 * black-filled image as large as the virtual desktop, and returns a null image when there are no
 * screens or any grab fails. The seam functions hand out the installed capture, and
 * TASGScreenCapture forwards to it.
 */
#include "vcl/widgets/ScreenCapture.h"

#include "vcl/core/Seam.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

QImage QtScreenCapture::CaptureDesktop()
{
    // Only the X11 platform hands out what other programs show; elsewhere a grab shows
    // nothing real (offscreen) or nothing at all (Wayland).
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {};
    // Two screens at (0,0) 1920×1080 and (1920,0) 1280×1024 give a 3200×1080 image; the 56 rows
    // under the smaller screen stay black.
    const QRect desktop = screens.front()->virtualGeometry();
    QImage image(desktop.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : screens) {
        const QPixmap grab = screen->grabWindow(0);
        // One failed grab fails the whole capture, so no partial picture is returned.
        if (grab.isNull())
            return {};
        // The virtual desktop may start at negative coordinates (a screen left of the primary one
        // at −1280), so each screen is moved to image coordinates that start at 0,0.
        const QRect area = screen->geometry().translated(-desktop.topLeft());
        painter.drawPixmap(area, grab);
    }
    return image;
}

IScreenCapture& ScreenCaptures()
{
    return SeamOf<IScreenCapture, QtScreenCapture>().Get();
}

std::unique_ptr<IScreenCapture> InstallScreenCapture(std::unique_ptr<IScreenCapture> capture)
{
    return SeamOf<IScreenCapture, QtScreenCapture>().Install(std::move(capture));
}

TASGScreenCapture::TASGScreenCapture(TComponent* owner)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner)
{
}
