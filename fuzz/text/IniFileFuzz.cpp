// An ini file of any bytes, read as the program reads its settings, the ripper's and the
// recorder's presets: every value found, written back under its section and key, reads back
// the same. "[@]" in the bytes stands for the file's own path, the section a preset is read
// from.
#include "Support/core/Configurazione.h"
#include "player/PlayerSettings.h"
#include "player/RecorderSettings.h"
#include "ripper/Presets.h"
#include "ripper/Settings.h"
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include "FuzzFile.h"

namespace {

// Writes a changed copy of every value of the file and reads each back. A value holding a
// line break, or a name that no line could hold, is refused with an Exception.
void WriteBack(TIniFile& ini)
{
    TStringList sections;
    ini.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList keys;
        ini.ReadSection(sections[s], keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const QString value = ini.ReadString(sections[s], keys[k], QString()) + QStringLiteral(" x");
            try {
                ini.WriteString(sections[s], keys[k], IniValueText(value));
            } catch (const Exception&) {
                continue;
            }
            Require(ini.ReadString(sections[s], keys[k], QString()) == value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFolder().filePath(QStringLiteral("store.ini"));
    QByteArray bytes = FuzzBytes(data, size);
    bytes.replace("[@]", '[' + path.toUtf8() + ']');
    WriteFuzzFile(bytes, QStringLiteral("store.ini"));
    ReadPresetFile(path, TPresetOptions{});
    ReadRecorderPreset(path);
    {
        const TConfigurazione store(FuzzFolder().path(), QStringLiteral("store"), 1);
        ReadPlayerSettings(store);
        ReadRipperSettings(store, {});
    }
    TIniFile ini(path);
    WriteBack(ini);
    return 0;
}
