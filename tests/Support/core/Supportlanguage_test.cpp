/*
 * Tests of the message table and its helpers. A .lng file is written into the fixture's Langs
 * folder and loaded with LoadMessages; Translate or TranslateFormat then answer an id from that
 * table, or fall back to the default passed in. Lines starting with '*' are messages, while
 * Form.Component.Property=value lines are not messages and are read through the Lookup helpers.
 * The fixture records each message box in boxes instead of showing it, so tests can check text,
 * caption and flags. Further tests pin how language files are found, listed and refused, and that
 * reloading while other threads translate never exposes a partial table.
 */
#include "LanguageTestFixture.h"

#include "Support/core/Supportmsg.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/StringList.h"

#include <QDir>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The default passed to Translate; a case that expects it shows the id was not found.
const QString kAbortDefault = QStringLiteral("Operazione interrotta dall'utente");
// Text of the box shown when neither the asked-for file nor the English one exists.
const QString kNotFound = QStringLiteral("Language file not found.\nUsing default language.");

struct MessageCase {
    const char* name;
    const char* file;
    const char* id;
    const char* expected; // null: the default
};

class TranslateRule : public LanguageTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TranslateRule, FollowsTheNameAndValueRule)
{
    // The case's file is written as raw bytes, so the Windows1252File case keeps its single
    // non-UTF-8 byte.
    LoadMessages(WriteLanguage(QStringLiteral("Test.lng"), QByteArray(GetParam().file)));
    const char* expected = GetParam().expected;
    EXPECT_EQ(Translate(QString::fromUtf8(GetParam().id), kAbortDefault),
              expected ? QString::fromUtf8(expected) : kAbortDefault);
}

