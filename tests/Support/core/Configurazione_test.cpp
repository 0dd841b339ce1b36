/*
 * Tests the store's typed reads and writes on its ini file. It covers the fallback from stored
 * value to template default to caller's default, locale-aware floats, the text forms of typed
 * writes, where the ini file lies, store types that keep nothing, and failures to write. Most
 * tests build a store in the temporary folder and check its answers or the ini text itself. The
 * parameterized cases write an ini and optionally a template first, then read once.
 */
#include "ConfigTestFixture.h"

#include "support/FakeMessageBoxes.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// Section and key shared by most reads here.
const QString kSection = QStringLiteral("Opzioni");
const QString kKey = QStringLiteral("Valore");

enum class Kind { String, Integer, Bool };

// One read to check: stored and templateDefault say what the files hold, while callerDefault and
// expected are text whatever the kind.
struct ReadCase {
    Kind kind;
    std::optional<const char*> stored; // the ini line's value; none: no line at all
    std::optional<const char*> templateDefault;
    const char* callerDefault;
    const char* expected;
};

// Turns each typed read into text so one parameterized test serves all kinds; for Bool, the
// caller's default is true only when its text is "true".
QString ReadAsText(const TConfigurazione& store, const ReadCase& c)
{
    const QString callerDefault = QString::fromUtf8(c.callerDefault);
    switch (c.kind) {
    case Kind::String:
        return store.ReadString(kSection, kKey, callerDefault);
    case Kind::Integer:
        return QString::number(store.ReadInteger(kSection, kKey, callerDefault.toInt()));
    case Kind::Bool:
        return store.ReadBool(kSection, kKey, callerDefault == u"true") ? QStringLiteral("true")
                                                                          : QStringLiteral("false");
    }
    return {};
}

class ReadFallback : public ConfigTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFallback, StoredValueThenTemplateDefaultThenCallersDefault)
{
    const ReadCase& c = GetParam();
    // Without a templateDefault, no template file exists at all.
    if (c.templateDefault)
        WriteTemplate(QByteArray("[Opzioni]\nValore=FieldType=STRING,DefaultValue=") + *c.templateDefault + "\n");
    if (c.stored)
        temp.Write("store/Grelvant/Sorvell.ini", QByteArray("[Opzioni]\nValore=") + *c.stored + "\n");
    const auto store = MakeStore();
    EXPECT_EQ(ReadAsText(*store, c), QString::fromUtf8(c.expected));
}

// As a trace, an Integer stored as "12abc" is unusable, so with template default 5 the read gives
// 5, and without one it gives the caller's 7. A template default of "abc" is as unusable as a
// stored one, giving 7. A bool reads true only for true in any case, so "yes" and "1" give false
// even over a caller's true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFallback,
    ::testing::Values(
        // An empty value is a missing one.
        ReadCase{Kind::String, "", "fromTemplate", "caller", "fromTemplate"},
        ReadCase{Kind::String, "", std::nullopt, "caller", "caller"},
        ReadCase{Kind::String, std::nullopt, std::nullopt, "caller", "caller"},
        ReadCase{Kind::String, "stored", "fromTemplate", "caller", "stored"},
        // 969696 marks an unusable number, also when it is stored.
        ReadCase{Kind::Integer, "969696", "5", "7", "5"},
        ReadCase{Kind::Integer, "969696", std::nullopt, "7", "7"},
        ReadCase{Kind::Integer, "12abc", "5", "7", "5"},
        ReadCase{Kind::Integer, "12abc", std::nullopt, "7", "7"},
        ReadCase{Kind::Integer, "", "5", "7", "5"},
        ReadCase{Kind::Integer, "", "abc", "7", "7"},
        ReadCase{Kind::Integer, "", "969696", "7", "7"},
        ReadCase{Kind::Integer, "-42", "5", "7", "-42"},
        // Only "true" in any case is true.
        ReadCase{Kind::Bool, "true", std::nullopt, "false", "true"},
        ReadCase{Kind::Bool, "TRUE", std::nullopt, "false", "true"},
        ReadCase{Kind::Bool, "yes", std::nullopt, "true", "false"},
        ReadCase{Kind::Bool, "1", std::nullopt, "true", "false"},
        ReadCase{Kind::Bool, std::nullopt, "TRUE", "false", "true"},
        ReadCase{Kind::Bool, "", "TRUE", "false", "true"},
        ReadCase{Kind::Bool, std::nullopt, "no", "true", "false"},
        ReadCase{Kind::Bool, std::nullopt, std::nullopt, "true", "true"}));

struct FloatCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* stored;
    double expected;
};

