#include "support/FakeDialogs.h"

namespace {

std::optional<QString> NextAnswer(std::deque<std::optional<QString>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    const bool given = answers.front().has_value();
    const QString text = answers.front().value_or(QString());
    answers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const QString& title, const QString& filter)
{
    asked << title;
    filters << filter;
    return NextAnswer(answers);
}

std::optional<QString> FakeDialogs::InputText(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked << caption;
    return NextAnswer(answers);
}

std::optional<QString> FakeDialogs::SelectDirectory(QWidget*, const QString& title, const QString&)
{
    asked << title;
    return NextAnswer(answers);
}

ScopedFakeDialogs::ScopedFakeDialogs()
{
    auto fake = std::make_unique<FakeDialogs>();
    m_fake = fake.get();
    m_previous = InstallDialogs(std::move(fake));
}

ScopedFakeDialogs::~ScopedFakeDialogs()
{
    InstallDialogs(std::move(m_previous));
}
