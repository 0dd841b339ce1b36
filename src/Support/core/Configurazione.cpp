/*
 * Implements the settings stores. Every typed read first looks up the text in the ini file, then
 * the template's DefaultValue, then the caller's default, and parses the text according to its
 * type. Writes go through WriteText, which only ini stores accept. Encrypted strings are keyed by
 * a digest of the install file and by a fixed key read from the application store. The application
 * store, the user store and the resolved user folder are module state set by InitConfigurations,
 * which must build the application store first because the user folder and the fixed key come from
 * it.
 */
#include "Support/core/Configurazione.h"

#include "Support/core/SecHash.h"
#include "Support/core/SimpleCrypt.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// ReadInteger's mark of a value that cannot be used.
constexpr int kUnusableInteger = 969696;

// Null before InitConfigurations and after FreeConfigurations.
std::unique_ptr<TConfigurazione> AppConfig;
std::unique_ptr<TConfigurazione> UserConfig;
// Empty until InitConfigurations resolves it.
QString UserFolder;

// The cipher's fixed key lives in the application store, so an installation can change it;
// stores made before the application store use the default.
const QString kCipherSection = QStringLiteral("Cifratura");
const QString kFixedKeyName = QStringLiteral("ChiaveFissa");
const QString kDefaultFixedKey = QStringLiteral("Qx7!pL2#vR9$tM4&");

// The install file whose digest keys the encrypted settings.
const QString kSupportFile = QStringLiteral("Support.dat");

QString FixedKey()
{
    // The default is used both when there is no application store and when the key is missing or
    // empty.
    return AppConfig ? AppConfig->ReadString(kCipherSection, kFixedKeyName, kDefaultFixedKey) : kDefaultFixedKey;
}

QString ResolveUserFolder(const QString& setting)
{
    // Upper-casing makes the placeholders match in any case, e.g. the default "<UserAppData>"; any
    // other text is taken as a path as it stands.
    const QString placeholder = setting.toUpper();
    if (placeholder == QStringLiteral("<USERAPPDATA>"))
        return GetUserAppDataDir();
    if (placeholder == QStringLiteral("<SHAREDAPPDATA>"))
        return GetCommonAppDataDir();
    if (placeholder == QStringLiteral("<APPDIR>"))
        return GetAppSubDir(QStringLiteral("User"));
    return setting;
}

} // namespace

bool TConfigurazione::IsTrueText(const QString& text)
{
    // "True" and "TRUE" read as true; "1" or "yes" read as false.
    return text.toUpper() == QStringLiteral("TRUE");
}

double TConfigurazione::FloatOfText(const QString& text, double defaultValue)
{
    double value = 0;
    // "." is tried first, so "1.5" parses on any locale; "1,5" falls through to the second parse,
    // which returns defaultValue when it also fails.
    return TryStrToFloat(text, value, u'.') ? value : StrToFloatSafe(text, defaultValue);
}

TConfigurazione::TConfigurazione(const QString& folder, const QString& name, char storeType)
    : m_StoreType(storeType), m_Folder(folder)
{
    if (IsIniStore()) {
        // An empty folder places the file in the Config folder of the per-user data folder.
        const QString base = folder.isEmpty() ? GetUserAppDataSubDir(QStringLiteral("Config")) : folder;
        // Backslashes in name become path separators, so "A\B" gives base/A/B.ini.
        m_IniPath = PathJoin(base, PathFromBackslashes(name) + QStringLiteral(".ini"));
        // Creates the parent folders, including those that come from the name, before the ini file
        // opens.
        ForceDirectories(ExtractFilePath(m_IniPath));
        m_IniFile = std::make_unique<TIniFile>(m_IniPath);
    }
    // Runs for every store type, so even a store that stores nothing makes sure the install file
    // exists.
    CreateSupportFile(kSupportFile);
    LoadTemplate();
}

TConfigurazione::~TConfigurazione() = default;

QString TConfigurazione::GetConfigFolder() const
{
    return IsIniStore() ? m_Folder : GetUserAppDataSubDir(QStringLiteral("Config"));
}

QString TConfigurazione::StoredText(const QString& section, const QString& key) const
{
    // m_IniFile exists only for ini stores, so callers check IsIniStore first.
    return m_IniFile->ReadString(section, key, QString());
}

QString TConfigurazione::TemplateDefault(const QString& section, const QString& key) const
{
    if (!m_Template)
        return {};
    // The template line is a comma text, e.g. "FieldType=Int,DefaultValue=5" gives "5".
    return GetCommaValue(m_Template->ReadString(section, key, QString()), QStringLiteral("DefaultValue"));
}

QString TConfigurazione::EffectiveText(const QString& section, const QString& key) const
{
    if (!IsIniStore())
        return {};
    const QString stored = StoredText(section, key);
    // An empty stored value counts as absent, so writing "" makes the key read as its template
    // default.
    return stored.isEmpty() ? TemplateDefault(section, key) : stored;
}

QString TConfigurazione::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString text = EffectiveText(section, key);
    return text.isEmpty() ? defaultValue : text;
}

bool TConfigurazione::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = EffectiveText(section, key);
    return text.isEmpty() ? defaultValue : IsTrueText(text);
}

