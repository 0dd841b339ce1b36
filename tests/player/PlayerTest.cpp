/*
 * Sets up a player program folder for each test and provides helpers to drive it. The constructor
 * copies every file under POLLWICK_RESOURCES into a private Pollwick folder. It also writes an ini
 * file that puts the user folder inside that program folder. ShowWindow builds and shows a main
 * window for given arguments. PlaysOn waits until the back end plays a path and its position has
 * moved on. MakeSongs encodes short tone files with lame.
 */
#include "PlayerTest.h"

#include "support/ExternalTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

PlayerTest::PlayerTest()
{
    const QString source = QStringLiteral(POLLWICK_RESOURCES);
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Keeps the subfolder layout: a resource at Config/x.ini under the source lands at
        // Pollwick/Config/x.ini in the temp folder.
        const QString target = temp.File("Pollwick/" + QDir(source).relativeFilePath(file));
        // The folder is made first because QFile::copy does not create missing folders.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
    QDir().mkpath(temp.File("runtime"));
    // The user folder inside the program folder, so tests running side by side never share it.
    temp.Write("Pollwick/Config/Grelvant/Pollwick.ini", "[Avvio]\r\nUserDir=<AppDir>\r\n");
}

std::unique_ptr<TFormPollwick> PlayerTest::ShowWindow(const QStringList& arguments)
{
    auto window = std::make_unique<TFormPollwick>(arguments);
    window->show();
    return window;
}

bool PlayerTest::PlaysOn(TFormPollwick& window, const QString& path)
{
    const auto playing = [&] {
        return window.GetPlayer()->GetFileName() == path && window.GetPlayer()->GetMode() == PlayerMode::Playing;
    };
    // A matching name and mode alone are not enough. The position read once they hold must then
    // grow by at least 300, for example from 120 to 420, before the path counts as playing on.
    if (!QTest::qWaitFor(playing, 10000))
        return false;
    const int from = window.GetPlayer()->GetPosition();
    return QTest::qWaitFor([&] { return playing() && window.GetPlayer()->GetPosition() >= from + 300; }, 10000);
}

QStringList PlayerTest::MakeSongs(int count, double seconds)
{
    QDir().mkpath(temp.File("songs"));
    QStringList songs;
    for (int i = 0; i < count; ++i) {
        const QString wav = temp.File(QStringLiteral("songs/%1.wav").arg(i));
        const QString mp3 = temp.File(QStringLiteral("songs/%1.mp3").arg(i));
        MakeRightToneWav(wav, seconds, 44100);
        const ToolRun run = RunTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3});
        // The tool's output is attached so that a failed encode shows lame's own message.
        EXPECT_TRUE(QFile::exists(mp3)) << run.output.toStdString();
        songs.append(mp3);
    }
    return songs;
}
