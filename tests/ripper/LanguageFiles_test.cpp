// The language files shipped in the program folder: Italian has every text English has, its
// window texts are the windows' own built-in ones, and it is what the window shows when the
// program starts with it.

#include "RipperTest.h"

#include "Support/gui/AboutBox.h"
#include "Support/gui/AnteprimaStampa.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/ComponentTexts.h"
#include "Support/gui/Impostazioni.h"
#include "Support/gui/LogViewer.h"
#include "ripper/ConfermaLista.h"
#include "ripper/ListaFiles.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "support/LanguageCheck.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/StdCtrls.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The text lines of a language file, in file order: message lines and window lines alike.
QStringList TextLines(const char* fileName)
{
    TStringList file;
    file.LoadFromFile(QStringLiteral(KESTRUN_RESOURCES "/Langs/") + QLatin1String(fileName));
    QStringList lines;
    for (const QString& line : file.ToStringList()) {
        if (line.contains(u'='))
            lines << line;
    }
    return lines;
}

QStringList Ids(const QStringList& textLines)
{
    QStringList ids;
    for (const QString& line : textLines)
        ids << line.section(u'=', 0, 0);
    return ids;
}

class LanguageFilesTest : public RipperTest {};

TEST_F(LanguageFilesTest, ItalianHasEveryTextOfEnglishInTheSameOrder)
{
    const QStringList english = TextLines("English.lng");
    const QStringList italian = TextLines("Italiano.lng");
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(Ids(italian), Ids(english));
    for (const QString& line : italian)
        EXPECT_FALSE(line.section(u'=', 1).isEmpty()) << line.toStdString();
}

// Built, never shown: every window still has its designed texts.
TEST_F(LanguageFilesTest, ItalianWindowTextsAreTheBuiltInOnes)
{
    std::vector<std::unique_ptr<QObject>> windows;
    windows.push_back(std::make_unique<TFormVantrel>());
    ASSERT_TRUE(CreateFormLogViewer());
    windows.emplace_back(FormLogViewer.data());
    ASSERT_TRUE(CreateFormListaFiles());
    windows.emplace_back(FormListaFiles.data());
    windows.emplace_back(TFormAboutBox::Create());
    windows.push_back(std::make_unique<TFormImpostazioni>());
    windows.push_back(std::make_unique<TFormConfermaLista>(nullptr));
    windows.push_back(std::make_unique<TFormAnteprimaStampa>());
    TStringList builtIn;
    const auto hasComponent = [&windows](const QString& formName, const QString& componentName) {
        return std::any_of(windows.cbegin(), windows.cend(), [&](const auto& window) {
            const auto* form = dynamic_cast<const TComponent*>(window.get());
            return form->Name() == formName && (componentName == formName || form->FindComponent(componentName));
        });
    };
    for (const auto& window : windows)
        GetComponentTexts(dynamic_cast<TComponent*>(window.get()), builtIn);

    for (const QString& line : TextLines("Italiano.lng")) {
        if (line.startsWith(u'*'))
            continue;
        const QString key = line.section(u'=', 0, 0);
        EXPECT_TRUE(hasComponent(key.section(u'.', 0, 0), key.section(u'.', 1, 1))) << "no window has " << key.toStdString();
        // A label's text is dumped with a "§" after each of its lines; the last one may go.
        QString expected = builtIn.Values(key);
        if (expected.endsWith(SectionSign) && !line.endsWith(SectionSign))
            expected.chop(1);
        // Hints the windows are built without are the file's own.
        if (!expected.isEmpty()) {
            EXPECT_EQ(line.section(u'=', 1).toStdString(), expected.toStdString()) << key.toStdString();
        }
    }
}

