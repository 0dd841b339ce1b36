/*
 * Saves and loads the main window's encoder and naming options as one ini section whose name is
 * the file's own path, with flags stored as the texts "True" and "False". Writing happens between
 * opening a batch and committing it after the last key. Reading falls back key by key to the
 * struct's initialisers or, for three keys, to the caller's current values. Two helpers derive a
 * format code from a format text and a preset's file from its name.
 */
#include "ripper/Presets.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "vcl/core/IniFile.h"

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString BoolText(bool value)
{
    return value ? kTrue : kFalse;
}

// Only the exact text "True" checks a box, as the files were always written.
bool ReadFlag(const TIniFile& ini, const QString& section, const char* key, bool defaultValue)
{
    // The fallback is the default's own text, so a missing key compares as that default, while any
    // other text such as "true" or "1" reads as false.
    return ini.ReadString(section, QString::fromLatin1(key), BoolText(defaultValue)) == kTrue;
}

} // namespace

void WritePresetFile(const QString& path, const TPresetOptions& options)
{
    TIniFile ini(path);
    // Every write falls between the batch's creation and Commit, which runs only after all twelve
    // keys.
    TIniBatch batch(ini);
    // The section name is path itself, so a file read under any other path finds no section and
    // gets the fallbacks.
    ini.WriteString(path, QStringLiteral("Formato"), options.Formato);
    ini.WriteString(path, QStringLiteral("BitRate"), options.BitRate);
    ini.WriteString(path, QStringLiteral("Frequenza"), options.Frequenza);
    ini.WriteString(path, QStringLiteral("VBR"), BoolText(options.VBR));
    ini.WriteString(path, QStringLiteral("BitRateMassimo"), options.BitRateMassimo);
    ini.WriteString(path, QStringLiteral("Originale"), BoolText(options.Originale));
    ini.WriteString(path, QStringLiteral("Copyright"), BoolText(options.Copyright));
    ini.WriteString(path, QStringLiteral("Privato"), BoolText(options.Privato));
    ini.WriteString(path, QStringLiteral("FormatoFile"), options.FormatoFile);
    ini.WriteString(path, QStringLiteral("FormatoFolder"), options.FormatoFolder);
    ini.WriteString(path, QStringLiteral("Directory"), options.Directory);
    ini.WriteString(path, QStringLiteral("DeleteWav"), BoolText(options.DeleteWav));
    batch.Commit();
}

TPresetOptions ReadPresetFile(const QString& path, const TPresetOptions& current)
{
    const TIniFile ini(path);
    const TPresetOptions defaults;
    // Every field of o is assigned below; current contributes only through the three fallbacks
    // that name it.
    TPresetOptions o;
    o.Formato = ini.ReadString(path, QStringLiteral("Formato"), defaults.Formato);
    o.BitRate = ini.ReadString(path, QStringLiteral("BitRate"), defaults.BitRate);
    o.Frequenza = ini.ReadString(path, QStringLiteral("Frequenza"), defaults.Frequenza);
    o.VBR = ReadFlag(ini, path, "VBR", defaults.VBR);
    o.BitRateMassimo = ini.ReadString(path, QStringLiteral("BitRateMassimo"), defaults.BitRateMassimo);
    o.Originale = ReadFlag(ini, path, "Originale", defaults.Originale);
    o.Copyright = ReadFlag(ini, path, "Copyright", current.Copyright);
    o.Privato = ReadFlag(ini, path, "Privato", current.Privato);
    o.FormatoFile = ini.ReadString(path, QStringLiteral("FormatoFile"), defaults.FormatoFile);
    o.FormatoFolder = ini.ReadString(path, QStringLiteral("FormatoFolder"), defaults.FormatoFolder);
    o.Directory = ini.ReadString(path, QStringLiteral("Directory"), current.Directory);
    o.DeleteWav = ReadFlag(ini, path, "DeleteWav", defaults.DeleteWav);
    return o;
}

QString FormatCode(const QString& formatText)
{
    // "Mp3 (CD->Wav->Mp3)" has its first blank at 3, giving "MP3"; "Wav" with no blank and " Mp3"
    // with a leading blank both give an empty code.
    const int blank = formatText.indexOf(u' ');
    return blank < 0 ? QString() : formatText.left(blank).toUpper();
}

QString PresetFilePath(const QString& name)
{
    // A name that IsPresetName refuses gives an empty path, never a file name.
    if (!IsPresetName(name))
        return {};
    return GetUserSubDir(QStringLiteral("Presets")) + name + QStringLiteral(".cmb");
}
