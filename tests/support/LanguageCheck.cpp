/*
 * Gathers texts from two places and compares them. AddLines turns every text into trimmed,
 * non-empty lines. The file readers feed it language file values, and ShownTexts feeds it what a
 * live window shows. LanguageTexts::Strays judges the shown lines against the own, other and
 * allowed sets. LanguageUnderTest reads both language files once, when it is built. ExpectWindows
 * judges every shown text strictly. ExpectMessages first checks that each id the sources use has a
 * line, then loads the file's messages and judges their translations.
 */
#include "support/LanguageCheck.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/HintBox.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Component.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList FileLines(const QString& path)
{
    TStringList file;
    file.LoadFromFile(path);
    return file.ToStringList();
}

// A caption's "&" marks the key of a menu entry or a button: "&&" shows one "&".
QString WithoutAccelerators(const QString& text)
{
    // Each "&" that has a character after it is dropped and that character is kept. So "&File"
    // gives "File", "&&Save" gives "&Save", and a final lone "&" in "A&" stays.
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

void AddLines(QStringList& texts, const QString& text)
{
    // Rich text is first reduced to plain text, so markup never counts as words. Then "Hello§
    // World\n" splits into "Hello" and "World".
    QString plain = text;
    if (Qt::mightBeRichText(plain))
        plain = QTextDocumentFragment::fromHtml(plain).toPlainText();
    for (const QString& line : plain.split(QRegularExpression(QStringLiteral("[\\r\\n§]")))) {
        if (!line.trimmed().isEmpty())
            texts << line.trimmed();
    }
}

void AddModelTexts(QStringList& texts, const QAbstractItemModel& model, const QModelIndex& parent)
{
    // Takes both the display text and the tooltip of every cell, and recurses into each cell's
    // children, so nested rows of a tree model are covered too.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            AddLines(texts, index.data().toString());
            AddLines(texts, index.data(Qt::ToolTipRole).toString());
            AddModelTexts(texts, model, index);
        }
    }
}

void AddWidgetTexts(QStringList& texts, QWidget& widget)
{
    AddLines(texts, widget.toolTip());
    // The else-if chain reads one caption only: a TControl's Caption wins over any QLabel or
    // button text. Only captions and button texts lose their "&"; label texts are added as they
    // are.
    if (const auto* control = dynamic_cast<TControl*>(&widget))
        AddLines(texts, WithoutAccelerators(control->Caption()));
    else if (const auto* label = qobject_cast<QLabel*>(&widget))
        AddLines(texts, label->text());
    else if (const auto* button = qobject_cast<QAbstractButton*>(&widget))
        AddLines(texts, WithoutAccelerators(button->text()));
    if (const auto* group = qobject_cast<QGroupBox*>(&widget))
        AddLines(texts, group->title());
    if (const auto* edit = qobject_cast<QLineEdit*>(&widget))
        AddLines(texts, edit->placeholderText());
    if (const auto* combo = qobject_cast<QComboBox*>(&widget)) {
        for (int i = 0; i < combo->count(); ++i)
            AddLines(texts, combo->itemText(i));
    }
    if (const auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            AddLines(texts, tabs->tabText(i));
    }
    // Takes the header captions of the top-level columns only; the cells are taken recursively
    // below.
    if (const auto* view = qobject_cast<QAbstractItemView*>(&widget); view && view->model()) {
        const QAbstractItemModel& model = *view->model();
        for (int column = 0; column < model.columnCount(); ++column)
            AddLines(texts, model.headerData(column, Qt::Horizontal).toString());
        AddModelTexts(texts, model, QModelIndex());
    }
    // The lines are joined with "\n" so that AddLines splits them back into separate, trimmed
    // lines.
    if (auto* panel = dynamic_cast<TSecretPanel*>(&widget))
        AddLines(texts, panel->Lines().ToStringList().join(u'\n'));
    if (auto* box = dynamic_cast<THintBox*>(&widget))
        AddLines(texts, box->Lines().ToStringList().join(u'\n'));
}

} // namespace

QStringList TextLines(const QStringList& texts)
{
    QStringList lines;
    for (const QString& text : texts)
        AddLines(lines, text);
    return lines;
}

// Only lines with "=" count, and the value is everything after the first "=", so "a=b=c" gives
// "b=c". The "&" marks are removed before the value is split. As a set, equal texts merge.
QSet<QString> LanguageFileTexts(const QString& path)
{
    QStringList texts;
    for (const QString& line : FileLines(path)) {
        if (line.contains(u'='))
            AddLines(texts, WithoutAccelerators(line.section(u'=', 1)));
    }
    return {texts.cbegin(), texts.cend()};
}

// Keeps duplicate ids and file order, so a caller can see a repeated id.
QStringList LanguageFileIds(const QString& path)
{
    QStringList ids;
    for (const QString& line : FileLines(path)) {
        if (line.contains(u'='))
            ids << line.section(u'=', 0, 0);
    }
    return ids;
}

// A leading "*" marks a message id. "*file_open" becomes "FILE_OPEN", which is upper-cased like
// the ids MessageIdsInSources returns, so the two sets compare directly.
QSet<QString> LanguageFileMessageIds(const QString& path)
{
    QSet<QString> ids;
    for (const QString& id : LanguageFileIds(path)) {
        if (id.startsWith(u'*'))
            ids << id.mid(1).toUpper();
    }
    return ids;
}

