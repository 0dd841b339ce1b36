#pragma once
// Answers the file, folder, colour and input dialogs as the test says and records what they
// asked. Install
// with ScopedFakeDialogs; the previous implementation comes back at scope end. An unanswered
// dialog is cancelled.

#include "vcl/widgets/Dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

class FakeDialogs : public IDialogs {
public:
    std::optional<QString> SaveFileName(QWidget* owner, const QString& title, const QString& fileName,
                                        const QString& filter) override;
    std::optional<QString> InputText(QWidget* owner, const QString& caption, const QString& prompt,
                                     const QString& defaultText) override;
    std::optional<QString> OpenFileName(QWidget* owner, const QString& title, const QString& fileName) override;
    std::optional<QString> SelectDirectory(QWidget* owner, const QString& title, const QString& folder) override;
    std::optional<TColor> ChooseColor(QWidget* owner, TColor color) override;
    std::optional<QStringList> OpenFileNames(QWidget* owner, const QString& title, const QString& filter) override;
    std::optional<QString> FilteredFileName(QWidget* owner, bool save, const QString& title, const QString& fileName,
                                            const QString& filter, int& filterIndex) override;

    std::deque<std::optional<QString>> answers;
    std::deque<std::optional<TColor>> colors;
    std::deque<std::optional<QStringList>> fileLists; // answers of the several-files dialog
    std::deque<int> filterIndexes; // the filter each filtered dialog ends on; unchanged when empty
    std::vector<TColor> colorsOpenedOn;
    QStringList asked; // the title or caption of each dialog, in order
    QStringList filters;
    QStringList fileNames; // the file name each save or open dialog started from, in order
};

class ScopedFakeDialogs {
public:
    ScopedFakeDialogs();
    ~ScopedFakeDialogs();
    ScopedFakeDialogs(const ScopedFakeDialogs&) = delete;
    ScopedFakeDialogs& operator=(const ScopedFakeDialogs&) = delete;
    FakeDialogs* operator->() { return m_fake; }

private:
    FakeDialogs* m_fake;
    std::unique_ptr<IDialogs> m_previous;
};