int TConfigurazione::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    if (!IsIniStore())
        return defaultValue;
    // The marker separates a missing or unparsable value from a real number: a stored "abc" gives
    // 969696, so the template default is tried next.
    int result = StrToIntDef(StoredText(section, key), kUnusableInteger);
    if (result == kUnusableInteger) {
        if (const QString fromTemplate = TemplateDefault(section, key); !fromTemplate.isEmpty())
            result = StrToIntDef(fromTemplate, defaultValue);
        if (result == kUnusableInteger)
            result = defaultValue;
    }
    return result;
}

double TConfigurazione::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    const QString text = EffectiveText(section, key);
    return text.isEmpty() ? defaultValue : FloatOfText(text, defaultValue);
}

bool TConfigurazione::WriteText(const QString& section, const QString& key, const QString& text)
{
    if (!IsIniStore())
        return false;
    // TIniFile may raise Exception here; WriteString and WriteFloat catch it.
    m_IniFile->WriteString(section, key, text);
    return true;
}

bool TConfigurazione::WriteString(const QString& section, const QString& key, const QString& value)
{
    try {
        // Any Exception turns into false, so the caller sees only the return value.
        return WriteText(section, key, value);
    } catch (const Exception&) {
        return false;
    }
}

bool TConfigurazione::CanStoreText(const QString& value) const
{
    return IsIniStore() && IniFileCanHold(value);
}

bool TConfigurazione::WriteBool(const QString& section, const QString& key, bool value)
{
    // These texts read back through IsTrueText.
    return WriteString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TConfigurazione::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TConfigurazione::WriteFloat(const QString& section, const QString& key, double value)
{
    try {
        // Catches the Exception itself so that it can show the message before returning false.
        return WriteText(section, key, FloatToStr(value));
    } catch (const Exception& error) {
        ShowErrorBox(error.Message(), ApplicationTitle());
        return false;
    }
}

void TConfigurazione::CreateSupportFile(const QString& fileName)
{
    const QString path = GetAppDir() + fileName;
    // An existing file is kept; new contents would change the digest, and values already encrypted
    // would no longer decrypt.
    if (QFileInfo::exists(path))
        return;
    // Its digest keys the encrypted settings, so it must not be guessable: the system's source.
    QRandomGenerator* random = QRandomGenerator::system();
    // 1024 to 1535 words of 4 bytes, so the file holds 4096 to 6140 bytes.
    const int count = int(random->bounded(512)) + 1024;
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        // Each word lies from 50 to 23703 and is stored little-endian, so the same file gives the
        // same digest on any platform.
        const auto value = qToLittleEndian<qint32>(qint32(random->bounded(23654)) + 50);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    ReplaceFileContent(path, bytes);
}

QString TConfigurazione::InstallKeyText() const
{
    const TSecHashDigest h = TSecHash().ComputeFileDigest(GetAppDir() + kSupportFile);
    QString text;
    // Four digest words, in the order 3, 2, 1, 4, each become 8 upper-case hex digits, which makes
    // a 32-character key text.
    for (const quint32 word : {h[3], h[2], h[1], h[4]})
        text += QStringLiteral("%1").arg(word, 8, 16, QChar(u'0')).toUpper();
    return text;
}

QString TConfigurazione::ReadCryptedString(const QString& section, const QString& key,
                                           const QString& defaultValue) const
{
    const QString installKey = InstallKeyText();
    // The caller's default also passes through DecryptString, so it has to be given in stored
    // form.
    return DecryptString(ReadString(section, key, defaultValue), installKey, FixedKey());
}

bool TConfigurazione::WriteCryptedString(const QString& section, const QString& key, const QString& value)
{
    // Goes through WriteString, so a failed write returns false instead of raising.
    return WriteString(section, key, EncryptString(value, InstallKeyText(), FixedKey()));
}

std::unique_ptr<TStringList> TConfigurazione::GetSectionKeys(const QString& section) const
{
    // The caller owns the returned list.
    if (!IsIniStore())
        return nullptr;
    auto keys = std::make_unique<TStringList>();
    m_IniFile->ReadSection(section, *keys);
    return keys;
}

QString GetCommaValue(const QString& text, const QString& name)
{
    TStringList items;
    // Parses Name=Value items; Values looks the name up without regard to case.
    items.SetCommaText(text);
    return items.Values(name);
}

void InitConfigurations(const QString& name)
{
    // The user folder cannot be resolved before this store exists; an unset UserDir falls back to
    // the per-user app data folder.
    AppConfig = std::make_unique<TConfigurazione>(GetAppSubDir(QStringLiteral("Config")), name, 1);
    UserFolder = ResolveUserFolder(AppConfig->ReadString(QStringLiteral("Avvio"), QStringLiteral("UserDir"),
                                                         QStringLiteral("<UserAppData>")));
    // Built only after UserFolder is set, because GetUserSubDir reads it.
    UserConfig = std::make_unique<TConfigurazione>(GetUserSubDir(QStringLiteral("Config")), name, 1);
}

TConfigurazione* GetUserConfig()
{
    return UserConfig.get();
}

void FreeConfigurations()
{
    // The application store goes first; FixedKey then falls back to the default key.
    AppConfig.reset();
    UserConfig.reset();
}

QString GetUserDir()
{
    // Creates the folder on every call, so callers always get an existing folder.
    ForceDirectories(UserFolder);
    return UserFolder;
}

QString GetUserSubDir(const QString& name)
{
    return ForceSubDirectory(GetUserDir(), name);
}
