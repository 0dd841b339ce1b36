#include "player/RecorderSettings.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include <array>

namespace {

const QString kPresetExtension = QStringLiteral(".rcf");
constexpr std::array kRates = {8000, 11025, 22050, 44100, 48000};

QString PresetFolder()
{
    return GetUserSubDir(QStringLiteral("Presets"));
}

} // namespace

TPCMFormat PCMFormatOf(const QString& channels, const QString& bits, const QString& rate)
{
    const QString upper = channels.toUpper();
    const bool stereo = upper == QLatin1String("STEREO");
    if (!stereo && upper != QLatin1String("MONO"))
        return nonePCM;
    if (bits != QLatin1String("16") && bits != QLatin1String("8"))
        return nonePCM;
    const bool sixteen = bits == QLatin1String("16");
    bool ok = false;
    const int value = rate.trimmed().toInt(&ok);
    for (size_t position = 0; ok && position < kRates.size(); ++position) {
        if (kRates[position] == value)
            return static_cast<TPCMFormat>(4 * position + 1 + (stereo ? 1 : 0) + (sixteen ? 2 : 0));
    }
    return nonePCM;
}

void WriteRecorderPreset(const QString& path, const TRecorderPreset& preset)
{
    TIniFile ini(path);
    TIniBatch batch(ini);
    ini.WriteString(path, QStringLiteral("Sorgente"), preset.Sorgente);
    ini.WriteString(path, QStringLiteral("Destinazione"), preset.Destinazione);
    ini.WriteString(path, QStringLiteral("Canali"), preset.Canali);
    ini.WriteString(path, QStringLiteral("Bits"), preset.Bits);
    ini.WriteString(path, QStringLiteral("Frequenza"), preset.Frequenza);
    ini.WriteString(path, QStringLiteral("FileDestinazione"), preset.FileDestinazione);
    ini.WriteString(path, QStringLiteral("OraInizio"), preset.OraInizio);
    ini.WriteString(path, QStringLiteral("OraFine"), preset.OraFine);
}

TRecorderPreset ReadRecorderPreset(const QString& path)
{
    const TIniFile ini(path);
    const TRecorderPreset defaults;
    TRecorderPreset preset;
    preset.Sorgente = ini.ReadString(path, QStringLiteral("Sorgente"), defaults.Sorgente);
    preset.Destinazione = ini.ReadString(path, QStringLiteral("Destinazione"), defaults.Destinazione);
    preset.Canali = ini.ReadString(path, QStringLiteral("Canali"), defaults.Canali);
    preset.Bits = ini.ReadString(path, QStringLiteral("Bits"), defaults.Bits);
    preset.Frequenza = ini.ReadString(path, QStringLiteral("Frequenza"), defaults.Frequenza);
    preset.FileDestinazione = ini.ReadString(path, QStringLiteral("FileDestinazione"), defaults.FileDestinazione);
    preset.OraInizio = ini.ReadString(path, QStringLiteral("OraInizio"), defaults.OraInizio);
    preset.OraFine = ini.ReadString(path, QStringLiteral("OraFine"), defaults.OraFine);
    return preset;
}

QString RecorderPresetPath(const QString& name)
{
    if (!IsPresetName(name))
        return {};
    return PresetFolder() + name + kPresetExtension;
}

QStringList RecorderPresetNames()
{
    TStringList names;
    ListFileNamesWithoutExt(names, PresetFolder() + QLatin1Char('*') + kPresetExtension);
    return names.ToStringList();
}
