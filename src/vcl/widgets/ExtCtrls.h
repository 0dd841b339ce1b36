#pragma once
// Panels (a frame that shows its caption in the middle), the scroll box and the paint box.
// GUI thread only.

#include "vcl/widgets/Component.h"

#include <QFrame>
#include <QScrollArea>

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

// Scrolls one page widget that keeps the size it is given.
class TScrollBox : public TControlOf<QScrollArea> {
    Q_OBJECT
public:
    explicit TScrollBox(TComponent* owner, QWidget* parent = nullptr);
};

// A surface whose canvas, in the control's font, measures texts.
class TPaintBox : public TControlOf<QWidget> {
    Q_OBJECT
public:
    using TControlOf::TControlOf;
    int TextWidth(const QString& text) const;
};
