/*
 * Tests how the store reads the settings template (attributes, field types, widths, order) and how
 * it backs up, restores and resets the settings the template lists. Each test writes a template
 * through the fixture before MakeStore, then drives the store and checks its answers, the raw ini
 * text or the Settings.bkp file beside the store folder. The Backup fixture fills every template
 * key through typed writes, so one backup or restore can be checked for each field type.
 */
#include "ConfigTestFixture.h"

#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Attribute names match in any case, a quoted attribute may hold commas, the first of two equal
// names wins, and a value keeps any later '=' signs.
TEST(CommaValue, FindsAttributesWithoutRegardToCase)
{
    const QString text = QStringLiteral("FieldType=STRING,\"DefaultValue=two words, and a comma\" FieldWidth=80");
    EXPECT_EQ(GetCommaValue(text, QStringLiteral("defaultvalue")), QStringLiteral("two words, and a comma"));
    EXPECT_EQ(GetCommaValue(text, QStringLiteral("FieldWidth")), QStringLiteral("80"));
    EXPECT_EQ(GetCommaValue(text, QStringLiteral("Missing")), QString());
    EXPECT_EQ(GetCommaValue(QStringLiteral("A=1,a=2"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(GetCommaValue(QStringLiteral("Name=x=y"), QStringLiteral("Name")), QStringLiteral("x=y"));
    EXPECT_EQ(GetCommaValue(QString(), QStringLiteral("Name")), QString());
}

TEST_F(ConfigTest, FieldTypesByNameInAnyCase)
{
    // Each spelling is written as key "K" plus the name, with the same name as its type, so the
    // empty name gives key "K" with an empty FieldType; TEXT and empty map to cftNone.
    const struct {
        const char* name;
        TConfigFieldType type;
    } names[] = {
        {"INT", cftInteger},        {"integer", cftInteger},   {"Float", cftFloat},
        {"DOUBLE", cftFloat},       {"string", cftString},     {"CRYPTEDSTRING", cftCryptedString},
        {"bool", cftBool},          {"BOOLEAN", cftBool},      {"TIME", cftTime},
        {"Date", cftDate},          {"DATETIME", cftDateTime}, {"DIRECTORY", cftDirectory},
        {"file", cftFile},          {"CHOICE", cftChoice},     {"FixedChoice", cftFixedChoice},
        {"CHOICEINDEX", cftChoiceIndex}, {"COLOR", cftColor},  {"TEXT", cftNone},
        {"", cftNone},
    };
    QByteArray tpl = "[Tipi]\n";
    for (const auto& entry : names)
        tpl += QByteArray("K") + entry.name + "=FieldType=" + entry.name + "\n";
    // A key with attributes but no FieldType.
    tpl += "NoType=DefaultValue=1\n";
    WriteTemplate(tpl);
    const auto store = MakeStore();
    for (const auto& entry : names)
        EXPECT_EQ(store->GetFieldType(QStringLiteral("tipi"), QStringLiteral("K") + entry.name), entry.type) << entry.name;
    EXPECT_EQ(store->GetFieldType(QStringLiteral("Tipi"), QStringLiteral("NoType")), cftNone);
    EXPECT_EQ(store->GetFieldType(QStringLiteral("Tipi"), QStringLiteral("Missing")), cftNone);
}

TEST_F(ConfigTest, LowerCaseAttributesGiveTypeAndDefault)
{
    // Both attribute names are lower case; the default 5 is what ReadInteger returns while nothing
    // is stored.
    WriteTemplate("[CDDB]\nPort=fieldtype=int,defaultvalue=5\n");
    const auto store = MakeStore();
    EXPECT_EQ(store->GetFieldType(QStringLiteral("CDDB"), QStringLiteral("Port")), cftInteger);
    EXPECT_EQ(store->ReadInteger(QStringLiteral("CDDB"), QStringLiteral("Port"), 0), 5);
}

TEST_F(ConfigTest, FieldWidth)
{
    // C has a width that is not a number, so it counts as absent: -1, like B without one and a
    // missing key.
    WriteTemplate("[Pagina]\nA=FieldType=STRING,FieldWidth=120\nB=FieldType=STRING\nC=FieldWidth=wide\n");
    const auto store = MakeStore();
    EXPECT_EQ(store->GetFieldWidth(QStringLiteral("Pagina"), QStringLiteral("A")), 120);
    EXPECT_EQ(store->GetFieldWidth(QStringLiteral("Pagina"), QStringLiteral("B")), -1);
    EXPECT_EQ(store->GetFieldWidth(QStringLiteral("Pagina"), QStringLiteral("C")), -1);
    EXPECT_EQ(store->GetFieldWidth(QStringLiteral("Pagina"), QStringLiteral("Missing")), -1);
}

TEST_F(ConfigTest, SectionsAndKeysInTemplateOrder)
{
    WriteTemplate("[Generale]\nZeta=FieldType=STRING\nAlfa=FieldType=INT\n[CDDB]\nServer=FieldType=STRING\n");
    const auto store = MakeStore();
    // Sections keep file order, not sorted order, and keys do too: Zeta comes before Alfa.
    EXPECT_EQ(store->GetTemplateSection(0), QStringLiteral("Generale"));
    EXPECT_EQ(store->GetTemplateSection(1), QStringLiteral("CDDB"));
    EXPECT_EQ(store->IndexOfTemplateSection(QStringLiteral("cddb")), 1);
    EXPECT_EQ(store->IndexOfTemplateSection(QStringLiteral("Altro")), -1);
    EXPECT_EQ(store->GetTemplateKeys(QStringLiteral("generale"))->ToStringList(), QStringList({"Zeta", "Alfa"}));
    // An unknown section gives an empty list, not null.
    EXPECT_EQ(store->GetTemplateKeys(QStringLiteral("Altro"))->Count(), 0);
}

TEST_F(ConfigTest, WithoutTemplateEveryOperationAnswersEmpty)
{
    // No template is written: lookups answer empty, the backup writes no file, and both restores
    // leave a written value alone.
    const auto store = MakeStore();
    EXPECT_EQ(store->IndexOfTemplateSection(QStringLiteral("Generale")), -1);
    EXPECT_EQ(store->GetTemplateKeys(QStringLiteral("Generale"))->Count(), 0);
    EXPECT_EQ(store->GetFieldType(QStringLiteral("Generale"), QStringLiteral("A")), cftNone);
    EXPECT_EQ(store->GetFieldWidth(QStringLiteral("Generale"), QStringLiteral("A")), -1);
    store->WriteString(QStringLiteral("Generale"), QStringLiteral("A"), QStringLiteral("kept"));
    store->BackupSettings();
    // With no template there is nothing to back up, so no file appears.
    EXPECT_FALSE(QFileInfo::exists(temp.File("store/Settings.bkp")));
    store->RestoreSettings();
    store->RestoreDefaults();
    EXPECT_EQ(store->ReadString(QStringLiteral("Generale"), QStringLiteral("A"), QString()), QStringLiteral("kept"));
}

// One setting of each kind the dialog edits.
const QByteArray kTemplate = "[Generale]\n"
                             "Numero=FieldType=INT,DefaultValue=5\n"
                             "Fattore=FieldType=FLOAT,DefaultValue=1.5\n"
                             "Nome=FieldType=STRING,DefaultValue=Mario\n"
                             "Note=FieldType=STRING\n"
                             "Attivo=FieldType=BOOL,DefaultValue=TRUE\n"
                             "Durata=FieldType=TIME\n"
                             "Colore=FieldType=COLOR,DefaultValue=255\n"
                             "[Dati]\n"
                             "Password=FieldType=CRYPTEDSTRING\n"
                             "Giorno=FieldType=DATE\n"
                             "Momento=FieldType=DATETIME\n"
                             "Cartella=FieldType=DIRECTORY\n"
                             "Archivio=FieldType=FILE\n"
                             "Server=FieldType=CHOICE\n"
                             "Formato=FieldType=FIXEDCHOICE\n"
                             "Indice=FieldType=CHOICEINDEX\n"
                             "Ignoto=FieldType=TEXT\n";

class Backup : public ConfigTest {
protected:
    // The template is written before the store is built, as the fixture requires.
    void SetUp() override
    {
        WriteTemplate(kTemplate);
        store = MakeStore();
    }

    QString BackupValue(const char* section, const char* key) const
    {
        // Reads the backup file directly; the marker <missing> tells an absent key from an empty
        // value.
        return TIniFile(temp.File("store/Settings.bkp")).ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }

    QString G(const char* key) const { return store->ReadString(QStringLiteral("Generale"), QString::fromLatin1(key), QString()); }
    QString D(const char* key) const { return store->ReadString(QStringLiteral("Dati"), QString::fromLatin1(key), QString()); }

    // Writes every template key from one text, number and flag, so a later check can tell which
    // call a value came from. With number 3, Fattore is 3.25, Durata 180, Colore 9 and Indice 3,
    // and both day fields start with 3.
    void WriteAll(const QString& text, int number, bool flag)
    {
        const QString g = QStringLiteral("Generale"), d = QStringLiteral("Dati");
        store->WriteInteger(g, QStringLiteral("Numero"), number);
        store->WriteFloat(g, QStringLiteral("Fattore"), number + 0.25);
        store->WriteString(g, QStringLiteral("Nome"), text);
        store->WriteString(g, QStringLiteral("Note"), text);
        store->WriteBool(g, QStringLiteral("Attivo"), flag);
        store->WriteInteger(g, QStringLiteral("Durata"), number * 60);
        store->WriteInteger(g, QStringLiteral("Colore"), number * 3);
        // The password gets a plain suffix that a later check looks for in the backup file.
        store->WriteCryptedString(d, QStringLiteral("Password"), text + QStringLiteral("-segreto"));
        store->WriteString(d, QStringLiteral("Giorno"), QStringLiteral("%1/12/2024").arg(number));
        store->WriteString(d, QStringLiteral("Momento"), QStringLiteral("%1/01/2025").arg(number));
        for (const char* key : {"Cartella", "Archivio", "Server", "Formato"})
            store->WriteString(d, QString::fromLatin1(key), text + u'-' + QString::fromLatin1(key));
        store->WriteInteger(d, QStringLiteral("Indice"), number);
        store->WriteString(d, QStringLiteral("Ignoto"), text);
    }

    std::unique_ptr<TConfigurazione> store;
};

TEST_F(Backup, HoldsEachSettingInItsBackupForm)
{
    // The English locale makes the float back up as "3.25", with a point.
    const ScopedLocale english(QLocale::English, QLocale::UnitedStates);
    WriteAll(QStringLiteral("abc"), 3, false);
    store->BackupSettings();
    EXPECT_EQ(BackupValue("Generale", "Numero"), QStringLiteral("3"));
    EXPECT_EQ(BackupValue("Generale", "Fattore"), QStringLiteral("3.25"));
    EXPECT_EQ(BackupValue("Generale", "Nome"), QStringLiteral("abc"));
    EXPECT_EQ(BackupValue("Generale", "Attivo"), QStringLiteral("FALSE"));
    EXPECT_EQ(BackupValue("Generale", "Durata"), QStringLiteral("180"));
    EXPECT_EQ(BackupValue("Generale", "Colore"), QStringLiteral("9"));
    EXPECT_EQ(BackupValue("Dati", "Giorno"), QStringLiteral("3/12/2024"));
    EXPECT_EQ(BackupValue("Dati", "Momento"), QStringLiteral("3/01/2025"));
    EXPECT_EQ(BackupValue("Dati", "Cartella"), QStringLiteral("abc-Cartella"));
    EXPECT_EQ(BackupValue("Dati", "Indice"), QStringLiteral("3"));
    // Ignoto is a TEXT key of no field type, and the check expects an empty value rather than the
    // <missing> marker.
    EXPECT_EQ(BackupValue("Dati", "Ignoto"), QString());
    // The secret stays as its stored letters.
    EXPECT_EQ(BackupValue("Dati", "Password"), D("Password"));
    // The plain suffix given to the password must not appear anywhere in the backup file.
    QFile file(temp.File("store/Settings.bkp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("segreto"));
    // No read or write bit for group or others may be set on the backup.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(Backup, MissingValuesBackUpAsTheirDefaults)
{
    // With nothing written, each key backs up as its template default: an empty text when none is
    // given, and "0" for the TIME key without one.
    store->BackupSettings();
    EXPECT_EQ(BackupValue("Generale", "Numero"), QStringLiteral("5"));
    EXPECT_EQ(BackupValue("Generale", "Nome"), QStringLiteral("Mario"));
    EXPECT_EQ(BackupValue("Generale", "Note"), QString());
    EXPECT_EQ(BackupValue("Generale", "Attivo"), QStringLiteral("TRUE"));
    EXPECT_EQ(BackupValue("Generale", "Durata"), QStringLiteral("0"));
}

TEST_F(Backup, RestoreUndoesEveryEditAfterTheBackup)
{
    WriteAll(QStringLiteral("prima"), 3, true);
    // Taken before the backup, to compare the decrypted password after the restore.
    const QString password = store->ReadCryptedString(QStringLiteral("Dati"), QStringLiteral("Password"), QString());
    store->BackupSettings();
    // Overwrites every key with other values, so each restored value must come from the backup.
    WriteAll(QStringLiteral("dopo"), 8, false);
    store->RestoreSettings();

    EXPECT_EQ(G("Numero"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Generale"), QStringLiteral("Fattore"), 0.0), 3.25);
    EXPECT_EQ(G("Nome"), QStringLiteral("prima"));
    // Restored as True, the form WriteBool stores.
    EXPECT_EQ(G("Attivo"), QStringLiteral("True"));
    EXPECT_EQ(G("Durata"), QStringLiteral("180"));
    EXPECT_EQ(G("Colore"), QStringLiteral("9"));
    EXPECT_EQ(store->ReadCryptedString(QStringLiteral("Dati"), QStringLiteral("Password"), QString()), password);
    EXPECT_EQ(D("Giorno"), QStringLiteral("3/12/2024"));
    EXPECT_EQ(D("Momento"), QStringLiteral("3/01/2025"));
    for (const char* key : {"Cartella", "Archivio", "Server", "Formato"})
        EXPECT_EQ(D(key), QStringLiteral("prima-") + QString::fromLatin1(key));
    EXPECT_EQ(D("Indice"), QStringLiteral("3"));
    // Not a template type: neither backed up nor restored.
    EXPECT_EQ(D("Ignoto"), QStringLiteral("dopo"));
}

TEST_F(Backup, RestoreWritesTextsBackAsTheyWereStored)
{
    // Quotes and blanks that the profile rules drop on a read stay as they stand in the file.
    const struct {
        const char* section;
        const char* key;
        const char* stored;
    } texts[] = {{"Generale", "Nome", "\"\"a\"\""}, {"Generale", "Note", "\"a\""}, {"Dati", "Cartella", "\" b \""},
                 {"Dati", "Server", "'c'"},         {"Dati", "Formato", "d\""}};
    // Writes the raw texts with TIniFile, around the store, so quotes and blanks stand in the file
    // exactly as listed.
    TIniFile file(store->GetIniFileName());
    for (const auto& text : texts) {
        file.WriteString(QString::fromLatin1(text.section), QString::fromLatin1(text.key),
                         QString::fromLatin1(text.stored));
    }
    // The store's read drops the outer pair of quotes, turning ""a"" into "a".
    EXPECT_EQ(G("Nome"), QStringLiteral("\"a\""));
    store->BackupSettings();
    WriteAll(QStringLiteral("dopo"), 8, false);
    store->RestoreSettings();
    // ReadStoredString returns the raw text, so each value must come back unchanged, quotes and
    // blanks included.
    for (const auto& text : texts)
        EXPECT_EQ(file.ReadStoredString(QString::fromLatin1(text.section), QString::fromLatin1(text.key), QString()),
                  QString::fromLatin1(text.stored))
            << text.key;
    EXPECT_EQ(G("Nome"), QStringLiteral("\"a\""));
}

TEST_F(Backup, RestoreEmptiesATextThatWasEmptyAtTheBackup)
{
    // The backup is taken with Note and Cartella empty, so the restore must clear them rather than
    // leave the later texts.
    store->BackupSettings();
    store->WriteString(QStringLiteral("Generale"), QStringLiteral("Note"), QStringLiteral("typed then cancelled"));
    store->WriteString(QStringLiteral("Dati"), QStringLiteral("Cartella"), QStringLiteral("/music"));
    store->RestoreSettings();
    EXPECT_EQ(G("Note"), QString());
    EXPECT_EQ(D("Cartella"), QString());
    // Nome was unset at the backup and comes back as its template default.
    EXPECT_EQ(G("Nome"), QStringLiteral("Mario"));
}

TEST_F(Backup, RestoreDefaultsLeavesEveryTemplateSettingAtItsDefault)
{
    WriteAll(QStringLiteral("valore"), 4, false);
    // A key missing from the template, which RestoreDefaults must not touch.
    store->WriteString(QStringLiteral("Generale"), QStringLiteral("NonNelModello"), QStringLiteral("kept"));
    store->RestoreDefaults();
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Generale"), QStringLiteral("Numero"), 0), 5);
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Generale"), QStringLiteral("Fattore"), 0.0), 1.5);
    EXPECT_EQ(G("Nome"), QStringLiteral("Mario"));
    EXPECT_EQ(G("Note"), QString());
    // Attivo has default TRUE, so ReadBool answers true despite the caller's false.
    EXPECT_TRUE(store->ReadBool(QStringLiteral("Generale"), QStringLiteral("Attivo"), false));
    EXPECT_EQ(store->ReadCryptedString(QStringLiteral("Dati"), QStringLiteral("Password"), QString()), QString());
    EXPECT_EQ(D("Cartella"), QString());
    EXPECT_EQ(G("NonNelModello"), QStringLiteral("kept"));
}

TEST_F(ConfigTest, BackupThatCannotBeWrittenRaises)
{
    WriteTemplate(kTemplate);
    // A plain file named blocker makes the store folder below it impossible to create.
    temp.Write("blocker", "a file where a folder is expected");
    // Built below the file, so the store's folder path can never be made.
    const auto store = MakeStore("blocker/store/");
    EXPECT_THROW(store->BackupSettings(), Exception);
}

} // namespace