// The cases pin the parsing rules. A message line has '*' in its first column. Its name runs to
// the first '=' and is matched without regard to case, and the value is the rest of the line with
// blanks and further '=' kept. The first line for a name wins even when its value is empty, and an
// empty value counts as missing. CR, LF and CR LF each end a line, and the last line needs no
// break. In Windows1252File, the byte in the file and the expected UTF-8 bytes denote one
// character.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateRule,
    ::testing::Values(
        MessageCase{"IdInAnyCase", "*msg_user_abort=Aborted\r\n", "MSG_USER_ABORT", "Aborted"},
        MessageCase{"BlankBeforeStarIsNoMessage", " *MSG_USER_ABORT=Aborted\r\n", "MSG_USER_ABORT", nullptr},
        MessageCase{"EmptyValueIsMissing", "*MSG_USER_ABORT=\r\n*MSG_USER_ABORT=Later\r\n", "MSG_USER_ABORT", nullptr},
        MessageCase{"FirstOfDuplicatesWins", "*MSG_USER_ABORT=First\n*MSG_USER_ABORT=Second\n", "MSG_USER_ABORT",
                    "First"},
        MessageCase{"ValueKeepsFurtherEquals", "*MSG_X=a=b = c\n", "MSG_X", "a=b = c"},
        MessageCase{"BlankAfterEqualsBelongsToValue", "*MSG_X= spaced \n", "MSG_X", " spaced "},
        MessageCase{"BlankBeforeEqualsBelongsToName", "*MSG_X =text\n", "MSG_X", nullptr},
        MessageCase{"ComponentLinesAreNoMessages", "MSG_X=text\nForm.Btn.Caption=OK\n", "MSG_X", nullptr},
        MessageCase{"LoneCrAndLfEndLines", "*A=1\r*MSG_X=two\n*B=3", "MSG_X", "two"},
        MessageCase{"Windows1252File", "*MSG_X=Citt\xe0\r\n", "MSG_X", "Citt\xc3\xa0"},
        MessageCase{"DottedIds", "*Messages.RestoreDefault=Restore?\n", "messages.restoredefault", "Restore?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, WithoutATableTranslateGivesTheDefault)
{
    // With no table loaded, the default comes back as it is.
    EXPECT_EQ(Translate(QStringLiteral("MSG_USER_ABORT"), kAbortDefault), kAbortDefault);
}

struct FormatCase {
    const char* name;
    QStringList args;
    const char* expected;
};

class TranslateFormatCases : public LanguageTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TranslateFormatCases, FillsPlaceholdersInIndexOrder)
{
    // No file is loaded here, so the placeholders are filled in this default text itself.
    const QString format = QStringLiteral("La traccia {0} è stata correttamente estratta ({1})");
    EXPECT_EQ(TranslateFormat(QStringLiteral("MSG_TRACK_RIPENC_DONE"), format, GetParam().args),
              QString::fromUtf8(GetParam().expected));
}

// Placeholders are filled one index after another across the whole text. In
// ArgumentHoldingALaterPlaceholder, {0} first becomes {1}, and the pass for {1} then turns both it
// and the original {1} into x. A placeholder with no argument is left as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateFormatCases,
    ::testing::Values(
        FormatCase{"Both", {QStringLiteral("3"), QStringLiteral("10")}, "La traccia 3 è stata correttamente estratta (10)"},
        FormatCase{"MissingArgumentStays", {QStringLiteral("3")}, "La traccia 3 è stata correttamente estratta ({1})"},
        FormatCase{"ArgumentHoldingALaterPlaceholder",
                   {QStringLiteral("{1}"), QStringLiteral("x")},
                   "La traccia x è stata correttamente estratta (x)"},
        FormatCase{"NoArguments", {}, "La traccia {0} è stata correttamente estratta ({1})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, TranslateFormatUsesTheTranslatedText)
{
    // The id is asked in lower case and {0} appears twice; both are filled, which shows that the
    // translated text, not the Italian default, is what gets formatted.
    LoadMessages(WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("*MSG_DONE=Track {0} done, {0} of {1}\n")));
    EXPECT_EQ(TranslateFormat(QStringLiteral("msg_done"), QStringLiteral("Traccia {0}"), {QStringLiteral("2"), QStringLiteral("9")}),
              QStringLiteral("Track 2 done, 2 of 9"));
}

TEST_F(LanguageTest, AMissingFileFallsBackToEnglish)
{
    WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("*MSG_USER_ABORT=Aborted by the user\n"));
    // No Klingon file exists, so the load falls back to English.lng; the empty box list shows that
    // this fallback tells the user nothing.
    LoadMessages(LanguageFilePath(QStringLiteral("Klingon")));
    EXPECT_EQ(Translate(QStringLiteral("MSG_USER_ABORT"), kAbortDefault), QStringLiteral("Aborted by the user"));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(LanguageTest, WithoutAnyFileTheTableIsEmptiedAndTheUserTold)
{
    LoadMessages(WriteLanguage(QStringLiteral("Italiano.lng"), QStringLiteral("*MSG_USER_ABORT=Interrotto\n")));
    // Neither Klingon nor English exists here, so the Italian table loaded just before must be
    // dropped, not kept.
    LoadMessages(LanguageFilePath(QStringLiteral("Klingon")));
    EXPECT_EQ(Translate(QStringLiteral("MSG_USER_ABORT"), kAbortDefault), kAbortDefault);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, kNotFound);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error!"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::Ok | MessageBoxFlags::IconError);
    // Every load that finds no file tells the user again.
    LoadMessages(LanguageFilePath(QStringLiteral("Klingon")));
    EXPECT_EQ(boxes->boxes.size(), 2);
}

TEST_F(LanguageTest, AFileThatCannotBeReadRaisesAndEmptiesTheTable)
{
    LoadMessages(WriteLanguage(QStringLiteral("Italiano.lng"), QStringLiteral("*MSG_USER_ABORT=Interrotto\n")));
    const QString unreadable = WriteLanguage(QStringLiteral("Broken.lng"), QString());
    QFile::remove(unreadable);
    // /proc/self/mem fails when read from its start, so the link gives a path that exists but
    // cannot be read. The load must throw and also drop the Italian table loaded before.
    QFile::link(QStringLiteral("/proc/self/mem"), unreadable);
    EXPECT_THROW(LoadMessages(unreadable), Exception);
    EXPECT_EQ(Translate(QStringLiteral("MSG_USER_ABORT"), kAbortDefault), kAbortDefault);
}

TEST_F(LanguageTest, FreeMessagesBringsBackTheDefaults)
{
    LoadMessages(WriteLanguage(QStringLiteral("Italiano.lng"), QStringLiteral("*MSG_USER_ABORT=Interrotto\n")));
    FreeMessages();
    EXPECT_EQ(Translate(QStringLiteral("MSG_USER_ABORT"), kAbortDefault), kAbortDefault);
}

TEST_F(LanguageTest, LanguageFilesAreFoundWithoutRegardToCase)
{
    const QString path = WriteLanguage(QStringLiteral("English.lng"), QString());
    // Both spellings find the one file written in mixed case.
    EXPECT_EQ(LanguageFilePath(QStringLiteral("english")), path);
    EXPECT_EQ(LanguageFilePath(QStringLiteral("ENGLISH")), path);
    const QString upper = WriteLanguage(QStringLiteral("DEUTSCH.LNG"), QString());
    // The extension is matched without regard to case too.
    EXPECT_EQ(LanguageFilePath(QStringLiteral("Deutsch")), upper);
}

TEST_F(LanguageTest, AnEmptyNameLooksForDotLng)
{
    const QString path = WriteLanguage(QStringLiteral(".lng"), QString());
    // An empty name is not refused; it becomes the file name .lng.
    EXPECT_EQ(LanguageFilePath(QString()), path);
}

TEST_F(LanguageTest, NamesThatLeaveTheLangsFolderAreRefusedLikeMissingFiles)
{
    WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("*MSG_X=english\n"));
    temp.Write(QStringLiteral("Kestrun/Secret.lng"), "*MSG_X=outside\n");
    // A forward slash, a backslash or a parent-folder step would leave the Langs folder, and each
    // name is refused even though Secret.lng exists one level up. LoadMessages of the empty path
    // then falls back to English, as for a missing file, so the outside value is never read.
    for (const char* name : {"../Secret", "sub/English", "..\\Secret", ".."}) {
        EXPECT_EQ(LanguageFilePath(QString::fromUtf8(name)), QString()) << name;
        LoadMessages(LanguageFilePath(QString::fromUtf8(name)));
        EXPECT_EQ(Translate(QStringLiteral("MSG_X"), QString()), QStringLiteral("english")) << name;
    }
}

