#include "vcl/widgets/Application.h"

#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/QtMessageBoxes.h"

#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

constexpr const char* kHiddenInTray = "hiddenInTray";

bool GoesToTheTray(const QWidget* window)
{
    const auto* tray = window->findChild<TCoolTrayIcon*>(QString(), Qt::FindDirectChildrenOnly);
    return tray && tray->HidesMinimized();
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The main window's accepted close ends the program (TForm), never the last visible
    // window: a box closing while the main window sits in the tray is no reason to stop.
    setQuitOnLastWindowClosed(false);
}

void TApplication::Initialize()
{
    InstallMessageBoxes(std::make_unique<QtMessageBoxes>());
}

void TApplication::SetEnding()
{
    m_ending = true;
    CancelModalWindows();
}

bool TApplication::Ending()
{
    const auto* application = qobject_cast<const TApplication*>(QCoreApplication::instance());
    return application && application->m_ending;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void MinimizeApplication()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized() || window->windowType() == Qt::ToolTip)
            continue;
        // Straight into the tray: a minimise that the window manager answers after the window
        // has come back from the tray would send it there again.
        if (GoesToTheTray(window)) {
            SetHiddenInTray(window, true);
            window->hide();
        } else {
            window->showMinimized();
        }
    }
}

void RestoreApplication()
{
    QWidget* toActivate = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool hidden = IsHiddenInTray(window);
        // A window closed while minimised keeps the state, and stays closed.
        if (!hidden && !(window->isVisible() && window->isMinimized()))
            continue;
        const bool wasMinimized = window->isMinimized();
        SetHiddenInTray(window, false);
        // Where it was: a window manager places a hidden window anew when it is shown again.
        if (!wasMinimized && window->windowHandle())
            window->windowHandle()->setFramePosition(window->pos());
        window->showNormal();
        // Back from the tray, the window hears of it as of the end of a minimise.
        if (!wasMinimized) {
            QWindowStateChangeEvent restored(Qt::WindowMinimized);
            QCoreApplication::sendEvent(window, &restored);
        }
        if (!toActivate)
            toActivate = window;
    }
    if (toActivate)
        toActivate->activateWindow();
}

void SetHiddenInTray(QWidget* window, bool hidden)
{
    window->setProperty(kHiddenInTray, hidden);
}

bool IsHiddenInTray(const QWidget* window)
{
    return window->property(kHiddenInTray).toBool();
}
