#include "platform/cdrom/AutoRunPolicy.h"

// GIO's headers come before any of Qt's that define its keywords.
#include <gio/gio.h>

namespace {

const char* const MediaHandlingSchema = "org.gnome.desktop.media-handling";
const char* const AutoRunNeverKey = "autorun-never";

class NoAutoRunPolicy : public IAutoRunPolicyStore {
public:
    std::optional<quint32> ReadMask() override { return std::nullopt; }
    void WriteMask(quint32) override {}
};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The desktop turns AutoRun off for every medium at once: the CD drives' bit is its key.
class MediaHandlingPolicy : public IAutoRunPolicyStore {
public:
    explicit MediaHandlingPolicy(GSettings* settings) : m_settings(settings) {}

    std::optional<quint32> ReadMask() override
    {
        return g_settings_get_boolean(m_settings.get(), AutoRunNeverKey) ? AutoRunMaskCdRom : 0;
    }
    void WriteMask(quint32 mask) override
    {
        g_settings_set_boolean(m_settings.get(), AutoRunNeverKey, (mask & AutoRunMaskCdRom) != 0);
        // The value must reach the back end even when the program ends right after.
        g_settings_sync();
    }

private:
    std::unique_ptr<GSettings, ObjectUnref> m_settings;
};

bool HasMediaHandlingSettings()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, MediaHandlingSchema, TRUE);
    if (!schema)
        return false;
    const bool hasKey = g_settings_schema_has_key(schema, AutoRunNeverKey);
    g_settings_schema_unref(schema);
    return hasKey;
}

std::unique_ptr<IAutoRunPolicyStore> RealAutoRunStore()
{
    std::unique_ptr<IAutoRunPolicyStore> store = MediaHandlingAutoRunStore();
    return store ? std::move(store) : std::make_unique<NoAutoRunPolicy>();
}

} // namespace

std::unique_ptr<IAutoRunPolicyStore> MediaHandlingAutoRunStore()
{
    if (!HasMediaHandlingSettings())
        return nullptr;
    return std::make_unique<MediaHandlingPolicy>(g_settings_new(MediaHandlingSchema));
}

SeamSlot<IAutoRunPolicyStore>& AutoRunPolicyStore()
{
    static SeamSlot<IAutoRunPolicyStore> slot(RealAutoRunStore());
    return slot;
}
