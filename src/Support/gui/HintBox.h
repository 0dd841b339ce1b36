#pragma once
// A control that shows several lines of text, the framework's own. GUI thread only.

#include "vcl/widgets/Component.h"

#include <QLabel>

class THintBox : public TControlOf<QLabel> {
    Q_OBJECT
public:
    explicit THintBox(TComponent* owner, QWidget* parent = nullptr);
    TStrings& Lines() { return m_lines; }

private:
    TControlStrings m_lines;
};
