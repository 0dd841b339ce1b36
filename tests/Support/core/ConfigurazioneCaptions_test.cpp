/*
 * Checks the page and field captions the store builds from the template and the loaded language
 * file. Without language texts, a section is captioned "Config." plus its name, and a key
 * "Section.Key" with no hint. Entries from a language file replace these, and a removed template
 * leaves no pages.
 */
#include "ConfigTestFixture.h"
#include "LanguageTestFixture.h"

#include "vcl/core/StringList.h"

namespace {

class ConfigCaptions : public ConfigTest {
protected:
    ScopedFakeMessageBoxes boxes;

    ConfigCaptions()
    {
        // Clears messages so texts loaded by an earlier test cannot change the defaults; the
        // destructor clears them again.
        FreeMessages();
        WriteTemplate("[Avvio]\nUserDir=FieldType=DIRECTORY\n[CDDB]\nServer=FieldType=STRING\nPort=FieldType=INT\n");
    }
    ~ConfigCaptions() override { FreeMessages(); }
};

TEST_F(ConfigCaptions, DefaultsWithoutALanguageFile)
{
    const auto store = MakeStore();
    EXPECT_EQ(store->GetSectionCaptions()->ToStringList(),
              (QStringList{QStringLiteral("Config.Avvio"), QStringLiteral("Config.CDDB")}));
    EXPECT_EQ(store->GetKeyCaption(QStringLiteral("CDDB"), QStringLiteral("Server")), QStringLiteral("CDDB.Server"));
    EXPECT_EQ(store->GetKeyHint(QStringLiteral("CDDB"), QStringLiteral("Server")), QString());
}

TEST_F(ConfigCaptions, TextsFromTheLanguageFile)
{
    LoadMessages(temp.Write("Kestrun/Langs/English.lng",
                            "*Config.CDDB=CDDB lookup\r\n"
                            "*config.cddb.server=Server\r\n"
                            "*Config.CDDB.Server.Hint=Host name of the CDDB server\r\n"
                            "*Config.CDDB.Port.Hint=\r\n"));
    const auto store = MakeStore();
    EXPECT_EQ(store->GetSectionCaptions()->ToStringList(),
              (QStringList{QStringLiteral("Config.Avvio"), QStringLiteral("CDDB lookup")}));
    EXPECT_EQ(store->GetKeyCaption(QStringLiteral("CDDB"), QStringLiteral("Server")), QStringLiteral("Server"));
    EXPECT_EQ(store->GetKeyHint(QStringLiteral("CDDB"), QStringLiteral("Server")),
              QStringLiteral("Host name of the CDDB server"));
    EXPECT_EQ(store->GetKeyCaption(QStringLiteral("CDDB"), QStringLiteral("Port")), QStringLiteral("CDDB.Port"));
    EXPECT_EQ(store->GetKeyHint(QStringLiteral("CDDB"), QStringLiteral("Port")), QString());
}

TEST_F(ConfigCaptions, NoTemplateNoPages)
{
    QFile::remove(temp.File("Kestrun/Config/Settings.tpl"));
    EXPECT_EQ(MakeStore()->GetSectionCaptions()->Count(), 0);
}

} // namespace