TEST_F(LanguageTest, GetLanguagesListsTheLanguageFiles)
{
    WriteLanguage(QStringLiteral("Italiano.lng"), QString());
    WriteLanguage(QStringLiteral("English.lng"), QString());
    WriteLanguage(QStringLiteral("readme.txt"), QString());
    // Only .lng files count, each listed by base name and in name order, not in the order they
    // were written.
    EXPECT_EQ(GetLanguages()->ToStringList(), (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
}

TEST_F(LanguageTest, ListLanguageFilesCreatesAMissingFolder)
{
    const QString folder = temp.File("Other/Langs/");
    // A folder that does not exist gives an empty list and is created.
    EXPECT_EQ(ListLanguageFiles(folder)->Count(), 0);
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(LanguageTest, ShowTranslatedErrorTranslatesTextAndCaption)
{
    LoadMessages(WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("*MSG_NO_PLAYER=No player\n*TTL_ERROR=Error\n")));
    // TTL_MISSING is not in the table, so the caption falls back to its default while the text is
    // translated; the file's TTL_ERROR goes unused.
    EXPECT_EQ(ShowTranslatedError(QStringLiteral("MSG_NO_PLAYER"), QStringLiteral("Nessun player"),
                                  QStringLiteral("TTL_MISSING"), QStringLiteral("Errore")),
              MessageBoxResult::Ok);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("No player"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Errore"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}

TEST_F(LanguageTest, ComponentLinesAreLookedUpByFormComponentAndProperty)
{
    TStringList lines;
    // The hint line is in lower case to show the lookup ignores case, and BtnNo has an empty
    // caption.
    lines.SetText(QStringLiteral("FormMain.BtnOk.Caption=OK\nformmain.btnok.hint=Confirm\nFormMain.BtnNo.Caption=\n"));
    EXPECT_EQ(LookupCaption(lines, QStringLiteral("FormMain"), QStringLiteral("BtnOk"), QStringLiteral("x")),
              QStringLiteral("OK"));
    EXPECT_EQ(LookupHint(lines, QStringLiteral("FormMain"), QStringLiteral("BtnOk"), QStringLiteral("x")),
              QStringLiteral("Confirm"));
    // An empty value counts as missing, so the default comes back.
    EXPECT_EQ(LookupCaption(lines, QStringLiteral("FormMain"), QStringLiteral("BtnNo"), QStringLiteral("No")),
              QStringLiteral("No"));
    // No Lines property exists for BtnOk, so the default is returned.
    EXPECT_EQ(LookupText(lines, QStringLiteral("FormMain"), QStringLiteral("BtnOk"), QStringLiteral("Lines"),
                         QStringLiteral("none")),
              QStringLiteral("none"));
}

// Readers on other threads see the old or the new table while the GUI thread reloads it.
TEST_F(LanguageTest, ConcurrentTranslationsSeeOnlyWholeTables)
{
    // Three hundred ids in each language, each value ending in its id's number, so a reader can
    // check it got the line for the id it asked for.
    QString english, italian;
    for (int i = 0; i < 300; ++i) {
        english += QStringLiteral("*MSG_%1=english %1\r\n").arg(i);
        italian += QStringLiteral("*MSG_%1=italiano %1\r\n").arg(i);
    }
    const QString paths[] = {WriteLanguage(QStringLiteral("English.lng"), english),
                             WriteLanguage(QStringLiteral("Italiano.lng"), italian)};
    LoadMessages(paths[0]);

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it. Everything else is taken by reference, which
        // holds because the threads are joined before the test returns.
        readers.emplace_back([&, t] {
            // Stepping by 7 modulo 300 from a start set per thread visits every id, since 7 and
            // 300 share no factor; thread 1, for example, asks 1, 8, 15 and so on.
            for (int i = t; !stop; i = (i + 7) % 300) {
                // A whole table answers every id from one language.
                const QString first = Translate(QStringLiteral("MSG_%1").arg(i), QString());
                const QString last = Translate(QStringLiteral("MSG_299"), QString());
                // An empty answer is the empty default, meaning the id was not in the table the
                // reader saw. MSG_299 is the file's last line, so its presence checks the table
                // was whole.
                if (!first.endsWith(QString::number(i)) || first.isEmpty() || last.isEmpty())
                    ++mixed;
                ++reads;
            }
        });
    }
    // Two hundred reloads alternate between the two files while the readers run.
    for (int reload = 0; reload < 200; ++reload)
        LoadMessages(paths[reload % 2]);
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mixed, 0);
    // Makes sure the readers ran at least once, so a zero count of mixed reads means something.
    EXPECT_GT(reads, 0);
}

TEST(MessageBoxes, CaptionsFlagsAndAnswers)
{
    ScopedFakeMessageBoxes boxes;
    SetApplicationTitle(QStringLiteral("Sorvik"));
    // Answers are handed out in order, one per box shown, and each call returns the one its box
    // got.
    boxes->answers = {MessageBoxResult::Ok, MessageBoxResult::No, MessageBoxResult::Yes, MessageBoxResult::Ok,
                      MessageBoxResult::Cancel};
    EXPECT_EQ(ShowErrorMessage(QStringLiteral("Disco non trovato")), MessageBoxResult::Ok);
    EXPECT_EQ(AskConfirmation(QStringLiteral("Sovrascrivere?"), QStringLiteral("Conferma")), MessageBoxResult::No);
    EXPECT_EQ(AskYesNo(QStringLiteral("Continuare?"), QStringLiteral("Domanda")), MessageBoxResult::Yes);
    EXPECT_EQ(ShowErrorBox(QStringLiteral("Errore grave"), QStringLiteral("Error!")), MessageBoxResult::Ok);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("t"), QStringLiteral("c"), MessageBoxFlags::OkCancel),
              MessageBoxResult::Cancel);
    // ShowErrorMessage joins the title to Errore, and AskConfirmation joins it to the caption
    // given. AskYesNo, ShowErrorBox and ShowMessageBox use their caption as it is.
    const struct {
        const char* caption;
        unsigned flags;
    } expected[] = {{"Sorvik - Errore", 16}, {"Sorvik - Conferma", 36}, {"Domanda", 36}, {"Error!", 16}, {"c", 1}};
    ASSERT_EQ(boxes->boxes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes->boxes[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(boxes->boxes[i].flags, expected[i].flags) << i;
    }
    // Clears the title so later tests see no prefix.
    SetApplicationTitle(QString());
}

} // namespace