TEST_F(LanguageFilesTest, StartedInItalianTheWindowIsItalianWithoutABox)
{
    SetCommandLineArguments({QStringLiteral("Italiano")});
    const auto window = ShowWindow();
    EXPECT_EQ(window->BtnScanCD->Caption(), QStringLiteral("Analizza CD"));
    EXPECT_EQ(window->LblDirectory->Caption(), QStringLiteral("Destinazione"));
    EXPECT_EQ(window->LblProgress->Caption(), QStringLiteral("Nessuna elaborazione"));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// Texts the windows show in either language: names, signs, placeholders of values, texts
// the windows keep in Italian.
const QSet<QString> kSameInBoth{
    QStringLiteral("OK"),
    QStringLiteral("Sorvell"),
    MakerWebAddress,
    MakerMailAddress,
    QStringLiteral("Mp3 (CD->Wav->Mp3)"),
    QStringLiteral("Ogg (CD->Wav->Ogg)"),
    QStringLiteral("Wav (CD->Wav)"),
    QStringLiteral("Bit Rate"),
    QStringLiteral("Copyright"),
    QStringLiteral("Album"),
    QStringLiteral("CDDB"),
    QStringLiteral("[TrackNumber]. [TrackTitle]"),
    QStringLiteral("[TrackNumber]. [CdArtist] - [TrackTitle]"),
    QStringLiteral("[CdArtist] - [CdTitle]"),
    QStringLiteral("[TrackNumber]"),
    QStringLiteral("[TrackTitle]"),
    QStringLiteral("[CdArtist]"),
    QStringLiteral("[CdTitle]"),
    QStringLiteral("[CdGenre]"),
    QStringLiteral("[CdYear]"),
    QStringLiteral("Server"),
    QStringLiteral("English"),
    QStringLiteral("Italiano"),
    // The default settings' values.
    QStringLiteral("gnudb.gnudb.org"),
    QStringLiteral("/~cddb/cddb.cgi"),
    QStringLiteral("anonymous@localhost"),
};

class RipperLanguageTest : public RipperTest, public ::testing::WithParamInterface<LanguagePair> {
protected:
    // The about box shows the date of the running program.
    LanguageUnderTest Language() const
    {
        return {QStringLiteral(KESTRUN_RESOURCES "/Langs/"), GetParam(),
                kSameInBoth + QSet<QString>{GetFileDateTimeText(QCoreApplication::applicationFilePath())}};
    }
};

// The exception report keeps its Italian texts in every language, so it is left out.
TEST_P(RipperLanguageTest, EveryWindowShowsTheLanguageOnly)
{
    SetCommandLineArguments({QString::fromLatin1(GetParam().name)});
    const auto main = ShowWindow();
    ASSERT_TRUE(CreateFormLogViewer());
    const std::unique_ptr<TFormLogViewer> log(FormLogViewer.data());
    ASSERT_TRUE(CreateFormListaFiles());
    const std::unique_ptr<TFormListaFiles> files(FormListaFiles.data());
    const std::unique_ptr<TFormAboutBox> about(TFormAboutBox::Create());
    TFormImpostazioni settings;
    settings.Store = GetUserConfig();
    TFormConfermaLista matches(nullptr);
    TFormAnteprimaStampa preview;
    preview.Language = CurrentLanguage();
    const QList<QWidget*> windows{main.get(), log.get(), files.get(), about.get(), &settings, &matches, &preview};
    for (QWidget* window : windows) {
        window->show();
        QCoreApplication::processEvents();
    }
    const LanguageUnderTest language = Language();
    language.ExpectWindows(windows);
    // Every page of the settings, with its captions and hints.
    ASSERT_GT(settings.AlberoImpostazioni->Count(), 1);
    for (int i = 0; i < settings.AlberoImpostazioni->Count(); ++i) {
        settings.AlberoImpostazioni->SelectNode(i);
        SCOPED_TRACE(settings.AlberoImpostazioni->NodeText(i).toStdString());
        language.ExpectWindows({&settings});
    }
}

TEST_P(RipperLanguageTest, EveryMessageIsInTheLanguageFileInTheLanguage)
{
    Language().ExpectMessages({QStringLiteral(KESTRUN_SOURCES "/ripper"), QStringLiteral(KESTRUN_SOURCES "/cdengine"),
                               QStringLiteral(KESTRUN_SOURCES "/cddb"), QStringLiteral(KESTRUN_SOURCES "/Support")});
}

INSTANTIATE_TEST_SUITE_P(Languages, RipperLanguageTest,
                         ::testing::Values(LanguagePair{"English", "Italiano"}, LanguagePair{"Italiano", "English"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
