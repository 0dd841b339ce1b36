#pragma once
// Records every message box and answers as the test says (else with the default button).
// Install with ScopedFakeMessageBoxes; the previous implementation comes back at scope end.

#include "vcl/core/MessageBoxes.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

struct RecordedBox {
    QObject* owner = nullptr;
    QString text;
    QString caption;
    unsigned flags = 0;
};

class FakeMessageBoxes : public IMessageBoxes {
public:
    int Show(QObject* owner, const QString& text, const QString& caption, unsigned flags) override;
    QList<RecordedBox> boxes;
    std::deque<int> answers;
    // Runs as each box shows, before it is answered: what happens while a box is open.
    std::function<void(const RecordedBox&)> onShow;
};

class ScopedFakeMessageBoxes {
public:
    ScopedFakeMessageBoxes();
    ~ScopedFakeMessageBoxes();
    ScopedFakeMessageBoxes(const ScopedFakeMessageBoxes&) = delete;
    ScopedFakeMessageBoxes& operator=(const ScopedFakeMessageBoxes&) = delete;
    FakeMessageBoxes& operator*() { return *m_fake; }
    FakeMessageBoxes* operator->() { return m_fake; }

private:
    FakeMessageBoxes* m_fake;
    std::unique_ptr<IMessageBoxes> m_previous;
};
