// The ripper's settings: defaults, stored values, the language argument.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "platform/cdrom/AutoRunPolicy.h"
#include "support/FileSizeLimit.h"
#include "vcl/core/IniFile.h"

namespace {

// Google Test builds a new fixture for each test, so InitConfigurations runs before every test
// body and FreeConfigurations runs after it. Store dereferences GetUserConfig() without a check,
// so it is only valid between those two calls.
class SettingsTest : public RipperTest {
protected:
    SettingsTest() { InitConfigurations(QStringLiteral("Grelvant\\Sorvell")); }
    ~SettingsTest() override { FreeConfigurations(); }
    TConfigurazione& Store() { return *GetUserConfig(); }
};

} // namespace

TEST_F(SettingsTest, MissingKeysReadAsTheBuiltInDefaults)
{
    // With an empty argument list the language can only come from the store.
    const TRipperSettings s = ReadRipperSettings(Store(), {});
    EXPECT_TRUE(s.ConfermaListaFile);
    EXPECT_EQ(s.Lingua, "English");
    EXPECT_FALSE(s.SegnalaAlTermine);
    EXPECT_FALSE(s.EspelliAlTermine);
    EXPECT_FALSE(s.SegnalaAdOgniTraccia);
    EXPECT_TRUE(s.MostraHint);
    EXPECT_EQ(s.ServerAddr, "gnudb.gnudb.org");
    EXPECT_EQ(s.ServerAdditionalAddr, "/~cddb/cddb.cgi");
    EXPECT_TRUE(s.ServerTypeHttp);
    EXPECT_EQ(s.ServerPort, "80");
    EXPECT_TRUE(s.LetturaTitoliInserimento);
    EXPECT_TRUE(s.LetturaTracceInserimento);
    EXPECT_TRUE(s.CancellaTracceEject);
    EXPECT_TRUE(s.MinimizzaTray);
    EXPECT_EQ(s.OverlapBlocchi, 1);
    EXPECT_EQ(s.FinestraConfronto, 256);
    EXPECT_EQ(s.LetturaSettori, 13);
    EXPECT_FALSE(s.AbilitaCorrezione);
}

TEST_F(SettingsTest, TemplateHoldsEveryKeyWithItsTypeAndDefault)
{
    const struct {
        const char* section;
        const char* key;
        TConfigFieldType type;
    } keys[] = {
        {"RipAndEncode", "ConfermaListaFile", cftBool},       {"OpzioniInternazionali", "Lingua", cftFixedChoice},
        {"RipAndEncode", "SegnalaAlTermine", cftBool},        {"RipAndEncode", "EspelliAlTermine", cftBool},
        {"RipAndEncode", "SegnalaAdOgniTraccia", cftBool},    {"Interfaccia", "MostraHint", cftBool},
        {"CDDB", "ServerAddr", cftString},                    {"CDDB", "ServerAdditionalAddr", cftString},
        {"CDDB", "ServerTypeHttp", cftBool},                  {"CDDB", "ServerPort", cftString},
        {"CDDB", "EmailUser", cftString},
        {"Events", "LetturaTitoliInserimento", cftBool},      {"Events", "LetturaTracceInserimento", cftBool},
        {"Events", "CancellaTracceEject", cftBool},           {"Interfaccia", "MinimizzaTray", cftBool},
        {"CdDriver", "OverlapBlocchi", cftInteger},           {"CdDriver", "FinestraConfronto", cftInteger},
        {"CdDriver", "LetturaSettori", cftInteger},           {"CdDriver", "AbilitaCorrezione", cftBool},
    };
    // Captions and hints are read after the English messages are loaded. A caption equal to
    // "Section.Key" (for example "CDDB.ServerPort") counts as a key that has no caption.
    LoadMessages(LanguageFilePath("English"));
    for (const auto& k : keys) {
        EXPECT_EQ(Store().GetFieldType(k.section, k.key), k.type) << k.key;
        EXPECT_NE(Store().GetKeyCaption(k.section, k.key), QString(k.section) + "." + k.key) << k.key;
        EXPECT_FALSE(Store().GetKeyHint(k.section, k.key).isEmpty()) << k.key;
    }
    // The template's defaults are the built-in ones.
    const TRipperSettings defaults;
    const TRipperSettings s = ReadRipperSettings(Store(), {});
    EXPECT_EQ(s.ServerAddr, defaults.ServerAddr);
    EXPECT_EQ(s.FinestraConfronto, defaults.FinestraConfronto);
    // No section caption may keep the "Config." prefix.
    for (const QString& caption : Store().GetSectionCaptions()->ToStringList())
        EXPECT_FALSE(caption.startsWith("Config.")) << caption.toStdString();
}

TEST_F(SettingsTest, StoredValuesAreRead)
{
    // Each value is written with the writer that matches its template type, as checked in the test
    // above.
    Store().WriteBool("RipAndEncode", "ConfermaListaFile", false);
    Store().WriteString("OpzioniInternazionali", "Lingua", "Deutsch");
    Store().WriteString("CDDB", "ServerAddr", "cddb.example.net");
    Store().WriteBool("CDDB", "ServerTypeHttp", false);
    Store().WriteInteger("CdDriver", "LetturaSettori", 26);
    Store().WriteBool("CdDriver", "AbilitaCorrezione", true);
    const TRipperSettings s = ReadRipperSettings(Store(), {});
    EXPECT_FALSE(s.ConfermaListaFile);
    EXPECT_EQ(s.Lingua, "Deutsch");
    EXPECT_EQ(s.ServerAddr, "cddb.example.net");
    EXPECT_FALSE(s.ServerTypeHttp);
    EXPECT_EQ(s.LetturaSettori, 26);
    EXPECT_TRUE(s.AbilitaCorrezione);
}

