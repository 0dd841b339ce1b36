#pragma once
// The application-events component: ShowHint switches every tool tip of the program on or off.
// GUI thread only.

#include "vcl/widgets/Component.h"

#include <QObject>

class TAppEvents : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TAppEvents(TComponent* owner);
    ~TAppEvents() override;

    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on) { m_showHint = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_showHint = true;
};