class FloatReads : public ConfigTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatReads, RegionalFormOrPoint)
{
    const FloatCase& c = GetParam();
    // The default locale decides the regional decimal sign accepted. A point is also accepted
    // under Italian, while a comma is not under English and gives the caller's -1.
    const ScopedLocale locale(c.language, c.territory);
    temp.Write("store/Grelvant/Sorvell.ini", QByteArray("[Opzioni]\nValore=") + c.stored + "\n");
    EXPECT_DOUBLE_EQ(MakeStore()->ReadFloat(kSection, kKey, -1.0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatReads,
                         ::testing::Values(FloatCase{QLocale::Italian, QLocale::Italy, "2,5", 2.5},
                                           FloatCase{QLocale::Italian, QLocale::Italy, "2.5", 2.5},
                                           FloatCase{QLocale::Italian, QLocale::Italy, "1,5e3", 1500.0},
                                           FloatCase{QLocale::English, QLocale::UnitedStates, "2.5", 2.5},
                                           FloatCase{QLocale::English, QLocale::UnitedStates, "2,5", -1.0},
                                           FloatCase{QLocale::English, QLocale::UnitedStates, "abc", -1.0},
                                           FloatCase{QLocale::English, QLocale::UnitedStates, "", -1.0}));

TEST_F(ConfigTest, FloatsAreWrittenInTheRegionalFormWithoutGroupSeparators)
{
    const auto store = MakeStore();
    const TIniFile file(store->GetIniFileName());
    {
        const ScopedLocale english(QLocale::English, QLocale::UnitedStates);
        // No thousands separators appear even for a seven-digit value, in either locale.
        ASSERT_TRUE(store->WriteFloat(kSection, kKey, -1234567.25));
        EXPECT_EQ(file.ReadString(kSection, kKey, QString()), QStringLiteral("-1234567.25"));
    }
    // Written with ".", still read after a change to a locale with ",".
    const ScopedLocale italian(QLocale::Italian, QLocale::Italy);
    EXPECT_DOUBLE_EQ(store->ReadFloat(kSection, kKey, 0.0), -1234567.25);
    ASSERT_TRUE(store->WriteFloat(kSection, kKey, 1234567.125));
    // Under Italian the same kind of write uses a comma and is read back as the exact value.
    EXPECT_EQ(file.ReadString(kSection, kKey, QString()), QStringLiteral("1234567,125"));
    EXPECT_DOUBLE_EQ(store->ReadFloat(kSection, kKey, 0.0), 1234567.125);
}

TEST_F(ConfigTest, FloatTemplateDefault)
{
    WriteTemplate("[Opzioni]\nValore=FieldType=FLOAT,DefaultValue=0.75\n");
    // With nothing stored, the template's 0.75 wins over the caller's 3.0.
    EXPECT_DOUBLE_EQ(MakeStore()->ReadFloat(kSection, kKey, 3.0), 0.75);
}

TEST_F(ConfigTest, TypedWritesUseTheStoresTextForms)
{
    const auto store = MakeStore();
    EXPECT_TRUE(store->WriteBool(kSection, QStringLiteral("Flag"), true));
    EXPECT_TRUE(store->WriteBool(kSection, QStringLiteral("Off"), false));
    EXPECT_TRUE(store->WriteInteger(kSection, QStringLiteral("Number"), -17));
    EXPECT_TRUE(store->WriteString(kSection, QStringLiteral("Text"), QStringLiteral("città")));
    // Bools are stored as the texts True and False.
    EXPECT_EQ(store->ReadString(kSection, QStringLiteral("Flag"), QString()), QStringLiteral("True"));
    EXPECT_EQ(store->ReadString(kSection, QStringLiteral("Off"), QString()), QStringLiteral("False"));
    EXPECT_TRUE(store->ReadBool(kSection, QStringLiteral("Flag"), false));
    EXPECT_EQ(store->ReadInteger(kSection, QStringLiteral("Number"), 0), -17);
    EXPECT_EQ(store->ReadString(kSection, QStringLiteral("Text"), QString()), QStringLiteral("città"));

    const auto keys = store->GetSectionKeys(kSection);
    ASSERT_NE(keys, nullptr);
    // Keys come back in the order they were first written; an unknown section gives an empty list,
    // not null.
    EXPECT_EQ(keys->ToStringList(), QStringList({"Flag", "Off", "Number", "Text"}));
    EXPECT_EQ(store->GetSectionKeys(QStringLiteral("Missing"))->Count(), 0);
}

TEST_F(ConfigTest, IniFileLiesBelowTheFolderWithTheConfigurationNamesFolders)
{
    const auto store = MakeStore();
    // The backslash in the name becomes a folder below the store folder.
    EXPECT_EQ(store->GetIniFileName(), temp.File("store/Grelvant/Sorvell.ini"));
    EXPECT_EQ(store->GetConfigFolder(), temp.File("store/"));
    EXPECT_EQ(store->GetStoreType(), 1);
    // The subfolder exists from construction, the file only after a write.
    EXPECT_TRUE(QFileInfo(temp.File("store/Grelvant")).isDir());
    EXPECT_FALSE(QFileInfo::exists(store->GetIniFileName())); // created by the first write
    store->WriteString(kSection, kKey, QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo::exists(store->GetIniFileName()));
}

TEST_F(ConfigTest, StoreWithoutFolderUsesThePerUserConfigFolder)
{
    // An empty folder switches to the per-user Config folder, which the fixture's overrides place
    // under Kestrun.
    const TConfigurazione store(QString(), QStringLiteral("Grelvant\\Sorvell"), 1);
    EXPECT_EQ(store.GetIniFileName(), GetUserAppDataSubDir(QStringLiteral("Config")) + "Grelvant/Sorvell.ini");
    EXPECT_TRUE(store.GetIniFileName().contains(QStringLiteral("/Kestrun/Config/")));
    EXPECT_TRUE(store.GetConfigFolder().isEmpty());
}

TEST_F(ConfigTest, EveryStoreOnAFileSeesTheLastWrite)
{
    // With two stores on one file, each read sees the other's last write, so neither keeps a stale
    // copy.
    const auto first = MakeStore();
    const auto second = MakeStore();
    first->WriteInteger(kSection, kKey, 1);
    EXPECT_EQ(second->ReadInteger(kSection, kKey, 0), 1);
    second->WriteInteger(kSection, kKey, 2);
    EXPECT_EQ(first->ReadInteger(kSection, kKey, 0), 2);
}

TEST_F(ConfigTest, StoreTypesOtherThanIniStoreNothing)
{
    WriteTemplate("[Opzioni]\nValore=FieldType=STRING,DefaultValue=fromTemplate\n");
    // Types 0 and 2 keep nothing: reads give the caller's default even with a template default,
    // writes return false, there is no ini name or key list, and the folder given is never made.
    for (const char type : {char(0), char(2)}) {
        const auto store = MakeStore("other/", type);
        EXPECT_EQ(store->GetStoreType(), type);
        EXPECT_EQ(store->ReadString(kSection, kKey, QStringLiteral("caller")), QStringLiteral("caller"));
        EXPECT_EQ(store->ReadInteger(kSection, kKey, 7), 7);
        EXPECT_TRUE(store->ReadBool(kSection, kKey, true));
        EXPECT_DOUBLE_EQ(store->ReadFloat(kSection, kKey, 1.5), 1.5);
        EXPECT_FALSE(store->WriteString(kSection, kKey, QStringLiteral("x")));
        EXPECT_FALSE(store->WriteBool(kSection, kKey, true));
        EXPECT_FALSE(store->WriteInteger(kSection, kKey, 1));
        EXPECT_FALSE(store->WriteFloat(kSection, kKey, 1.0));
        EXPECT_EQ(store->GetSectionKeys(kSection), nullptr);
        EXPECT_TRUE(store->GetIniFileName().isEmpty());
        EXPECT_EQ(store->GetConfigFolder(), GetUserAppDataSubDir(QStringLiteral("Config")));
    }
    EXPECT_FALSE(QFileInfo::exists(temp.File("other")));
}

TEST_F(ConfigTest, UnwritableStoreGivesDefaultsAndFalse)
{
    temp.Write("blocker", "a file where a folder is expected");
    ScopedFakeMessageBoxes boxes;
    // The blocker file stops the store folder from being made, so every write fails.
    const auto store = MakeStore("blocker/store/");
    EXPECT_EQ(store->ReadInteger(kSection, kKey, 3), 3);
    EXPECT_FALSE(store->WriteString(kSection, kKey, QStringLiteral("x")));
    EXPECT_FALSE(store->WriteBool(kSection, kKey, true));
    EXPECT_FALSE(store->WriteInteger(kSection, kKey, 1));
    // The failed string, bool and integer writes raised no message box.
    EXPECT_TRUE(boxes->boxes.isEmpty());
    // Only the float write tells the user.
    EXPECT_FALSE(store->WriteFloat(kSection, kKey, 1.0));
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("Sorvell.ini")));
}