TEST_F(SettingsTest, FirstArgumentIsTheLanguageUnlessItIsAPath)
{
    // The stored language is set to a known value, which each case that is not a plain name falls
    // back to.
    Store().WriteString("OpzioniInternazionali", "Lingua", "English");
    const struct {
        QStringList arguments;
        const char* language;
    } cases[] = {
        {{"Italiano"}, "Italiano"},
        {{"Italiano", "more"}, "Italiano"},
        {{}, "English"},
        {{"../Italiano"}, "English"},
        {{"/tmp/Italiano"}, "English"},
        {{"Langs\\Italiano"}, "English"},
    };
    // Only the first argument counts. A first argument holding "/" or "\" is treated as a path and
    // falls back to the stored language, and so does an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(ReadRipperSettings(Store(), c.arguments).Lingua, c.language) << c.arguments.join(' ').toStdString();
    // Taking the language from the arguments does not write it back to the store.
    EXPECT_EQ(Store().ReadString("OpzioniInternazionali", "Lingua", ""), "English");
}

namespace {

// The desktop's CD AutoRun policy, in memory, installed while it lives.
class ScopedMemoryAutoRunPolicy {
    // An in-memory store whose mask starts at 0. ReadMask always returns a value, so the code
    // under test never sees a missing mask.
    class Memory : public IAutoRunPolicyStore {
    public:
        std::optional<quint32> ReadMask() override { return mask; }
        void WriteMask(quint32 value) override { mask = value; }
        quint32 mask = 0;
    };

public:
    // The raw pointer is taken before the unique_ptr is moved into Install. Install hands back the
    // store that was there before, which the destructor puts back. Copying is deleted so that the
    // previous store is restored only once.
    ScopedMemoryAutoRunPolicy()
    {
        auto memory = std::make_unique<Memory>();
        m_memory = memory.get();
        m_previous = AutoRunPolicyStore().Install(std::move(memory));
    }
    ~ScopedMemoryAutoRunPolicy() { AutoRunPolicyStore().Install(std::move(m_previous)); }
    ScopedMemoryAutoRunPolicy(const ScopedMemoryAutoRunPolicy&) = delete;
    ScopedMemoryAutoRunPolicy& operator=(const ScopedMemoryAutoRunPolicy&) = delete;
    // m_memory belongs to the installed policy store, so Mask is only valid while this object is
    // alive.
    quint32 Mask() const { return m_memory->mask; }

private:
    Memory* m_memory;
    std::unique_ptr<IAutoRunPolicyStore> m_previous;
};

QString KeptAutoRun()
{
    // "none" is returned when the key is absent, so "none" means no AutoRun value is being kept.
    return GetUserConfig()->ReadString(QStringLiteral("CdEvents"), QStringLiteral("SavedAutoRun"), QStringLiteral("none"));
}

} // namespace

// Switched off without the user's value kept, AutoRun would stay off for good after a crash.
TEST_F(RipperTest, AutoRunGoesOffOnlyOnceTheUsersValueIsKept)
{
    const ScopedMemoryAutoRunPolicy policy;
    SetDiscEvents(false, false);
    const QString ini = GetUserConfig()->GetIniFileName();
    const QByteArray stored = ReadFile(ini);
    {
        std::unique_ptr<TFormVantrel> window;
        {
            // This caps file size at the ini's current size, so the window's constructor cannot
            // grow the ini to keep the user's value. The cap ends before show, so only the
            // constructor runs under it.
            const FileSizeLimit fullDisk(rlim_t(stored.size()));
            window = std::make_unique<TFormVantrel>();
        }
        window->show();
        // A mask of 0 means AutoRun was not switched off, because keeping the value failed first.
        EXPECT_EQ(policy.Mask(), 0u) << "AutoRun left as it was";
        EXPECT_EQ(KeptAutoRun(), QStringLiteral("none"));
        const QStringList said = LogTexts(*window).filter(QStringLiteral("too large"));
        // Exactly one "too large" line must be logged, and it must name the ini file.
        ASSERT_EQ(said.size(), 1) << LogTexts(*window).join(u'\n').toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("APP_MSG KO: CD AutoRun left as it was")) && said[0].contains(ini))
            << said[0].toStdString();
    }
    // The window switched nothing off, so its destruction has nothing to restore.
    EXPECT_EQ(policy.Mask(), 0u);

    // With room the value is kept first, and AutoRun is off while the window lives.
    {
        TFormVantrel window;
        // With room in the file, the constructor first keeps the user's value ("True") and then
        // sets the CD-ROM mask.
        EXPECT_EQ(policy.Mask(), AutoRunMaskCdRom);
        EXPECT_EQ(KeptAutoRun(), QStringLiteral("True"));
        window.show();
        EXPECT_TRUE(LogTexts(window).filter(QStringLiteral("AutoRun")).isEmpty());
    }
    // Destroying the window restores the mask and removes the kept value, so KeptAutoRun reads
    // "none" again.
    EXPECT_EQ(policy.Mask(), 0u);
    EXPECT_EQ(KeptAutoRun(), QStringLiteral("none"));
}
