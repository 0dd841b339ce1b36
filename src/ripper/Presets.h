#pragma once
// Preset files (".cmb"): the encoder and naming options of the main window in one ini section
// named by the full path under which the file was written, so a file is read back only under
// that same path. Any thread; the window moves the values to and from its controls.

#include <QString>

struct TPresetOptions {
    QString Formato = QStringLiteral("Mp3 (CD->Wav->Mp3)");
    QString BitRate = QStringLiteral("128");
    QString Frequenza = QStringLiteral("44100");
    bool VBR = false;
    QString BitRateMassimo = QStringLiteral("320");
    bool Originale = false;
    bool Copyright = false;
    bool Privato = false;
    QString FormatoFile = QStringLiteral("[TrackNumber]. [TrackTitle]");
    QString FormatoFolder = QStringLiteral("[CdArtist] - [CdTitle]");
    QString Directory;
    bool DeleteWav = true;
};

// Writes the twelve keys into the section named path, in their order; other keys stay.
// Raises Exception when the file cannot be written.
void WritePresetFile(const QString& path, const TPresetOptions& options);
// Reads the section named path. Missing keys take the built-in defaults, except Copyright,
// Privato and Directory, which keep what current holds. A missing file reads as all defaults.
TPresetOptions ReadPresetFile(const QString& path, const TPresetOptions& current);

// The format code of a format text: its capitals up to the first blank ("MP3", "OGG", "WAV");
// empty when the text has no blank.
QString FormatCode(const QString& formatText);

// The file of a named preset in the user's Presets folder. A name holding a path separator,
// "..", "[" or "]" names no file: the result is empty.
QString PresetFilePath(const QString& name);