TEST_F(ConfigTest, FloatWriteFailureIsShownAsAnErrorUnderTheApplicationTitle)
{
    temp.Write("blocker", "a file where a folder is expected");
    // The box caption comes from the application title, which is cleared again after the write so
    // other tests start without it.
    SetApplicationTitle(QStringLiteral("Sorvik"));
    ScopedFakeMessageBoxes boxes;
    const auto store = MakeStore("blocker/store/");
    EXPECT_FALSE(store->WriteFloat(kSection, kKey, 1.0));
    SetApplicationTitle(QString());
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Sorvik"));
    EXPECT_EQ(boxes->boxes[0].flags, unsigned(MessageBoxFlags::Ok | MessageBoxFlags::IconError));
}

TEST_F(ConfigTest, ValueWithALineBreakIsRefusedAndTheStoreStaysUsable)
{
    const auto store = MakeStore();
    // A value holding line breaks could add a section line; the write is refused and no Other
    // section appears.
    EXPECT_FALSE(store->WriteString(kSection, kKey, QStringLiteral("one\n[Other]\ntwo")));
    EXPECT_TRUE(store->WriteString(kSection, kKey, QStringLiteral("fine")));
    EXPECT_EQ(store->ReadString(kSection, kKey, QString()), QStringLiteral("fine"));
    EXPECT_FALSE(TIniFile(store->GetIniFileName()).SectionExists(QStringLiteral("Other")));
}

} // namespace
