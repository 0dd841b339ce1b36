/*
 * Checks TShellCommandInterface's file associations with the XDG data and config folders moved
 * into a temporary folder. It looks at the launchers written, the icon copied into the hicolor
 * theme, the edits to mimeapps.list, the own MIME type made for an unknown extension, the quoting
 * of the program path, and the errors. Results are read back from the files and through
 * desktop-file-validate, xdg-mime and gio, run by Tool. Associate unregisters first and registers
 * only a non-empty list.
 */
#include "platform/desktop/KeyFile.h"
#include "platform/desktop/ShellCommandInterface.h"
#include "vcl/core/Exception.h"

#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Texts shown as text when a check fails.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Another program's choices, a comment and a type we never touch.
const QByteArray kOtherPrograms = "[Default Applications]\n"
                                  "audio/mpeg=other-player.desktop;\n"
                                  "# chosen by hand\n"
                                  "text/plain=editor.desktop;\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "image/png=viewer.desktop;\n";

class ShellAssociations : public ::testing::Test {
protected:
    TempFolder temp;
    TShellCommandInterface shell;
    QString mimeFolderUpdated;

    void SetUp() override
    {
        // Both variables point the code and the desktop tools at the temporary folder, so the
        // checks see only files there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.File("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.File("config")));
        UseProgram(temp.File("Pollwick/Pollwick"));
        shell.IconPath = temp.Write("Pollwick/pics/Pollwick.png", "\x89PNG\r\n\x1a\n the icon");
        // The desktop's tools skip launchers whose program is missing.
        temp.Write("data/applications/other-player.desktop",
                   "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=audio/mpeg;\n");
    }

    // Where registration copies the icon: the 48x48 apps folder of the hicolor theme under the
    // data folder.
    QString ThemeIcon() const { return temp.File("data/icons/hicolor/48x48/apps/Pollwick.png"); }

