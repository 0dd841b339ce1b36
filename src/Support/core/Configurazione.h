#pragma once
// The settings stores of both programs: named sections of named keys with typed values in
// one ini file, each read falling back to the field template's default and then to the
// caller's. The template (Settings.tpl in the program's Config folder) also describes the
// settings dialog's pages and drives the settings backup. A store caches nothing: every read
// sees the last write, also one made through another store on the same file.
// Each program holds two stores, the application store and the user store, created by
// InitConfigurations and kept to the end of the run. GUI thread only.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TIniFile;
class TStringList;

// The field types of the template; the code is what GetFieldType returns.
enum TConfigFieldType : int {
    cftNone = 0,
    cftInteger = 1,
    cftFloat = 2,
    cftString = 3,
    cftCryptedString = 4,
    cftBool = 5,
    cftTime = 6,
    cftDate = 7,
    cftDateTime = 8,
    cftDirectory = 9,
    cftFile = 10,
    cftChoice = 11,
    cftFixedChoice = 12,
    cftChoiceIndex = 13,
    cftColor = 14,
};

class TConfigurazione {
public:
    // Store type 1 keeps the values in folder/name.ini (folder empty: the Config folder of
    // the program's per-user data folder); any other type stores nothing, answering every read
    // with the caller's default and every write with false. Linux has no registry, so type 0
    // is one of those. Creates the install file Support.dat when it is missing and opens the
    // template when it exists.
    TConfigurazione(const QString& folder, const QString& name, char storeType);
    ~TConfigurazione();
    TConfigurazione(const TConfigurazione&) = delete;
    TConfigurazione& operator=(const TConfigurazione&) = delete;

    char GetStoreType() const { return m_StoreType; }
    QString GetIniFileName() const { return m_IniPath; }
    // The folder given to the constructor; for a store that is not an ini store, the Config
    // folder of the program's per-user data folder.
    QString GetConfigFolder() const;

    // Writes return false when the value cannot be stored (file not writable, line break in
    // the value); the store stays usable.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // False for a text no write can store (a line break in it), so that a caller writing
    // several values can check them all before it writes any.
    bool CanStoreText(const QString& value) const;
    // Only "true" in any letter case reads as true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    bool WriteBool(const QString& section, const QString& key, bool value);
    // 969696 marks an unusable value, so a stored 969696 reads as a default too.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool WriteInteger(const QString& section, const QString& key, int value);
    // Written with the decimal separator of QLocale(); read in that form or with ".".
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
    // Also shows a failure to the user.
    bool WriteFloat(const QString& section, const QString& key, double value);
    // Stored as letter text keyed by the fixed key and the install file; both raise
    // ESecHashException when Support.dat cannot be read.
    QString ReadCryptedString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool WriteCryptedString(const QString& section, const QString& key, const QString& value);
    // The key names of a section in file order; null when the store stores nothing.
    std::unique_ptr<TStringList> GetSectionKeys(const QString& section) const;

    // Template: sections are the dialog's pages, keys its rows, in file order.
    QString GetTemplateSection(int index) const;
    // Without regard to case; -1 when absent or without a template.
    int IndexOfTemplateSection(const QString& name) const;
    std::unique_ptr<TStringList> GetTemplateKeys(const QString& section) const;
    TConfigFieldType GetFieldType(const QString& section, const QString& key) const;
    // -1 when the template gives no whole number.
    int GetFieldWidth(const QString& section, const QString& key) const;
    // Translated texts of the template: the page captions in template order ("Config." + section
    // by default), a row's label (section + "." + key) and its hint (empty).
    std::unique_ptr<TStringList> GetSectionCaptions() const;
    QString GetKeyCaption(const QString& section, const QString& key) const;
    QString GetKeyHint(const QString& section, const QString& key) const;

    // One template setting's value as a backup keeps it.
    struct TSettingValue {
        QString Section;
        QString Key;
        QString Text;
    };
    using TSettingsCopy = std::vector<TSettingValue>;

    // Settings.bkp in the configuration folder holds every template setting's value, secrets
    // only as their stored letter text; readable by its owner only.
    // Both raise Exception when the file they write cannot be written.
    void BackupSettings();
    void RestoreSettings();
    // The values BackupSettings writes, kept in memory, and their way back into the store in
    // one replace (raising Exception when the store cannot be written, which then holds what
    // it held before).
    TSettingsCopy CopySettings() const;
    void RestoreSettings(const TSettingsCopy& values);
    // Raises Exception when the store cannot be written. Removes the stored value of every template key, so each reads as its template default.
    void RestoreDefaults();

    // Creates fileName in the program folder with random contents when it is missing.
    static void CreateSupportFile(const QString& fileName);

private:
    static bool IsTrueText(const QString& text);
    // Floats are stored in the regional form; "." is read too, so a locale change keeps them.
    static double FloatOfText(const QString& text, double defaultValue);
    bool IsIniStore() const { return m_StoreType == 1; }
    QString StoredText(const QString& section, const QString& key) const;
    // The stored text, else the template default; empty when neither or not an ini store.
    QString EffectiveText(const QString& section, const QString& key) const;
    // The key's template DefaultValue; empty when there is none.
    QString TemplateDefault(const QString& section, const QString& key) const;
    bool WriteText(const QString& section, const QString& key, const QString& text);
    void LoadTemplate();
    QStringList TemplateSections() const;
    QString BackupText(const QString& section, const QString& key) const;
    // A text setting as it stands in the store, enclosing quotes kept, so a restore writes it
    // back unchanged; the text it reads as when nothing is stored.
    QString StoredTextAsWritten(const QString& section, const QString& key) const;
    void RestoreText(const QString& section, const QString& key, const QString& text);
    QString InstallKeyText() const;

    std::unique_ptr<TIniFile> m_IniFile;
    std::unique_ptr<TIniFile> m_Template;
    char m_StoreType;
    QString m_Folder;
    QString m_IniPath;
};

// The value of the attribute name in a comma text of Name=Value items (names without regard
// to case); empty when absent.
QString GetCommaValue(const QString& text, const QString& name);

// Creates the application store (Config/name.ini in the program folder), resolves the user
// folder from its Avvio/UserDir value and creates the user store (Config/name.ini there).
// name is the configuration name, "Grelvant\Sorvell" or "Grelvant\Pollwick". Call once.
void InitConfigurations(const QString& name);
TConfigurazione* GetUserConfig();
void FreeConfigurations();

// The user folder as resolved, created when missing; GetUserSubDir adds the name and "/".
QString GetUserDir();
QString GetUserSubDir(const QString& name);
