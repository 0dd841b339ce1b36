/*
 * Each dialog call records what the code under test asked into the public lists, then takes the
 * next scripted answer from that dialog's queue; an empty queue gives std::nullopt, which the
 * caller sees as a cancel. The save, input, open, folder and filtered dialogs all draw from the
 * one answers queue in call order, so a test scripts them as a single sequence. ScopedFakeDialogs
 * installs a fresh fake for its lifetime and reinstalls the previous implementation when it is
 * destroyed.
 */
#include "support/FakeDialogs.h"

namespace {

// Takes the front answer off the queue. A queued std::nullopt is also a cancel, so a test can
// cancel one dialog and answer the next.
template <class T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    const std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const QString& title, const QString& fileName,
                                                 const QString& filter)
{
    asked << title;
    fileNames << fileName;
    filters << filter;
    return NextAnswer(answers);
}

std::optional<QString> FakeDialogs::InputText(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked << caption;
    return NextAnswer(answers);
}

std::optional<QString> FakeDialogs::OpenFileName(QWidget*, const QString& title, const QString& fileName)
{
    asked << title;
    fileNames << fileName;
    return NextAnswer(answers);
}

std::optional<QString> FakeDialogs::SelectDirectory(QWidget*, const QString& title, const QString&)
{
    asked << title;
    return NextAnswer(answers);
}

std::optional<TColor> FakeDialogs::ChooseColor(QWidget*, TColor color)
{
    colorsOpenedOn.push_back(color);
    return NextAnswer(colors);
}

std::optional<QStringList> FakeDialogs::OpenFileNames(QWidget*, const QString& title, const QString& filter)
{
    asked << title;
    filters << filter;
    return NextAnswer(fileLists);
}

std::optional<QString> FakeDialogs::FilteredFileName(QWidget*, bool, const QString& title, const QString& fileName,
                                                     const QString& filter, int& filterIndex)
{
    asked << title;
    fileNames << fileName;
    filters << filter;
    // With no scripted index, the caller's filterIndex keeps the value it came in with.
    if (!filterIndexes.empty()) {
        filterIndex = filterIndexes.front();
        filterIndexes.pop_front();
    }
    return NextAnswer(answers);
}

ScopedFakeDialogs::ScopedFakeDialogs()
{
    auto fake = std::make_unique<FakeDialogs>();
    m_fake = fake.get();
    // InstallDialogs takes ownership of the fake. m_fake only borrows it for operator->, until the
    // destructor reinstalls m_previous.
    m_previous = InstallDialogs(std::move(fake));
}

ScopedFakeDialogs::~ScopedFakeDialogs()
{
    // What InstallDialogs returns here, this scope's fake, is discarded.
    InstallDialogs(std::move(m_previous));
}
