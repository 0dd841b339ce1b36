/*
 * Show records every box and lets the onShow hook act while the box is open. It then returns the
 * next scripted answer or, once the answers run out, the default button's result for the box's
 * flags.
 */
#include "support/FakeMessageBoxes.h"

int FakeMessageBoxes::Show(QObject* owner, const QString& text, const QString& caption, unsigned flags)
{
    boxes.append({owner, text, caption, flags});
    if (onShow)
        onShow(RecordedBox(boxes.last())); // a copy: the hook may show boxes of its own
    if (answers.empty())
        return DefaultButtonResult(flags);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

ScopedFakeMessageBoxes::ScopedFakeMessageBoxes()
{
    auto fake = std::make_unique<FakeMessageBoxes>();
    m_fake = fake.get();
    m_previous = InstallMessageBoxes(std::move(fake));
}

ScopedFakeMessageBoxes::~ScopedFakeMessageBoxes()
{
    InstallMessageBoxes(std::move(m_previous));
}
