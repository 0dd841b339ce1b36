// The template side of TConfigurazione: the field template and the settings backup.

#include "Support/core/Configurazione.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QFile>

namespace {

struct FieldTypeName {
    const char* name;
    TConfigFieldType type;
};

// Compared against the upper-cased FieldType value, so several spellings map to one type; any name
// not listed gives cftNone.
constexpr FieldTypeName kFieldTypeNames[] = {
    {"INT", cftInteger},           {"INTEGER", cftInteger},       {"FLOAT", cftFloat},
    {"DOUBLE", cftFloat},          {"STRING", cftString},         {"CRYPTEDSTRING", cftCryptedString},
    {"BOOL", cftBool},             {"BOOLEAN", cftBool},          {"TIME", cftTime},
    {"DATE", cftDate},             {"DATETIME", cftDateTime},     {"DIRECTORY", cftDirectory},
    {"FILE", cftFile},             {"CHOICE", cftChoice},         {"FIXEDCHOICE", cftFixedChoice},
    {"CHOICEINDEX", cftChoiceIndex}, {"COLOR", cftColor},
};

bool IsWholeNumberType(TConfigFieldType type)
{
    // These types are backed up and restored through ReadInteger and WriteInteger.
    return type == cftInteger || type == cftTime || type == cftColor;
}

// Backed up and restored as the stored text itself: encrypted letters stay encrypted, a date
// text stays a date text, and an empty text comes back empty.
bool IsTextType(TConfigFieldType type)
{
    // The range covers Date through ChoiceIndex (7 to 13); Time (6) counts as a whole number
    // instead.
    return type == cftString || type == cftCryptedString || (type >= cftDate && type <= cftChoiceIndex);
}

// The backup may hold secrets' letter texts: only its owner may read it. The ini file's
// atomic replace keeps these permissions.
void RestrictToOwner(const QString& path)
{
    QFile file(path);
    // Creates an empty file when it is missing, so the permissions are set before any value is
    // written.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    // Replaces the existing permissions with owner read and write only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

void TConfigurazione::LoadTemplate()
{
    // The template always comes from the program's Config folder, so every store shares it
    // whatever its own folder.
    const QString path = GetAppSubDir(QStringLiteral("Config")) + QStringLiteral("Settings.tpl");
    if (QFile::exists(path))
        m_Template = std::make_unique<TIniFile>(path);
}

QStringList TConfigurazione::TemplateSections() const
{
    if (!m_Template)
        return {};
    TStringList sections;
    m_Template->ReadSections(sections);
    return sections.ToStringList();
}

QString TConfigurazione::GetTemplateSection(int index) const
{
    // QStringList::value gives an empty string for an index out of range.
    return TemplateSections().value(index);
}

int TConfigurazione::IndexOfTemplateSection(const QString& name) const
{
    const QStringList sections = TemplateSections();
    for (int i = 0; i < sections.size(); ++i) {
        if (sections[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::unique_ptr<TStringList> TConfigurazione::GetTemplateKeys(const QString& section) const
{
    auto keys = std::make_unique<TStringList>();
    // Without a template this is an empty list, not null as in GetSectionKeys.
    if (m_Template)
        m_Template->ReadSection(section, *keys);
    return keys;
}

TConfigFieldType TConfigurazione::GetFieldType(const QString& section, const QString& key) const
{
    if (!m_Template)
        return cftNone;
    // The whole line is upper-cased, so "FieldType=int" matches "INT" and gives cftInteger.
    const QString line = m_Template->ReadString(section, key, QString()).toUpper();
    const QString typeName = GetCommaValue(line, QStringLiteral("FIELDTYPE"));
    for (const FieldTypeName& entry : kFieldTypeNames) {
        if (typeName == QLatin1String(entry.name))
            return entry.type;
    }
    return cftNone;
}

int TConfigurazione::GetFieldWidth(const QString& section, const QString& key) const
{
    if (!m_Template)
        return -1;
    // A missing or non-numeric FieldWidth, such as "abc", gives -1.
    return StrToIntDef(GetCommaValue(m_Template->ReadString(section, key, QString()), QStringLiteral("FieldWidth")), -1);
}

QString TConfigurazione::BackupText(const QString& section, const QString& key) const
{
    const TConfigFieldType type = GetFieldType(section, key);
    // Typed reads store the effective value, falling back to the template default and then to 0
    // when nothing is stored.
    if (IsWholeNumberType(type))
        return QString::number(ReadInteger(section, key, 0));
    if (type == cftFloat)
        return FloatToStr(ReadFloat(section, key, 0.0));
    if (type == cftBool)
        return ReadBool(section, key, false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (IsTextType(type))
        return StoredTextAsWritten(section, key);
    // cftNone and any other type are backed up as empty text.
    return {};
}

QString TConfigurazione::StoredTextAsWritten(const QString& section, const QString& key) const
{
    // With nothing stored, the effective text (the template default) is backed up instead.
    if (!IsIniStore() || StoredText(section, key).isEmpty())
        return ReadString(section, key, QString());
    return m_IniFile->ReadStoredString(section, key, QString());
}

void TConfigurazione::RestoreText(const QString& section, const QString& key, const QString& text)
{
    const TConfigFieldType type = GetFieldType(section, key);
    // Text types are written even when empty; every other type skips an empty text and leaves the
    // store unchanged.
    if (IsTextType(type))
        WriteString(section, key, text);
    else if (text.isEmpty())
        return;
    else if (IsWholeNumberType(type))
        WriteInteger(section, key, StrToIntDef(text, 0));
    else if (type == cftFloat)
        WriteFloat(section, key, FloatOfText(text, 0.0));
    else if (type == cftBool)
        WriteBool(section, key, IsTrueText(text));
}

TConfigurazione::TSettingsCopy TConfigurazione::CopySettings() const
{
    TSettingsCopy values;
    if (!m_Template)
        return values;
    // Only keys listed in the template are copied, in template order.
    for (const QString& section : TemplateSections()) {
        const auto keys = GetTemplateKeys(section);
        for (int i = 0; i < keys->Count(); ++i)
            values.push_back({section, keys->Strings(i), BackupText(section, keys->Strings(i))});
    }
    return values;
}

void TConfigurazione::BackupSettings()
{
    if (!m_Template)
        return;
    const QString path = PathJoin(GetConfigFolder(), QStringLiteral("Settings.bkp"));
    // Restricted before the TIniFile opens it, so the values never sit in a file others can read.
    RestrictToOwner(path);
    TIniFile backup(path);
    // All values are written inside one batch, committed once after the loop.
    TIniBatch batch(backup);
    for (const TSettingValue& value : CopySettings())
        backup.WriteString(value.Section, value.Key, IniValueText(value.Text));
    batch.Commit();
}

void TConfigurazione::RestoreSettings()
{
    // Every key in the backup is read; keys the template does not know get cftNone in RestoreText
    // and are not written.
    const TIniFile backup(PathJoin(GetConfigFolder(), QStringLiteral("Settings.bkp")));
    TSettingsCopy values;
    TStringList sections;
    backup.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList keys;
        backup.ReadSection(sections[s], keys);
        for (int k = 0; k < keys.Count(); ++k)
            values.push_back({sections[s], keys[k], backup.ReadString(sections[s], keys[k], QString())});
    }
    RestoreSettings(values);
}

void TConfigurazione::RestoreSettings(const TSettingsCopy& values)
{
    // Does nothing without a template or for a store that stores nothing.
    if (!m_Template || !m_IniFile)
        return;
    // All restored values go into one batch, committed at the end.
    TIniBatch batch(*m_IniFile);
    for (const TSettingValue& value : values)
        RestoreText(value.Section, value.Key, value.Text);
    batch.Commit();
}

void TConfigurazione::RestoreDefaults()
{
    if (!m_Template || !m_IniFile)
        return;
    TIniBatch batch(*m_IniFile);
    for (const QString& section : TemplateSections()) {
        const auto keys = GetTemplateKeys(section);
        for (int i = 0; i < keys->Count(); ++i)
            m_IniFile->DeleteKey(section, keys->Strings(i));
    }
    batch.Commit();
}
