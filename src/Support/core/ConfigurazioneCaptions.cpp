/*
 * Builds the settings dialog's texts by looking up each "Config."-prefixed name with Translate,
 * whose second argument is the text used when there is no translation.
 */
#include "Support/core/Configurazione.h"

#include "Support/core/Supportlanguage.h"
#include "vcl/core/StringList.h"

namespace {

const QString kConfigPrefix = QStringLiteral("Config.");

} // namespace

std::unique_ptr<TStringList> TConfigurazione::GetSectionCaptions() const
{
    auto captions = std::make_unique<TStringList>();
    // One caption per template section, in template order; an empty list when there is no
    // template.
    for (const QString& section : TemplateSections())
        captions->Add(Translate(kConfigPrefix + section, kConfigPrefix + section));
    return captions;
}

QString TConfigurazione::GetKeyCaption(const QString& section, const QString& key) const
{
    const QString name = section + u'.' + key;
    // For section "Audio" and key "Rate" it looks up "Config.Audio.Rate" and falls back to
    // "Audio.Rate".
    return Translate(kConfigPrefix + name, name);
}

QString TConfigurazione::GetKeyHint(const QString& section, const QString& key) const
{
    // The empty fallback leaves rows without a translated hint with no hint at all.
    return Translate(kConfigPrefix + section + u'.' + key + QStringLiteral(".Hint"), QString());
}
