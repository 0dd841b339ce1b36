#pragma once
// A desktop of the test's choosing: a small picture with a few coloured areas by default, or
// a null image for a screen that cannot be read. Install with ScopedFakeScreenCapture.

#include "support/ScopedFake.h"
#include "vcl/widgets/ScreenCapture.h"

class FakeScreenCapture : public IScreenCapture {
public:
    FakeScreenCapture();
    QImage CaptureDesktop() override { return desktop; }
    QImage desktop;
};

using ScopedFakeScreenCapture = ScopedFake<FakeScreenCapture, IScreenCapture, &InstallScreenCapture>;
