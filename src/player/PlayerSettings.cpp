/*
 * Keeps the player's options in the General section of the user store. A read falls back, key by
 * key, to the initialisers of TPlayerSettings. The two save functions write every key even after
 * one is refused, and only then combine the results.
 */
#include "player/PlayerSettings.h"

#include "Support/core/Configurazione.h"

namespace {
const QString kGeneral = QStringLiteral("General");
}

TPlayerSettings ReadPlayerSettings(const TConfigurazione& store)
{
    // A default-built struct supplies the fallbacks, so each default lives only in the header's
    // initialisers.
    const TPlayerSettings defaults;
    TPlayerSettings s;
    s.Hints = store.ReadBool(kGeneral, QStringLiteral("Hints"), defaults.Hints);
    s.HideOnVideo = store.ReadBool(kGeneral, QStringLiteral("HideOnVideo"), defaults.HideOnVideo);
    s.TrayCommands = store.ReadBool(kGeneral, QStringLiteral("TrayCommands"), defaults.TrayCommands);
    s.Repeat = store.ReadBool(kGeneral, QStringLiteral("Repeat"), defaults.Repeat);
    s.Shuffle = store.ReadBool(kGeneral, QStringLiteral("Shuffle"), defaults.Shuffle);
    s.Language = store.ReadString(kGeneral, QStringLiteral("Language"), defaults.Language);
    s.Player = store.ReadString(kGeneral, QStringLiteral("Player"), defaults.Player);
    return s;
}

bool SaveRepeatShuffle(TConfigurazione& store, bool repeat, bool shuffle)
{
    // Both writes happen before the results are combined; a && inside one expression would skip
    // Shuffle once Repeat was refused.
    const bool repeatSaved = store.WriteBool(kGeneral, QStringLiteral("Repeat"), repeat);
    const bool shuffleSaved = store.WriteBool(kGeneral, QStringLiteral("Shuffle"), shuffle);
    return repeatSaved && shuffleSaved;
}

bool SaveGeneralOptions(TConfigurazione& store, bool hints, bool hideOnVideo, bool trayCommands)
{
    // Each result is kept apart for the same reason: one refused key does not stop the others from
    // being written.
    const bool hintsSaved = store.WriteBool(kGeneral, QStringLiteral("Hints"), hints);
    const bool hideSaved = store.WriteBool(kGeneral, QStringLiteral("HideOnVideo"), hideOnVideo);
    const bool traySaved = store.WriteBool(kGeneral, QStringLiteral("TrayCommands"), trayCommands);
    return hintsSaved && hideSaved && traySaved;
}
