/*
 * Keeps the program-wide ripper settings and command-line arguments in function-local statics,
 * fills the settings from the user store through ReadRipperSettings and pushes two of them onto
 * the main window. LoadSettings initialises the stores and then reads. ReadSettings replaces the
 * whole record before it applies it, so ApplySettings there sees the values just read. The rest
 * keeps the CD AutoRun state in the user store through an IAutoRunRecord, so that SwitchAutoRunOff
 * changes AutoRun only after that state has been recorded.
 */
#include "ripper/Settings.h"

#include "ripper/Vantrel.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "cdengine/CDEvents.h"
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/CoolTrayIcon.h"

namespace {

TRipperSettings& Values()
{
    // Built on first use, so the record holds the struct's defaults even before any read.
    static TRipperSettings settings;
    return settings;
}

QStringList& Arguments()
{
    static QStringList arguments;
    return arguments;
}

const QString kRipAndEncode = QStringLiteral("RipAndEncode");
const QString kInterfaccia = QStringLiteral("Interfaccia");
const QString kCddb = QStringLiteral("CDDB");
const QString kEvents = QStringLiteral("Events");
const QString kCdDriver = QStringLiteral("CdDriver");

// An empty value keeps nothing. The store is looked up at each use: it may go before the record.
class UserStoreAutoRun : public IAutoRunRecord {
public:
    std::optional<bool> Read() const override
    {
        const TConfigurazione* store = GetUserConfig();
        // A missing store and an empty value both mean nothing is kept; the empty string is what
        // Erase writes, so an erased record reads as nothing.
        if (!store || store->ReadString(kSection, kKey, QString()).isEmpty())
            return std::nullopt;
        return store->ReadBool(kSection, kKey, true);
    }
    void Write(bool allowed) override
    {
        TConfigurazione* store = GetUserConfig();
        if (!store)
            throw Exception(QStringLiteral("No user store"));
        // In one batch, so a write the disk refuses raises with the system's reason.
        TIniFile file(store->GetIniFileName());
        TIniBatch batch(file);
        // A failed WriteBool raises before Commit is reached, naming the ini file.
        if (!store->WriteBool(kSection, kKey, allowed))
            throw Exception(QStringLiteral("Unable to write to %1").arg(store->GetIniFileName()));
        batch.Commit();
    }
    void Erase() override
    {
        // Unlike Write, Erase does nothing when the store is gone instead of raising.
        if (TConfigurazione* store = GetUserConfig())
            store->WriteString(kSection, kKey, QString());
    }

private:
    inline static const QString kSection = QStringLiteral("CdEvents");
    inline static const QString kKey = QStringLiteral("SavedAutoRun");
};

} // namespace

const TRipperSettings& RipperSettings()
{
    return Values();
}

void SetCommandLineArguments(const QStringList& arguments)
{
    Arguments() = arguments;
}

TRipperSettings ReadRipperSettings(const TConfigurazione& store, const QStringList& arguments)
{
    const TRipperSettings defaults;
    TRipperSettings s;
    s.ConfermaListaFile = store.ReadBool(kRipAndEncode, QStringLiteral("ConfermaListaFile"), defaults.ConfermaListaFile);
    // "Deutsch" as the first argument sets the language; "../x" or a path falls back to the stored
    // OpzioniInternazionali/Lingua, as does an empty argument list.
    if (!arguments.isEmpty() && IsPlainFileName(arguments.first()))
        s.Lingua = arguments.first();
    else
        s.Lingua = store.ReadString(QStringLiteral("OpzioniInternazionali"), QStringLiteral("Lingua"), defaults.Lingua);
    s.SegnalaAlTermine = store.ReadBool(kRipAndEncode, QStringLiteral("SegnalaAlTermine"), defaults.SegnalaAlTermine);
    s.EspelliAlTermine = store.ReadBool(kRipAndEncode, QStringLiteral("EspelliAlTermine"), defaults.EspelliAlTermine);
    s.SegnalaAdOgniTraccia =
        store.ReadBool(kRipAndEncode, QStringLiteral("SegnalaAdOgniTraccia"), defaults.SegnalaAdOgniTraccia);
    s.MostraHint = store.ReadBool(kInterfaccia, QStringLiteral("MostraHint"), defaults.MostraHint);
    s.ServerAddr = store.ReadString(kCddb, QStringLiteral("ServerAddr"), defaults.ServerAddr);
    s.ServerAdditionalAddr =
        store.ReadString(kCddb, QStringLiteral("ServerAdditionalAddr"), defaults.ServerAdditionalAddr);
    s.ServerTypeHttp = store.ReadBool(kCddb, QStringLiteral("ServerTypeHttp"), defaults.ServerTypeHttp);
    s.ServerPort = store.ReadString(kCddb, QStringLiteral("ServerPort"), defaults.ServerPort);
    s.EmailUser = store.ReadString(kCddb, QStringLiteral("EmailUser"), defaults.EmailUser);
    s.LetturaTitoliInserimento =
        store.ReadBool(kEvents, QStringLiteral("LetturaTitoliInserimento"), defaults.LetturaTitoliInserimento);
    s.LetturaTracceInserimento =
        store.ReadBool(kEvents, QStringLiteral("LetturaTracceInserimento"), defaults.LetturaTracceInserimento);
    s.CancellaTracceEject = store.ReadBool(kEvents, QStringLiteral("CancellaTracceEject"), defaults.CancellaTracceEject);
    s.MinimizzaTray = store.ReadBool(kInterfaccia, QStringLiteral("MinimizzaTray"), defaults.MinimizzaTray);
    // The three CdDriver numbers are taken as stored, with no range check here.
    s.OverlapBlocchi = store.ReadInteger(kCdDriver, QStringLiteral("OverlapBlocchi"), defaults.OverlapBlocchi);
    s.FinestraConfronto = store.ReadInteger(kCdDriver, QStringLiteral("FinestraConfronto"), defaults.FinestraConfronto);
    s.LetturaSettori = store.ReadInteger(kCdDriver, QStringLiteral("LetturaSettori"), defaults.LetturaSettori);
    s.AbilitaCorrezione = store.ReadBool(kCdDriver, QStringLiteral("AbilitaCorrezione"), defaults.AbilitaCorrezione);
    return s;
}

void LoadSettings(TFormVantrel& form)
{
    // The stores must exist before ReadSettings, which dereferences GetUserConfig()'s result
    // without a null test.
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    ReadSettings(form);
}

void ReadSettings(TFormVantrel& form)
{
    // The whole record is replaced at once, so a key removed from the store returns to its default
    // rather than keeping the previous value.
    Values() = ReadRipperSettings(*GetUserConfig(), Arguments());
    ApplySettings(form);
}

void ApplySettings(TFormVantrel& form)
{
    const TRipperSettings& s = RipperSettings();
    // CancellaTracceEject plays no part in enabling the events.
    form.CdEvents->Enabled = s.LetturaTracceInserimento || s.LetturaTitoliInserimento;
    form.TrayIcon->MinimizeToTray = s.MinimizzaTray;
}

std::unique_ptr<IAutoRunRecord> UserStoreAutoRunRecord()
{
    return std::make_unique<UserStoreAutoRun>();
}

QString SwitchAutoRunOff(TCDOptions& options)
{
    try {
        // The record is kept first: if KeepSavedStateIn raises, its message is returned and
        // SetAutoRun is never reached, so AutoRun is left as it was.
        options.KeepSavedStateIn(UserStoreAutoRunRecord());
    } catch (const Exception& error) {
        return error.Message();
    }
    options.SetAutoRun(false);
    return {};
}
