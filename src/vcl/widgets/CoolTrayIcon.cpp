#include "vcl/widgets/CoolTrayIcon.h"

#include "vcl/widgets/Application.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <utility>

namespace {

QSystemTrayIcon::MessageIcon MessageIconOf(TBalloonHintIcon icon)
{
    switch (icon) {
    case bitInfo: return QSystemTrayIcon::Information;
    case bitWarning: return QSystemTrayIcon::Warning;
    case bitError: return QSystemTrayIcon::Critical;
    default: return QSystemTrayIcon::NoIcon;
    }
}

// Asks the desktop, which may block: only when the icon is shown, a minimise or a balloon.
bool TrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Where a tray may start later and take a shown icon in: X11, where Qt watches for one.
bool TrayMayStart()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
}

} // namespace

TCoolTrayIcon::TCoolTrayIcon(TComponent* owner)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner)
{
    m_cycle.setInterval(500);
    connect(&m_cycle, &QTimer::timeout, this, [this] { NextCycleIcon(); });
    // A click waits for the double-click time, so a double click runs no single-click command.
    // Even then it waits for the events already queued: the second press of a double click
    // may be among them when the machine is busy.
    m_singleClick.setSingleShot(true);
    m_singleClick.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleClick, &QTimer::timeout, this, [this] {
        m_clickDue = true;
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_clickDue, false))
                Fire(OnMouseUp, this, Qt::LeftButton);
        });
    });
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            m_singleClick.start();
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            m_singleClick.stop();
            m_clickDue = false;
            Fire(OnDblClick, this);
        }
    });
    // Trays tell no hovering: a short poll of the cursor while the icon shows.
    m_cursorPoll.setInterval(100);
    connect(&m_cursorPoll, &QTimer::timeout, this, [this] { PollCursor(); });
    if (QWidget* window = OwnerWidget(owner))
        window->installEventFilter(this);
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

void TCoolTrayIcon::SetIcons(TImageList* icons)
{
    m_icons = icons;
    ShowIcon(m_iconIndex);
}

void TCoolTrayIcon::SetIconIndex(int index)
{
    m_iconIndex = index;
    ShowIcon(index);
}

void TCoolTrayIcon::SetCycleIcons(bool on)
{
    if (on) {
        m_cycleIndex = m_iconIndex;
        m_cycle.start();
        return;
    }
    m_cycle.stop();
    ShowIcon(m_iconIndex);
}

void TCoolTrayIcon::SetIconVisible(bool visible)
{
    m_iconVisible = visible;
    // Shown even while there is no tray: the icon settles in a tray that starts later.
    m_icon.setVisible(visible && !m_icon.icon().isNull() && (TrayMayStart() || TrayAvailable()));
    if (m_icon.isVisible())
        m_cursorPoll.start();
    else
        m_cursorPoll.stop();
}

bool TCoolTrayIcon::InTray() const
{
    return m_icon.isVisible() && TrayAvailable();
}

void TCoolTrayIcon::PollCursor()
{
    const QRect rect = IconRect();
    const QPoint cursor = QCursor::pos();
    const bool over = rect.isValid() && rect.contains(cursor);
    if (over) {
        m_cursorOver = true;
        Fire(OnMouseMove, this, cursor);
    } else if (m_cursorOver) {
        m_cursorOver = false;
        Fire(OnMouseExit, this);
    }
}

void TCoolTrayIcon::SetPopupMenu(TPopupMenu* menu)
{
    m_icon.setContextMenu(menu ? menu->Menu() : nullptr);
}

void TCoolTrayIcon::ShowBalloonHint(const QString& title, const QString& text, TBalloonHintIcon icon,
                                    int timeoutSeconds)
{
    constexpr int minimumSeconds = 10;
    if (InTray())
        m_icon.showMessage(title, text, MessageIconOf(icon), std::max(timeoutSeconds, minimumSeconds) * 1000);
}

void TCoolTrayIcon::ShowIcon(int index)
{
    if (!m_icons)
        return;
    const bool hadIcon = !m_icon.icon().isNull();
    m_icon.setIcon(m_icons->Icon(index));
    const bool hasIcon = !m_icon.icon().isNull();
    // Only a picture that comes or goes shows or hides the icon; the next picture of a cycle
    // leaves it as it was.
    if (hasIcon != hadIcon)
        SetIconVisible(m_iconVisible);
}

void TCoolTrayIcon::NextCycleIcon()
{
    if (!m_icons || m_icons->Count() == 0)
        return;
    m_cycleIndex = (m_cycleIndex + 1) % m_icons->Count();
    ShowIcon(m_cycleIndex);
}

bool TCoolTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && event->type() == QEvent::WindowStateChange && window->isMinimized() && HidesMinimized()) {
        // Hidden once the minimise has finished, so the window manager sees a normal unmap.
        QTimer::singleShot(0, window, [window] {
            SetHiddenInTray(window, true);
            window->hide();
        });
    }
    return QObject::eventFilter(watched, event);
}