    void UseProgram(const QString& path)
    {
        // Write takes a path relative to temp, so the folder and its slash are cut off:
        // temp/Pollwick/Pollwick becomes Pollwick/Pollwick. path must lie inside temp.
        shell.ProgramPath = temp.Write(path.mid(temp.Path().size() + 1), "#!/bin/sh\n");
        // Owner read, write and execute, so the script counts as a runnable program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void Associate(const QStringList& extensions)
    {
        // Unregistering first makes each call start from nothing; an empty list stops there, so
        // Associate({}) only removes.
        shell.UnregisterFileAssociations();
        shell.FileAssociations.Clear();
        for (const QString& extension : extensions)
            shell.FileAssociations.Add(QStringLiteral("Name=Pollwick.audio.%1,Exts=%1").arg(extension));
        if (!extensions.isEmpty())
            shell.RegisterFileAssociations(true);
    }

    QString Launcher(const QString& id) const { return temp.File("data/applications/" + id); }
    QString MimeApps() const { return temp.File("config/mimeapps.list"); }

    static QString Tool(const QString& program, const QStringList& arguments)
    {
        // On a nonzero exit, fails the test without stopping it and shows the tool's errors;
        // returns the trimmed output.
        const ToolRun run = RunTool(program, arguments);
        EXPECT_EQ(run.exitCode, 0) << program.toStdString() << ": " << run.errors.toStdString();
        return run.output.trimmed();
    }
};

TEST_F(ShellAssociations, Mp3AndOggBecomeOursForTheDesktopsOwnTools)
{
    temp.Write("config/mimeapps.list", kOtherPrograms);
    Associate({"mp3", "ogg"});

    for (const QString& id : {TShellCommandInterface::OpenDesktopId(), TShellCommandInterface::EnqueueDesktopId()})
        Tool(QStringLiteral("desktop-file-validate"), {Launcher(id)});
    const QString open = QString::fromUtf8(ReadFile(Launcher(TShellCommandInterface::OpenDesktopId())));
    EXPECT_TRUE(open.contains("Exec=" + shell.ProgramPath + " %f\n")) << open.toStdString();
    const QString enqueue = QString::fromUtf8(ReadFile(Launcher(TShellCommandInterface::EnqueueDesktopId())));
    EXPECT_TRUE(enqueue.contains("Name=Enqueue in Pollwick\n"));
    EXPECT_TRUE(enqueue.contains("Exec=" + shell.ProgramPath + " --enqueue %f\n"));
    EXPECT_TRUE(enqueue.contains("NoDisplay=true\n"));
    EXPECT_TRUE(enqueue.contains("audio/mpeg;"));
    // The icon is named in the hicolor theme, where the desktop looks names up.
    for (const QString& launcher : {open, enqueue})
        EXPECT_TRUE(launcher.contains("\nIcon=Pollwick\n")) << launcher.toStdString();
    EXPECT_EQ(ReadFile(ThemeIcon()), ReadFile(shell.IconPath));

    // The desktop's tools take ours as the default for audio/mpeg, although other-player.desktop
    // was chosen there first.
    EXPECT_EQ(Tool(QStringLiteral("xdg-mime"), {"query", "default", "audio/mpeg"}), "Pollwick.desktop")
        << ReadFile(MimeApps()).toStdString();
    EXPECT_TRUE(Tool(QStringLiteral("gio"), {"mime", "audio/mpeg"}).contains("Pollwick.desktop"));
    EXPECT_EQ(Tool(QStringLiteral("xdg-mime"), {"query", "default", "audio/ogg"}), "Pollwick.desktop");

    TKeyFile list;
    ASSERT_TRUE(list.Load(MimeApps()));
    // Ours goes in front and the other program's choice stays after it; unrelated keys, comments
    // and groups keep their text.
    EXPECT_EQ(list.List("Default Applications", "audio/mpeg"),
              (QStringList{"Pollwick.desktop", "other-player.desktop"}));
    EXPECT_EQ(list.List("Default Applications", "text/plain"), QStringList{"editor.desktop"});
    EXPECT_EQ(list.List("Added Associations", "audio/mpeg"),
              (QStringList{"Pollwick.desktop", "Pollwick-enqueue.desktop"}));
    EXPECT_TRUE(ReadFile(MimeApps()).contains("# chosen by hand\ntext/plain=editor.desktop;\n"));

    // Confirming an empty list gives the file back as it was.
    Associate({});
    // Removing every association restores the file byte for byte and deletes both launchers and
    // the theme icon.
    EXPECT_EQ(ReadFile(MimeApps()), kOtherPrograms);
    EXPECT_FALSE(QFile::exists(Launcher(TShellCommandInterface::OpenDesktopId())));
    EXPECT_FALSE(QFile::exists(Launcher(TShellCommandInterface::EnqueueDesktopId())));
    EXPECT_FALSE(QFile::exists(ThemeIcon()));
    EXPECT_EQ(Tool(QStringLiteral("xdg-mime"), {"query", "default", "audio/mpeg"}), "other-player.desktop");
}

TEST_F(ShellAssociations, AnUnknownExtensionGetsATypeOfOurs)
{
    Associate({"pwx"});
    const QString song = temp.Write("song.pwx", "not a known format");
    // gio must detect our own type audio/x-pollwick-pwx for the file; once pwx is dropped, the
    // package file goes and the type goes with it.
    EXPECT_TRUE(Tool(QStringLiteral("gio"), {"info", "-a", "standard::content-type", song})
                    .contains("audio/x-pollwick-pwx"));
    EXPECT_EQ(Tool(QStringLiteral("xdg-mime"), {"query", "default", "audio/x-pollwick-pwx"}), "Pollwick.desktop");

    Associate({"mp3"});
    EXPECT_FALSE(QFile::exists(temp.File("data/mime/packages/Pollwick.xml")));
    EXPECT_FALSE(Tool(QStringLiteral("gio"), {"info", "-a", "standard::content-type", song})
                     .contains("audio/x-pollwick-pwx"));
}

TEST_F(ShellAssociations, AProgramPathIsQuotedByTheDesktopEntryRules)
{
    // The folder name holds a quote, $, backtick, backslash, percent and a space, all of which
    // Exec quoting treats specially.
    UseProgram(temp.File("odd \"$`\\ 100% folder/Pollwick"));
    Associate({"mp3"});
    const QString launcher = Launcher(TShellCommandInterface::OpenDesktopId());
    Tool(QStringLiteral("desktop-file-validate"), {launcher});
    const QString text = QString::fromUtf8(ReadFile(launcher));
    EXPECT_TRUE(text.contains(R"(odd \\"\\$\\`\\\\ 100%% folder/Pollwick" %f)")) << text.toStdString();
}

TEST_F(ShellAssociations, WithoutItsIconTheLaunchersNameNone)
{
    // The icon does not exist, so the launchers carry no Icon line and nothing is copied into the
    // theme.
    shell.IconPath = temp.File("Pollwick/pics/missing.png");
    Associate({"mp3"});
    const QString launcher = Launcher(TShellCommandInterface::OpenDesktopId());
    Tool(QStringLiteral("desktop-file-validate"), {launcher});
    EXPECT_FALSE(ReadFile(launcher).contains("Icon="));
    EXPECT_FALSE(QFile::exists(ThemeIcon()));
}

TEST_F(ShellAssociations, AFileWhereTheConfigurationFolderShouldBeIsAnError)
{
    temp.Write("config", "a file, not a folder");
    shell.FileAssociations.Add(QStringLiteral("Name=Pollwick.audio.mp3,Exts=mp3"));
    EXPECT_THROW(shell.RegisterFileAssociations(true), std::exception);
}

// A disk that fills near the end of mimeapps.list: the other programs' choices stay as they were.
TEST_F(ShellAssociations, AFullDiskLeavesMimeappsListAsItWasAndSaysWhy)
{
    QByteArray list = kOtherPrograms;
    // The list grows past 70000 bytes, so a 68000-byte limit stops the write near its end.
    for (int i = 0; list.size() < 70000; ++i)
        list += QStringLiteral("audio/x-other-%1=other-player.desktop;\n").arg(i).toUtf8();
    temp.Write("config/mimeapps.list", list);
    shell.FileAssociations.Add(QStringLiteral("Name=Pollwick.audio.mp3,Exts=mp3"));
    QString message;
    {
        // The limit lasts only for this block, so the checks after it read files without it.
        const FileSizeLimit fullDisk(68000);
        try {
            shell.RegisterFileAssociations(true);
        } catch (const Exception& error) {
            message = error.Message();
        }
    }
    EXPECT_TRUE(message.contains(MimeApps()) && message.contains("too large")) << message.toStdString();
    EXPECT_EQ(ReadFile(MimeApps()), list);
    // Hidden is included, so a leftover temporary dot file would show up too.
    EXPECT_EQ(QDir(temp.File("config")).entryList(QDir::Files | QDir::Hidden), QStringList{"mimeapps.list"});
}

// TKeyFile parses " k = a;b; " as k with a and b but writes that line back untouched. SetList adds
// a new key at the end of its group, before the blank line, or a new group at the end. An empty
// list removes the key and drops group C, which it emptied, while A keeps x.
TEST(KeyFile, KeepsEveryOtherLineAndDropsAGroupItEmptied)
{
    const TempFolder temp;
    const QString path = temp.Write("list", "# top\n[A]\nx=1;\n\n[B]\n k = a;b; \n");
    TKeyFile file;
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(file.List("B", "k"), (QStringList{"a", "b"}));
    file.SetList("A", "y", {"2"});
    file.SetList("C", "z", {"3"});
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(ReadFile(path), QByteArray("# top\n[A]\nx=1;\ny=2;\n\n[B]\n k = a;b; \n\n[C]\nz=3;\n"));
    file.SetList("C", "z", {});
    file.SetList("A", "y", {});
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(ReadFile(path), QByteArray("# top\n[A]\nx=1;\n\n[B]\n k = a;b; \n"));
}

} // namespace
