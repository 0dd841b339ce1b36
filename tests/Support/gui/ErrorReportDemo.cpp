// A failure reported at level 0, as a catch block of the ripper would report it: the report
// window on the screen of $DISPLAY, with the real screen capture. For the test that checks
// the capture on an X server, and for a look at the window.

#include "Support/core/ProgramInfo.h"
#include "Support/gui/ExceptMessage.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/Application.h"

namespace {

void ReadTrack()
{
    throw EFOpenError(QStringLiteral("/dev/sr0"));
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.Initialize();
    SetApplicationTitle(QStringLiteral("Sorvik"));
    SetProgramInfo({QStringLiteral("Sorvell"), QStringLiteral("1.1.0"), QStringLiteral("1.0.0")});
    try {
        ReadTrack();
    } catch (...) {
        ReportError(QStringLiteral("Impossibile leggere la traccia."), std::current_exception(), 0);
    }
    return 0;
}
