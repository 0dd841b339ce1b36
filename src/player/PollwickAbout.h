#pragma once
// The player's name and version, and its about box: the name, the version and a credits text
// in the program's language, with the player's own addresses.

#include "Support/core/ProgramInfo.h"
#include "Support/gui/AboutBox.h"

inline const TProgramInfo PollwickProgramInfo{QStringLiteral("Pollwick"), QStringLiteral("0.8.1"), QString()};
inline const QString PollwickWebAddress = QStringLiteral("https://grelvant.example.org/pollwick/");
inline const QString PollwickMailAddress = QStringLiteral("pollwick@grelvant.example.org");

TAboutBoxDesign PollwickAboutBox();
