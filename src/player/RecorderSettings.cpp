/*
 * Turns the recorder's three format texts into a PCM format value, and stores presets as ini
 * files. Each preset's eight text fields are listed once in kPresetKeys. Writing and reading both
 * walk that table through member pointers, so a field added there is covered by both. Preset names
 * map to files in the user's Presets folder, and listing that folder gives the names back without
 * their extension.
 */
#include "player/RecorderSettings.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include <array>

namespace {

const QString kPresetExtension = QStringLiteral(".rcf");
// The order matters: a rate's position picks the block of four consecutive format values it maps
// to in PCMFormatOf.
constexpr std::array kRates = {8000, 11025, 22050, 44100, 48000};

// The keys of a preset file, in the order they are written.
struct PresetKey {
    QLatin1StringView name;
    // A member pointer into TRecorderPreset, so a single loop can read or write every field.
    QString TRecorderPreset::*field;
};
constexpr std::array kPresetKeys{
    PresetKey{QLatin1StringView("Sorgente"), &TRecorderPreset::Sorgente},
    PresetKey{QLatin1StringView("Destinazione"), &TRecorderPreset::Destinazione},
    PresetKey{QLatin1StringView("Canali"), &TRecorderPreset::Canali},
    PresetKey{QLatin1StringView("Bits"), &TRecorderPreset::Bits},
    PresetKey{QLatin1StringView("Frequenza"), &TRecorderPreset::Frequenza},
    PresetKey{QLatin1StringView("FileDestinazione"), &TRecorderPreset::FileDestinazione},
    PresetKey{QLatin1StringView("OraInizio"), &TRecorderPreset::OraInizio},
    PresetKey{QLatin1StringView("OraFine"), &TRecorderPreset::OraFine},
};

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
    // An unparsable rate leaves ok false and skips the loop. Each rate owns four values from
    // 4*position+1: mono 8-bit, stereo 8-bit, mono 16-bit, stereo 16-bit. Example: stereo, 16,
    // 44100 is position 3, which gives 12+1+1+2 = 16.
    for (size_t position = 0; ok && position < kRates.size(); ++position) {
        if (kRates[position] == value)
            return static_cast<TPCMFormat>(4 * position + 1 + (stereo ? 1 : 0) + (sixteen ? 2 : 0));
    }
    return nonePCM;
}

void WriteRecorderPreset(const QString& path, const TRecorderPreset& preset)
{
    // The store refuses a line break; refused before the first write, the preset is left as it was.
    for (const PresetKey& key : kPresetKeys) {
        if (!IniFileCanHold(preset.*key.field))
            throw Exception(QStringLiteral("Unable to write to %1: line break in the value of %2").arg(path, key.name));
    }
    TIniFile ini(path);
    TIniBatch batch(ini);
    for (const PresetKey& key : kPresetKeys)
        ini.WriteString(path, key.name, preset.*key.field);
    // Commit is the single point at which the file is replaced; a throw before it leaves the file
    // untouched.
    batch.Commit();
}

TRecorderPreset ReadRecorderPreset(const QString& path)
{
    const TIniFile ini(path);
    const TRecorderPreset defaults;
    TRecorderPreset preset;
    for (const PresetKey& key : kPresetKeys)
        preset.*key.field = ini.ReadString(path, key.name, defaults.*key.field);
    return preset;
}

QString RecorderPresetPath(const QString& name)
{
    // Refused names give an empty path, which callers take to mean no preset.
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
