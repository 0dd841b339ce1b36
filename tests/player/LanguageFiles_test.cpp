// One language at a time: the player shown in English or in Italian shows no text of the
// other language, in any window, box or message, and both files hold the same texts.

#include "PlayerTest.h"

#include "player/CommandPanel.h"
#include "player/Colori.h"
#include "player/NomeCombinazione.h"
#include "player/NomeEstensione.h"
#include "player/Opzioni.h"
#include "player/Playlist.h"
#include "player/PollwickAbout.h"
#include "player/Recording.h"
#include "player/Video.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "support/LanguageCheck.h"
#include "vcl/widgets/RxCtrls.h"

#include <QCoreApplication>
#include <QFile>
#include <sys/stat.h>

namespace {

// English gives POLLWICK_RESOURCES/Langs/English.lng.
QString LanguageFile(const QString& language)
{
    return QStringLiteral(POLLWICK_RESOURCES "/Langs/") + language + QStringLiteral(".lng");
}

// Texts the windows show in either language: names, signs, placeholders of values.
const QSet<QString> kSameInBoth{
    QStringLiteral("Pollwick"),       QStringLiteral("Pollwick Audio Player"),
    QStringLiteral("No Playback"),    QStringLiteral("no file"),               QStringLiteral("( no file )"),
    QStringLiteral("kBit/s"),         QStringLiteral("kHz"),                   QStringLiteral("<<Attuale>>"),
    QStringLiteral("Pollwick - Playlist"), QStringLiteral("Video"),            QStringLiteral("Command Panel"),
    QStringLiteral("Recorder"),       QStringLiteral("CD"),                    QStringLiteral("Bits"),
    QStringLiteral("English"),        QStringLiteral("Italiano"),              QStringLiteral("Default"),
    QStringLiteral("Play="),          QStringLiteral("Pause="),                QStringLiteral("Stop="),
    QStringLiteral("Next="),          QStringLiteral("Previous="),             QStringLiteral("OK"),
    QStringLiteral("Album"),          QStringLiteral("Playlist"),              QStringLiteral("Play"),
    QStringLiteral("Prev"),           QStringLiteral("Next"),                  QStringLiteral("Pause"),
    QStringLiteral("Stop"),           QStringLiteral("Exit"),                  QStringLiteral("Volume"),
    QStringLiteral("Stereo"),         QStringLiteral("Mono"),                  QStringLiteral("Player"),
    PollwickMailAddress,              PollwickWebAddress,
};

class PlayerLanguageTest : public PlayerTest, public ::testing::WithParamInterface<LanguagePair> {
protected:
    // Combines the language folder, this run's pair of languages and the texts allowed in both for
    // the LanguageCheck helpers.
    LanguageUnderTest Language() const { return {QStringLiteral(POLLWICK_RESOURCES "/Langs/"), GetParam(), kSameInBoth}; }
};

TEST_P(PlayerLanguageTest, EveryWindowShowsTheLanguageOnly)
{
    // Windows closed by earlier tests go first: their names are the ones the file knows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto main = ShowWindow();
    // The language is stored and loaded into the main window before any other window is created.
    GetUserConfig()->WriteString(QStringLiteral("General"), QStringLiteral("Language"), GetParam().name);
    main->LoadSettings();
    TFormPlaylist playlist(main.get());
    TFormOpzioni options(*main);
    TFormNomeEstensione extension(options);
    TFormColori colours(*main);
    TFormNomeCombinazione schemeName(colours, main->Colours);
    TFormRecording recorder;
    TFormAboutBox* about = TFormAboutBox::Create(PollwickAboutBox());
    ASSERT_NE(about, nullptr);
    // Create hands back a raw pointer; the unique_ptr deletes it when the test ends.
    const std::unique_ptr<TFormAboutBox> aboutOwner(about);
    const QList<QWidget*> windows{main.get(), &playlist, &options, &extension, &colours,
                                  &schemeName, &recorder, main->FormVideo, main->FormCommandPanel, about};
    // Each window is shown and its events processed, so texts set while showing are in place
    // before the check.
    for (QWidget* window : windows) {
        window->show();
        QCoreApplication::processEvents();
    }
    Language().ExpectWindows(windows);
}

TEST_P(PlayerLanguageTest, EveryMessageIsInTheLanguageFileInTheLanguage)
{
    // The source folders and files whose message texts must all be in the language file.
    Language().ExpectMessages({QStringLiteral(POLLWICK_SOURCES "/player"), QStringLiteral(POLLWICK_SOURCES "/playback"),
                               QStringLiteral(POLLWICK_SOURCES "/capture"),
                               QStringLiteral(POLLWICK_SOURCES "/Support/gui/Supportform.cpp"),
                               QStringLiteral(POLLWICK_SOURCES "/Support/core/Supportmsg.cpp")});
}

// The box of a wrong scheme comes at start-up, before the window shows: in the language set.
TEST_F(PlayerTest, AWrongSchemeAtStartIsToldInTheLanguageSet)
{
    // A scheme file that does not parse is written before the window starts, so the error comes
    // during start-up.
    temp.Write("Pollwick/User/CurrentColor.clr", "not a scheme\n");
    const auto main = ShowWindow();
    // The bad scheme gives exactly one box.
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The colour scheme is missing or wrong. The previous scheme stays in use."));
}

// The player's own reasons for a file it cannot play are in the language set.
TEST_F(PlayerTest, WhyAFileCannotPlayIsToldInTheLanguageSet)
{
    const QString missing = temp.File("missing.mp3");
    const QString pipe = temp.File("pipe.mp3");
    // A named pipe exists but is not a regular file, which gets a reason of its own; missing.mp3
    // never exists at all.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto main = ShowWindow();
    GetUserConfig()->WriteString(QStringLiteral("General"), QStringLiteral("Language"), QStringLiteral("Italiano"));
    main->LoadSettings();
    const std::pair<QString, QString> cases[] = {
        {missing, QStringLiteral("Impossibile riprodurre: Il file non esiste: ") + missing},
        {pipe, QStringLiteral("Impossibile riprodurre: Non è un file normale: ") + pipe},
    };
    // Each case puts only its path in the playlist, plays index 0, and reads the reason shown in
    // the title panel.
    for (const auto& [path, told] : cases) {
        main->Playback.Playlist.Clear();
        main->Playback.Playlist.Add(path);
        main->Playback.CurrentIndex = 0;
        main->PlayCurrent();
        EXPECT_EQ(main->PannelloTitolo->Caption(), told);
    }
}

// Why a playlist is refused is told in the language set too.
TEST_F(PlayerTest, WhyAPlaylistIsRefusedIsToldInTheLanguageSet)
{
    const QString pipe = temp.File("pipe.pvl");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Eleven bytes including a NUL; the explicit length keeps QByteArray from stopping at the
    // zero, so the file is refused as not text.
    const QString binary = temp.Write("binary.m3u", QByteArray("/a.mp3\r\n\0\r\n", 11));
    const auto main = ShowWindow();
    GetUserConfig()->WriteString(QStringLiteral("General"), QStringLiteral("Language"), QStringLiteral("Italiano"));
    main->LoadSettings();
    const std::pair<QString, QString> cases[] = {
        {pipe, QStringLiteral("Impossibile leggere la playlist ") + pipe + QStringLiteral(": non è un file normale")},
        {binary, QStringLiteral("Impossibile leggere la playlist ") + binary + QStringLiteral(": non è un testo")},
    };
    for (const auto& [path, told] : cases) {
        // Cleared each round, so only the box for this path is counted.
        boxes->boxes.clear();
        EXPECT_FALSE(main->OpenPlaylist(path));
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, told);
    }
}

// Each direction runs once: the player is shown in the first language and checked against the
// second. The runs are named after the language shown.
INSTANTIATE_TEST_SUITE_P(Languages, PlayerLanguageTest,
                         ::testing::Values(LanguagePair{"English", "Italiano"}, LanguagePair{"Italiano", "English"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerLanguageFilesTest, BothFilesHoldTheSameIdsInTheSameOrder)
{
    const QStringList english = LanguageFileIds(LanguageFile(QStringLiteral("English")));
    // The check keeps a missing English file from passing as two equal empty lists.
    ASSERT_FALSE(english.isEmpty());
    // Joined into one string so that a failure prints both lists in full.
    EXPECT_EQ(LanguageFileIds(LanguageFile(QStringLiteral("Italiano"))).join(u'\n').toStdString(),
              english.join(u'\n').toStdString());
}

} // namespace

