#pragma once
// The tray icon of a window: a picture of an image list (or a cycle through all of them), a
// hint, a pop-up menu, balloon hints, and hiding the window in the tray when it is minimised.
// Where the desktop has no tray, nothing is shown and minimising never hides the window; on X11
// the icon takes its place once a tray starts.
// Owned by its window; GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

class TImageList;
class TPopupMenu;

enum TBalloonHintIcon { bitNone, bitInfo, bitWarning, bitError };

class TCoolTrayIcon : public QObject, public TComponent {
    Q_OBJECT
public:
    // owner is the window that MinimizeToTray hides.
    explicit TCoolTrayIcon(TComponent* owner);
    ~TCoolTrayIcon() override;

    QString Hint() const { return m_icon.toolTip(); }
    void SetHint(const QString& hint) { m_icon.setToolTip(hint); }
    void SetIcons(TImageList* icons);
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int index);
    bool CycleIcons() const { return m_cycle.isActive(); }
    // While on, the icon shows each picture of the list in turn, CycleInterval apart.
    void SetCycleIcons(bool on);
    void SetCycleInterval(int milliseconds) { m_cycle.setInterval(milliseconds); }
    void SetIconVisible(bool visible);
    void SetPopupMenu(TPopupMenu* menu);
    // A timeout under the system's minimum of 10 s (0 too) shows the balloon for 10 s.
    void ShowBalloonHint(const QString& title, const QString& text, TBalloonHintIcon icon, int timeoutSeconds);
    // The icon's place on the screen; empty where the tray does not tell it (Wayland trays).
    QRect IconRect() const { return m_icon.geometry(); }

    bool MinimizeToTray = false;
    // A minimise of the owner hides it in the tray; never while there is no tray to come back from.
    bool HidesMinimized() const { return MinimizeToTray && InTray(); }
    // A double click; the click that began it reaches no OnMouseUp.
    TNotifyEvent OnDblClick;
    // A left click, once it is clear that no second click follows.
    std::function<void(TObject* Sender, Qt::MouseButton Button)> OnMouseUp;
    // While the cursor rests on the icon (polled, so only where IconRect is known): where it is.
    std::function<void(TObject* Sender, const QPoint& Global)> OnMouseMove;
    // The cursor left the icon.
    TNotifyEvent OnMouseExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shown, and a tray is there to show it.
    bool InTray() const;
    void ShowIcon(int index);
    void NextCycleIcon();
    void PollCursor();

    QSystemTrayIcon m_icon;
    QTimer m_cycle;
    QTimer m_cursorPoll;
    QTimer m_singleClick;
    bool m_clickDue = false;
    bool m_cursorOver = false;
    TImageList* m_icons = nullptr;
    int m_iconIndex = 0;
    int m_cycleIndex = 0;
    bool m_iconVisible = false;
};
