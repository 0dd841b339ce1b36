#pragma once
// The program's own texts: built-in Italian defaults that a language file can replace.
// A language file (Langs/<language>.lng) holds message lines "*id=text" for Translate and
// component lines "Form.Component.Property=value" for the windows (see Support/gui).
// Lookups follow one rule: the name is everything before the first "=", compared without
// regard to case; the first matching line wins; an empty value counts as missing.
//
// The message table is replaced as a whole by LoadMessages on the GUI thread; Translate and
// TranslateFormat may run on any thread meanwhile and see either the old or the new table.

#include <QString>
#include <QStringList>
#include <memory>

class TStrings;
class TStringList;

// The interface language every window passes to ApplyLanguage. GUI thread only.
QString CurrentLanguage();
void SetCurrentLanguage(const QString& language);

// The Langs folder of the program, created when missing, with a trailing "/".
QString GetLanguagesFolder();
// The language's file in Langs, found without regard to the case of its name. A name with a
// path separator or ".." gives the empty text, which names no file.
QString LanguageFilePath(const QString& language);

// Replaces the message table by the message lines of the file at path, or of English.lng
// when there is none; when neither exists, tells "Language file not found." and leaves the
// table empty. Raises Exception, with the table empty, for a file that cannot be read.
void LoadMessages(const QString& path);
void FreeMessages();
QString Translate(const QString& id, const QString& defaultText);
// Translate, then "{0}", "{1}", ... replaced by args in that order, so an argument holding a
// later placeholder is filled by a later pass.
QString TranslateFormat(const QString& id, const QString& defaultText, const QStringList& args);

// "Form.Component.Property", the key of a component line.
QString ComponentTextKey(const QString& formName, const QString& componentName, const QString& property);
QString LookupText(const TStrings& lines, const QString& formName, const QString& componentName,
                   const QString& property, const QString& defaultText);
QString LookupCaption(const TStrings& lines, const QString& formName, const QString& componentName,
                      const QString& defaultText);
QString LookupHint(const TStrings& lines, const QString& formName, const QString& componentName,
                   const QString& defaultText);

// The names of the language files in Langs / in folder (with its trailing "/", created when
// missing), without extension; the caller owns the list.
std::unique_ptr<TStringList> GetLanguages();
std::unique_ptr<TStringList> ListLanguageFiles(const QString& folder);

// The box a language file that cannot be found shows, captioned "Error!", at every load that
// misses it.
void ShowLanguageFileNotFound();
// An error box with translated text and caption; returns its result.
int ShowTranslatedError(const QString& textId, const QString& textDefault, const QString& captionId,
                        const QString& captionDefault);