QStringList ShownTexts(QWidget& window)
{
    QStringList texts;
    AddLines(texts, window.windowTitle());
    AddWidgetTexts(texts, window);
    for (QWidget* widget : window.findChildren<QWidget*>())
        AddWidgetTexts(texts, *widget);
    for (QAction* action : window.findChildren<QAction*>()) {
        if (const auto* item = dynamic_cast<TActionItem*>(action)) {
            AddLines(texts, WithoutAccelerators(item->Caption()));
            AddLines(texts, item->Hint());
        } else {
            AddLines(texts, WithoutAccelerators(action->text()));
        }
    }
    // "-" lines (separator captions) are dropped. removeDuplicates keeps each text's first
    // occurrence.
    texts.removeAll(QStringLiteral("-"));
    texts.removeDuplicates();
    return texts;
}

QSet<QString> MessageIdsInSources(const QStringList& paths)
{
    // Captures the quoted id in calls such as ("FILE_OPEN", "Open") or ("Messages.Save", kName).
    // The id must be followed by a comma and then a literal, a QStringLiteral( or a constant
    // starting with "k" and a capital.
    static const QRegularExpression lookup(QStringLiteral(
        R"re("([A-Z][A-Z0-9]*_[A-Z0-9_]+|Messages\.\w+)"\)?\s*,\s*(?:QStringLiteral\(\s*)?(?:"|k[A-Z]))re"));
    QStringList files;
    // A path that is a file is taken as it is. A folder is searched through its subfolders for
    // .cpp and .h files.
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            files << path;
        for (QDirIterator it(path, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next();
    }
    QSet<QString> ids;
    for (const QString& file : files) {
        QFile source(file);
        // A file that cannot be opened is skipped without a failure.
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(source.readAll());
        for (auto match = lookup.globalMatch(text); match.hasNext();)
            ids << match.next().captured(1).toUpper();
    }
    return ids;
}

QStringList LanguageTexts::Strays(const QStringList& shown, bool ownOnly) const
{
    // Signs, glyphs and numbers are no language's; a count shown before a word is no text.
    static const QRegularExpression word(QStringLiteral("\\p{L}\\p{L}"));
    // Removing the digits gives the bare form, so a count shown before a word matches: "3 files"
    // becomes "files".
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // A text of the file with "{0}", "{1}", ... stands for every text it is filled into.
    QList<QRegularExpression> filled;
    // Each escaped "\{0\}" is replaced by ".*" and the whole pattern is anchored. So the own text
    // "{0} files found" accepts "12 files found" but not "12 files found here".
    for (const QString& text : own) {
        if (text.contains(u'{'))
            filled << QRegularExpression(QRegularExpression::anchoredPattern(
                QRegularExpression::escape(text).replace(QRegularExpression(QStringLiteral("\\\\\\{\\d+\\\\\\}")),
                                                         QStringLiteral(".*"))));
    }
    const auto isOwn = [&](const QString& text, const QString& bare) {
        return own.contains(text) || own.contains(bare)
               || std::any_of(filled.cbegin(), filled.cend(), [&](const auto& pattern) { return pattern.match(text).hasMatch(); });
    };
    QStringList strays;
    // The other language is checked before the own one, so a text present in both files is a stray
    // unless the allowed list names it. With ownOnly, a text matching no own text, bare form or
    // filled pattern is a stray as well.
    for (const QString& text : shown) {
        if (!text.contains(word) || allowed.contains(text))
            continue;
        const QString bare = QString(text).remove(digits).trimmed();
        if (other.contains(text) || other.contains(bare) || (ownOnly && !isOwn(text, bare)))
            strays << text;
    }
    return strays;
}

// m_file is declared before m_texts, so it is already set when m_texts reads it. Swapping the two
// fields would load an empty path. Both file names are the folder followed directly by the pair's
// name and ".lng".
LanguageUnderTest::LanguageUnderTest(const QString& langsFolder, const LanguagePair& pair, const QSet<QString>& allowed)
    : m_file(langsFolder + QLatin1String(pair.name) + QStringLiteral(".lng")),
      m_texts{LanguageFileTexts(m_file),
              LanguageFileTexts(langsFolder + QLatin1String(pair.other) + QStringLiteral(".lng")), allowed}
{
}

void LanguageUnderTest::ExpectWindows(const QList<QWidget*>& windows) const
{
    for (QWidget* window : windows) {
        // Windows are judged with ownOnly, so every worded text must come from the own file or the
        // allowed list.
        const QStringList strays = m_texts.Strays(ShownTexts(*window), true);
        EXPECT_TRUE(strays.isEmpty()) << window->objectName().toStdString() << ": "
                                      << strays.join(QStringLiteral(" | ")).toStdString();
    }
}

void LanguageUnderTest::ExpectMessages(const QStringList& sourcePaths) const
{
    const QSet<QString> ids = LanguageFileMessageIds(m_file);
    const QSet<QString> used = MessageIdsInSources(sourcePaths);
    // Stops the test when the sources yield no ids, so a wrong path cannot make the checks below
    // pass with nothing to check.
    ASSERT_FALSE(used.isEmpty());
    for (const QString& id : used)
        EXPECT_TRUE(ids.contains(id)) << id.toStdString() << " has no line";
    // The messages must be loaded before Translate is called. The translations are then judged
    // without ownOnly, so only texts of the other language count as strays.
    LoadMessages(m_file);
    QStringList messages;
    for (const QString& id : used)
        messages << Translate(id, QString());
    const QStringList strays = m_texts.Strays(TextLines(messages), false);
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QStringLiteral(" | ")).toStdString();
}
