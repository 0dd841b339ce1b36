#pragma once
// The ripper's program settings: read from the user store at start and after every use of the
// settings dialog into one program-wide record, then applied to the main window's components.
// Written on the GUI thread only; the worker gets what it needs as a copy at each run.

#include <QString>
#include <QStringList>
#include <memory>

class IAutoRunRecord;
class TCDOptions;
class TConfigurazione;
class TFormVantrel;

struct TRipperSettings {
    bool ConfermaListaFile = true;
    QString Lingua = QStringLiteral("English");
    bool SegnalaAlTermine = false;
    bool EspelliAlTermine = false;
    bool SegnalaAdOgniTraccia = false;
    bool MostraHint = true;
    QString ServerAddr = QStringLiteral("gnudb.gnudb.org");
    QString ServerAdditionalAddr = QStringLiteral("/~cddb/cddb.cgi");
    bool ServerTypeHttp = true;
    QString ServerPort = QStringLiteral("80");
    // The user@host the CDDB hello carries; servers refuse a lookup without one.
    QString EmailUser = QStringLiteral("anonymous@localhost");
    bool LetturaTitoliInserimento = true;
    bool LetturaTracceInserimento = true;
    bool CancellaTracceEject = true;
    bool MinimizzaTray = true;
    int OverlapBlocchi = 1;
    int FinestraConfronto = 256;
    int LetturaSettori = 13;
    bool AbilitaCorrezione = false;
};

// The program-wide values.
const TRipperSettings& RipperSettings();

// The program's command-line arguments without the program itself; main sets them, so a
// first argument names the language.
void SetCommandLineArguments(const QStringList& arguments);

// Every setting from store, with its built-in default when missing. A first argument is the
// language unless it holds a path separator or "..", which leaves the stored language.
TRipperSettings ReadRipperSettings(const TConfigurazione& store, const QStringList& arguments);

// Opens the program's stores ("Grelvant\Sorvell") and reads the settings.
void LoadSettings(TFormVantrel& form);
// Reads the settings from the user store, then applies them.
void ReadSettings(TFormVantrel& form);
// The CD events are on while either insertion setting is; the tray hides the minimised
// window when MinimizzaTray is.
void ApplySettings(TFormVantrel& form);

// The AutoRun state found at start, kept in the user store (section CdEvents, key SavedAutoRun)
// until the ripper has put it back.
std::unique_ptr<IAutoRunRecord> UserStoreAutoRunRecord();
// Switches CD AutoRun off once the state found is kept in the user store, so that a start
// after a killed run can put the user's state back. When it cannot be kept AutoRun is left
// as it is, and the reason is returned; empty once AutoRun is off.
QString SwitchAutoRunOff(TCDOptions& options);
