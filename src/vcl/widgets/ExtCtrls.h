#pragma once
// Panels: a frame that shows its caption in the middle. GUI thread only.

#include "vcl/widgets/Component.h"

#include <QFrame>

class TCustomPanel : public TControlOf<QFrame> {
    Q_OBJECT
public:
    explicit TCustomPanel(TComponent* owner, QWidget* parent = nullptr);
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& caption) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

class TPanel : public TCustomPanel {
    Q_OBJECT
public:
    using TCustomPanel::TCustomPanel;
};
