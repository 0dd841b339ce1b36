#pragma once
// The application title that message boxes put into their captions ("Sorvik", "Pollwick Audio
// Player"). A framework value set once by main before any window or thread starts, so it is
// independent of Qt's display name.

#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
