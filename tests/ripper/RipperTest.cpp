#include "RipperTest.h"

#include "Support/core/Configurazione.h"

#include "cdengine/CDEvents.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

void CopyFolder(const QString& source, const QString& target)
{
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + QDir(source).relativeFilePath(file).prepend(u'/');
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(file, copy);
    }
}

QStringList LogTexts(const TFormVantrel& window)
{
    QStringList texts;
    for (const QString& line : window.Log()->ToStringList())
        texts << line.mid(line.indexOf(QStringLiteral(" - ")) + 3);
    return texts;
}

void SetDisc(TFormVantrel& window, FakeDriveState& state, bool present)
{
    {
        const std::lock_guard guard(state.lock);
        state.hasDisc = present;
    }
    // A poll passes over a drive busy with the player's read, as the 2-second poll does;
    // polling again is harmless, since only a change is reported.
    for (int poll = 0; poll < 5; ++poll) {
        window.CdEvents->PollDrives();
        QTest::qWait(5);
    }
}

RipperTest::RipperTest()
{
    CopyFolder(QStringLiteral(KESTRUN_RESOURCES), temp.File("Kestrun"));
    // The user folder lies in the program folder, so nothing is shared between tests.
    QDir().mkpath(temp.File("Kestrun/Config/Grelvant"));
    TIniFile(temp.File("Kestrun/Config/Grelvant/Sorvell.ini")).WriteString(QStringLiteral("Avvio"), QStringLiteral("UserDir"), QStringLiteral("<AppDir>"));
    SetCommandLineArguments({});
    SetApplicationTitle(QStringLiteral("Sorvik"));
    FreeMessages();
}

void RipperTest::SetDiscEvents(bool scan, bool lookUp)
{
    InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("LetturaTracceInserimento"), scan);
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("LetturaTitoliInserimento"), lookUp);
    m_discEventsSet = true;
}

RipperTest::~RipperTest()
{
    FreeMessages();
    SetCurrentLanguage(QString());
}

std::unique_ptr<TFormVantrel> RipperTest::ShowWindow()
{
    // The shown window would scan and look up a disc at once; the tests of that say so.
    if (!m_discEventsSet)
        SetDiscEvents(false, false);
    auto window = std::make_unique<TFormVantrel>();
    window->show();
    return window;
}

QString RipperTest::WritePreset(const QString& name, const QList<std::pair<QString, QString>>& values) const
{
    const QString path = PresetPath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    TIniFile ini(path);
    for (const auto& [key, value] : values)
        ini.WriteString(path, key, value);
    return path;
}
