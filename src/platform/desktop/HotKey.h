#pragma once
// A system-wide hot key: while Enabled, the key combination is grabbed on the X11 root window
// through a connection of its own, so it fires OnHotKey whichever program has the focus.
// The grab is made once for each combination of CapsLock, NumLock and ScrollLock, so those
// locks do not matter. A key the server refuses (another client grabbed it first), one that
// is empty or has no key on the keyboard stays silently inactive. Without an X11 display
// (Wayland, a console) no key is grabbed. GUI thread only.

#include "vcl/core/Component.h"

#include <QObject>
#include <memory>

class TfisHotKey : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TfisHotKey(TComponent* owner);
    ~TfisHotKey() override;

    // An X11 display can be reached.
    static bool IsAvailable();

    // A key with its modifiers; no key (Qt::Key_unknown or 0) grabs nothing.
    QKeyCombination Key() const { return m_key; }
    void SetKey(QKeyCombination key);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // The grab is in place: enabled and accepted by the server.
    bool Active() const;

    TNotifyEvent OnHotKey;

private:
    struct Grab;
    void Regrab();

    QKeyCombination m_key;
    bool m_enabled = true;
    std::unique_ptr<Grab> m_grab;
};
