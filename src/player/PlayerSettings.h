#pragma once
// The player's General settings in the user store, read at start and written at closing.

#include <QString>

class TConfigurazione;

struct TPlayerSettings {
    bool Hints = true;
    bool HideOnVideo = false;
    bool TrayCommands = true;
    bool Repeat = true;
    bool Shuffle = false;
    QString Language;
    QString Player = QStringLiteral("Default");
};

// Every General key, with its default when missing (the store's template may give others).
TPlayerSettings ReadPlayerSettings(const TConfigurazione& store);
// General/Repeat and General/Shuffle; false when the store refused either.
bool SaveRepeatShuffle(TConfigurazione& store, bool repeat, bool shuffle);
// General/Hints, General/HideOnVideo and General/TrayCommands; false when the store refused any.
bool SaveGeneralOptions(TConfigurazione& store, bool hints, bool hideOnVideo, bool trayCommands);
