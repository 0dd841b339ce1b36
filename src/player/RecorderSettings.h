#pragma once
// What the recorder window keeps apart from its widgets: the capture format of its three
// lists, and its presets (".rcf" files in the user's Presets folder, one ini section named by
// the full path under which the file was written). Any thread.

#include "capture/WaveUtils.h"

#include <QString>
#include <QStringList>

// The format of the channels ("Stereo", "Mono", any case), the bits ("16", "8") and the rate
// (8000, 11025, 22050, 44100, 48000); nonePCM for anything else.
TPCMFormat PCMFormatOf(const QString& channels, const QString& bits, const QString& rate);

struct TRecorderPreset {
    QString Sorgente;
    QString Destinazione;
    QString Canali = QStringLiteral("Stereo");
    QString Bits = QStringLiteral("16");
    QString Frequenza = QStringLiteral("44100");
    QString FileDestinazione;
    QString OraInizio;
    QString OraFine;
};

// Writes the eight keys into the section named path, in one replace of the file; other
// sections and keys stay. Raises Exception, the file left as it was, when it cannot be
// written or a value holds a line break.
void WriteRecorderPreset(const QString& path, const TRecorderPreset& preset);
// Reads the section named path; missing keys (a file renamed or moved) take the defaults.
TRecorderPreset ReadRecorderPreset(const QString& path);

// The file of a named preset in the Presets folder (not created); empty for a name that is
// no plain file name ("/", "\", "..") or cannot name a section ("[", "]").
QString RecorderPresetPath(const QString& name);
// The preset names found in the Presets folder, in the listing's order.
QStringList RecorderPresetNames();
