/*
 * Keeps the loaded language's message table and the chosen language, and looks texts up in them
 * and in component lines. LoadMessages reads a language file, keeps only the lines marked with "*"
 * (without the mark) and publishes them as a new table under a mutex. Translate copies the shared
 * pointer under the same mutex and reads the table without the lock, so a later reload never
 * changes a table a reader still holds. FreeMessages publishes null, after which every lookup
 * returns its default.
 */
#include "Support/core/Supportlanguage.h"

#include "Support/core/QtTranslation.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QFileInfo>
#include <mutex>

namespace {

const QString kLanguageExt = QStringLiteral(".lng");
// A line "*TTL_ERRORE=Error" enters the table as "TTL_ERRORE=Error"; unmarked lines such as
// component lines are left for the windows.
constexpr QChar kMessageMark = u'*';

// The table is never changed once published: a reload publishes a new one.
struct MessageTableSlot {
    // Guards only the swap and the copy of the pointer, never a lookup.
    std::mutex mutex;
    // Null before the first load and after FreeMessages; empty, but not null, after a load that
    // found or read nothing.
    std::shared_ptr<const TStringList> table;
};

MessageTableSlot& Slot()
{
    static MessageTableSlot slot;
    return slot;
}

void PublishMessages(std::shared_ptr<const TStringList> table)
{
    MessageTableSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    slot.table = std::move(table);
}

std::shared_ptr<const TStringList> MessageTable()
{
    MessageTableSlot& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    // The copy keeps this table alive for the caller even after a later publish replaces it.
    return slot.table;
}

std::shared_ptr<const TStringList> ReadMessageLines(const QString& path)
{
    TStringList file;
    file.LoadFromFile(path);
    auto table = std::make_shared<TStringList>();
    for (int i = 0; i < file.Count(); ++i) {
        const QString line = file[i];
        if (line.startsWith(kMessageMark))
            table->Add(line.mid(1));
    }
    return table;
}

QString& Language()
{
    static QString language;
    return language;
}

} // namespace

QString CurrentLanguage()
{
    return Language();
}

void SetCurrentLanguage(const QString& language)
{
    Language() = language;
}

QString GetLanguagesFolder()
{
    return GetAppSubDir(QStringLiteral("Langs"));
}

QString LanguageFilePath(const QString& language)
{
    // An empty result names no file, so LoadMessages falls back to English for such a name.
    if (!IsPlainFileName(language))
        return QString();
    return FindFileIgnoringCase(GetLanguagesFolder(), language + kLanguageExt);
}

void LoadMessages(const QString& path)
{
    QString source = path;
    // An empty path or one that names no file both lead to English.lng.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        source = LanguageFilePath(QStringLiteral("English"));
    if (!QFileInfo(source).isFile()) {
        PublishMessages(std::make_shared<TStringList>());
        UseQtTranslation(QString());
        ShowLanguageFileNotFound();
        return;
    }
    try {
        // The table is published only once the whole file has been read, so no reader ever sees
        // half of it.
        PublishMessages(ReadMessageLines(source));
    } catch (...) {
        // Emptied before the exception goes on, so the previous language's messages do not outlive
        // a failed load.
        PublishMessages(std::make_shared<TStringList>());
        UseQtTranslation(QString());
        throw;
    }
    // Runs after the publish, so QT_LOCALE comes from the new table; a file without that line
    // passes the empty text.
    UseQtTranslation(Translate(QStringLiteral("QT_LOCALE"), QString()));
}

void FreeMessages()
{
    PublishMessages(nullptr);
}

QString Translate(const QString& id, const QString& defaultText)
{
    const std::shared_ptr<const TStringList> table = MessageTable();
    if (!table)
        return defaultText;
    // With "TTL_ERRORE=Error" in the table, Translate("ttl_errore", "Errore") gives "Error"; a
    // line "TTL_ERRORE=" gives "Errore".
    const QString text = table->Values(id);
    return text.isEmpty() ? defaultText : text;
}

QString TranslateFormat(const QString& id, const QString& defaultText, const QStringList& args)
{
    QString text = Translate(id, defaultText);
    for (qsizetype i = 0; i < args.size(); ++i)
        text = StrReplace(text, u'{' + QString::number(i) + u'}', args.at(i));
    return text;
}

QString ComponentTextKey(const QString& formName, const QString& componentName, const QString& property)
{
    return formName + u'.' + componentName + u'.' + property;
}

QString LookupText(const TStrings& lines, const QString& formName, const QString& componentName,
                   const QString& property, const QString& defaultText)
{
    const QString value = lines.Values(ComponentTextKey(formName, componentName, property));
    return value.isEmpty() ? defaultText : value;
}

QString LookupCaption(const TStrings& lines, const QString& formName, const QString& componentName,
                      const QString& defaultText)
{
    return LookupText(lines, formName, componentName, QStringLiteral("Caption"), defaultText);
}

QString LookupHint(const TStrings& lines, const QString& formName, const QString& componentName,
                   const QString& defaultText)
{
    return LookupText(lines, formName, componentName, QStringLiteral("Hint"), defaultText);
}

std::unique_ptr<TStringList> GetLanguages()
{
    return ListLanguageFiles(GetLanguagesFolder());
}

std::unique_ptr<TStringList> ListLanguageFiles(const QString& folder)
{
    // The folder is made first so the listing has a place to look; a failure to make it is not
    // reported and just lists nothing.
    ForceDirectories(folder);
    std::unique_ptr<TStringList> files = ListFiles(PathJoin(folder, u'*' + kLanguageExt));
    for (int i = 0; i < files->Count(); ++i)
        files->SetStrings(i, FileNameWithoutExt(files->Strings(i)));
    return files;
}

void ShowLanguageFileNotFound()
{
    // Fixed English text, not translated, since it shows when no language could be loaded.
    ShowErrorBox(QStringLiteral("Language file not found.\nUsing default language."), QStringLiteral("Error!"));
}

int ShowTranslatedError(const QString& textId, const QString& textDefault, const QString& captionId,
                        const QString& captionDefault)
{
    return ShowErrorBox(Translate(textId, textDefault), Translate(captionId, captionDefault));
}
