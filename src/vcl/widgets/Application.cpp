#include "vcl/widgets/Application.h"

#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/QtMessageBoxes.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::Initialize()
{
    InstallMessageBoxes(std::make_unique<QtMessageBoxes>());
    InstallCommonDialogs(std::make_unique<QtCommonDialogs>());
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
