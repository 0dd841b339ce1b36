#pragma once
// Checks that a program shows one language at a time: the texts its windows show and its
// message texts, compared with the texts of the other language's file. A text of the other
// language fails unless it is on the program's explicit list (texts kept in one language,
// texts equal in both).

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// The texts of a language file's values as shown, each cut at "§" and at line breaks into
// lines, trimmed, without empty ones, without the "&" that marks a key.
QSet<QString> LanguageFileTexts(const QString& path);
// The ids of a language file's lines (the part before the first "="), in file order.
QStringList LanguageFileIds(const QString& path);
// The message ids of a language file, without their "*", in upper case.
QSet<QString> LanguageFileMessageIds(const QString& path);

// The lines of texts, cut at "§" and at line breaks, trimmed, without empty ones.
QStringList TextLines(const QStringList& texts);

// Every text the window shows or may show, line by line, trimmed: its title, each control's
// caption and hint, items, column captions, list entries, menu entries and scrolling lines.
QStringList ShownTexts(QWidget& window);

// The message ids the sources under paths (files or folders, searched recursively) look up:
// every literal id of the form ABC_DEF or Messages.Abc followed by a default text, literal or
// a constant kName.
QSet<QString> MessageIdsInSources(const QStringList& paths);

struct LanguageTexts {
    QSet<QString> own;     // the texts of the language applied
    QSet<QString> other;   // the texts of the other language
    QSet<QString> allowed; // the explicit list

    // The shown texts that belong to the other language and are not allowed; with
    // ownOnly, also those that are neither the language's own nor allowed.
    QStringList Strays(const QStringList& shown, bool ownOnly) const;
};

// A language of a program and the other one, as the tests of both programs check them.
struct LanguagePair {
    const char* name;
    const char* other;
};

class LanguageUnderTest {
public:
    // langsFolder: the program's Langs folder with its trailing "/".
    LanguageUnderTest(const QString& langsFolder, const LanguagePair& pair, const QSet<QString>& allowed);
    QString File() const { return m_file; }

    // A test failure for each window that shows a text of the other language or a text of no
    // language file.
    void ExpectWindows(const QList<QWidget*>& windows) const;
    // A test failure for each message id of the sources the file lacks, and for the message
    // texts of the other language; loads the file's messages.
    void ExpectMessages(const QStringList& sourcePaths) const;

private:
    QString m_file;
    LanguageTexts m_texts;
};
