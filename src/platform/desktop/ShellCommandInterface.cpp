/*
 * Writes and removes the user's desktop file associations for the extensions listed in
 * FileAssociations. RegisterFileAssociations gathers the extensions and writes a shared-mime-info
 * package for those that no installed type matches, then runs UpdateMimeDatabase. It then writes
 * two launcher files, plus the icon when IconPath can be read, that name every resulting type, and
 * finally edits mimeapps.list. UnregisterFileAssociations edits mimeapps.list first, then removes
 * the launchers, the icon and the package. Each failed write throws an Exception, so a call can
 * stop with only some files changed.
 */
#include "platform/desktop/ShellCommandInterface.h"

#include "platform/desktop/KeyFile.h"
#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The two groups of mimeapps.list that EditMimeApps edits: each type's default launchers and the
// launchers added for it.
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

// Every file this class writes lies under one of these two user-writable locations.
QString DataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString ApplicationsFolder()
{
    return DataHome() + QStringLiteral("/applications");
}

QString MimeFolder()
{
    return DataHome() + QStringLiteral("/mime");
}

QString OwnPackagePath()
{
    return MimeFolder() + QStringLiteral("/packages/Pollwick.xml");
}

QString ThemeIconPath()
{
    return DataHome() + QStringLiteral("/icons/hicolor/48x48/apps/") + TShellCommandInterface::IconName()
           + QStringLiteral(".png");
}

QString MimeAppsPath()
{
    return ConfigHome() + QStringLiteral("/mimeapps.list");
}

// Creates the parent folder first; ReplaceFileContent fills in reason, which goes into the thrown
// Exception.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!ReplaceFileContent(path, bytes, &reason))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

// A file that is not there counts as removed; only a failed remove throws.
void RemoveFile(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw Exception(QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString()));
}

// The program as the first argument of an Exec line. Quoted only when it holds a reserved
// character (some desktop tools read a quoted program wrongly): inside the quotes ", `, $ and
// \ take a backslash. Then the file's own escapes double every backslash, and "%" becomes "%%".
QString ExecProgram(const QString& program)
{
    // Any character below 0x20, or 0x7f, throws, so the Exec value never holds a line break that
    // would end its line.
    for (const QChar c : program)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw Exception(QStringLiteral("The program path holds a control character: %1").arg(program));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // For example, /usr/bin/player stays as it is, while /opt/My App/p holds a space and becomes
    // "/opt/My App/p" inside quotes.
    const bool plain = std::none_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    if (plain) {
        argument = program;
    } else {
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // A program a\b takes the quoted path and becomes "a\\b" there; this step then makes it
    // "a\\\\b".
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A plain program /x/50% becomes /x/50%%, so the % is not read as a field code.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

// icon: the theme's name of the icon, or empty for none.
QByteArray Launcher(const QString& name, const QString& exec, const QString& icon, const QStringList& mimeTypes,
                    bool hidden)
{
    // name and exec go in as given: exec already carries its escapes and its %f field code.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                  "Categories=AudioVideo;Audio;Player;\n")
                       .arg(name, exec);
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + icon + QLatin1Char('\n');
    // NoDisplay keeps a launcher out of application menus but leaves it usable for its types; only
    // the enqueue launcher sets it.
    if (hidden)
        text += QStringLiteral("NoDisplay=true\n");
    // The types are joined with ";" and the list ends with one, as in audio/flac;audio/ogg;.
    if (!mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text.toUtf8();
}

// Removes every copy of each id and keeps the order of the rest. items is taken by value, so the
// caller's list is untouched.
QStringList Without(QStringList items, const QStringList& removed)
{
    for (const QString& id : removed)
        items.removeAll(id);
    return items;
}

} // namespace

// QProcess::execute blocks until the tool ends. It returns -2 when the tool cannot start and -1
// when it crashes, and WriteOwnMimeTypes throws on both because they are not 0.
TShellCommandInterface::TShellCommandInterface()
    : ProgramPath(QCoreApplication::applicationFilePath()),
      UpdateMimeDatabase([](const QString& folder) {
          return QProcess::execute(QStringLiteral("update-mime-database"), {folder});
      })
{
}

QString TShellCommandInterface::NormalizedExtension(const QString& extension)
{
    // For example, " .Flac " gives "Flac". "..mp3" loses only one dot, so ".mp3" fails the pattern
    // and gives empty.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9+_-]{1,15}$"));
    QString text = extension.trimmed();
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return allowed.match(text).hasMatch() ? text : QString();
}

QString TShellCommandInterface::OpenDesktopId()
{
    return QStringLiteral("Pollwick.desktop");
}

QString TShellCommandInterface::EnqueueDesktopId()
{
    return QStringLiteral("Pollwick-enqueue.desktop");
}

QString TShellCommandInterface::IconName()
{
    return QStringLiteral("Pollwick");
}

// The extension is lower-cased, so "XyZ" and "xyz" give the same type.
QString TShellCommandInterface::OwnMimeType(const QString& extension)
{
    return QStringLiteral("audio/x-pollwick-") + extension.toLower();
}

QStringList TShellCommandInterface::Extensions() const
{
    QStringList extensions;
    // The Exts value of each comma text is normalized. An extension already taken in another case
    // is skipped, so "mp3" and "MP3" give one entry with the first spelling.
    for (int i = 0; i < FileAssociations.Count(); ++i) {
        TStringList items;
        items.SetCommaText(FileAssociations[i]);
        const QString extension = NormalizedExtension(items.Values(QStringLiteral("Exts")));
        if (!extension.isEmpty() && !extensions.contains(extension, Qt::CaseInsensitive))
            extensions.append(extension);
    }
    return extensions;
}

QStringList TShellCommandInterface::KnownMimeTypes(const QString& extension)
{
    QStringList types;
    // Qt is asked which types match a file named file.<ext>. Our own type is dropped, so once it
    // is registered it does not hide that no shared type knows the extension, and a later
    // registration keeps it in the package.
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension))
        if (type.name() != OwnMimeType(extension))
            types.append(type.name());
    return types;
}

QStringList TShellCommandInterface::MimeTypesFor(const QStringList& extensions) const
{
    QStringList types;
    for (const QString& extension : extensions) {
        // An extension with no known type stands for itself through its own type. A type shared by
        // several extensions appears once, in first-seen order.
        QStringList known = KnownMimeTypes(extension);
        if (known.isEmpty())
            known.append(OwnMimeType(extension));
        for (const QString& type : known)
            if (!types.contains(type))
                types.append(type);
    }
    return types;
}

void TShellCommandInterface::RegisterFileAssociations(bool overwrite)
{
    const QStringList extensions = Extensions();
    QStringList unknown;
    for (const QString& extension : extensions)
        if (KnownMimeTypes(extension).isEmpty())
            unknown.append(extension);
    // The package and database are handled before the launchers and mimeapps.list name the types;
    // an empty unknown list removes the package.
    WriteOwnMimeTypes(unknown);
    const QStringList types = MimeTypesFor(extensions);
    WriteLaunchers(types);
    EditMimeApps(types, true, overwrite);
}

void TShellCommandInterface::UnregisterFileAssociations()
{
    // The types are worked out the same way as in RegisterFileAssociations, so the same entries
    // are edited back.
    EditMimeApps(MimeTypesFor(Extensions()), false, false);
    RemoveFile(ApplicationsFolder() + QLatin1Char('/') + OpenDesktopId());
    RemoveFile(ApplicationsFolder() + QLatin1Char('/') + EnqueueDesktopId());
    RemoveFile(ThemeIconPath());
    WriteOwnMimeTypes({});
}

void TShellCommandInterface::WriteLaunchers(const QStringList& mimeTypes) const
{
    // The absolute path lets the launcher work from any working directory; %f passes one local
    // file per start.
    const QString program = ExecProgram(QFileInfo(ProgramPath).absoluteFilePath());
    // An empty or unreadable IconPath only leaves Icon= out, but a failed copy into the theme
    // throws.
    const QString icon = WriteIcon() ? IconName() : QString();
    WriteFile(ApplicationsFolder() + QLatin1Char('/') + OpenDesktopId(),
              Launcher(QStringLiteral("Pollwick"), program + QStringLiteral(" %f"), icon, mimeTypes, false));
    WriteFile(ApplicationsFolder() + QLatin1Char('/') + EnqueueDesktopId(),
              Launcher(QStringLiteral("Enqueue in Pollwick"), program + QStringLiteral(" --enqueue %f"), icon,
                       mimeTypes, true));
}

bool TShellCommandInterface::WriteIcon() const
{
    QFile source(IconPath);
    if (IconPath.isEmpty() || !source.open(QIODevice::ReadOnly))
        return false;
    WriteFile(ThemeIconPath(), source.readAll());
    return true;
}

void TShellCommandInterface::WriteOwnMimeTypes(const QStringList& unknownExtensions) const
{
    // With no own types and no package there is nothing to do. After a removal the database is
    // still rebuilt, so the removed types leave it.
    const bool had = QFile::exists(OwnPackagePath());
    if (unknownExtensions.isEmpty()) {
        if (!had)
            return;
        RemoveFile(OwnPackagePath());
    } else {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
        for (const QString& extension : unknownExtensions)
            xml += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2 audio file</comment>\n"
                                  "    <glob pattern=\"*.%3\"/>\n  </mime-type>\n")
                       .arg(OwnMimeType(extension), extension, extension.toLower());
        xml += QStringLiteral("</mime-info>\n");
        WriteFile(OwnPackagePath(), xml.toUtf8());
    }
    if (UpdateMimeDatabase(MimeFolder()) != 0)
        throw Exception(QStringLiteral("update-mime-database failed on %1").arg(MimeFolder()));
}

void TShellCommandInterface::EditMimeApps(const QStringList& mimeTypes, bool add, bool overwrite) const
{
    // A failed Load throws before anything is written.
    TKeyFile list;
    if (!list.Load(MimeAppsPath()))
        throw Exception(QStringLiteral("Cannot read %1").arg(MimeAppsPath()));
    const QStringList ours{OpenDesktopId(), EnqueueDesktopId()};
    for (const QString& type : mimeTypes) {
        // Ours go first; what was there stays behind and comes back when ours leave.
        const QStringList defaults = Without(list.List(kDefaults, type), ours);
        const QStringList added = Without(list.List(kAdded, type), ours);
        // Removal writes each list back without our ids, so whatever stood behind them comes first
        // again.
        if (!add) {
            list.SetList(kDefaults, type, defaults);
            list.SetList(kAdded, type, added);
        } else {
            // For example, a default list holding other.desktop stays as it is without overwrite,
            // and becomes OpenDesktopId() then other.desktop with it. The added list always gets
            // both our ids in front.
            if (overwrite || defaults.isEmpty())
                list.SetList(kDefaults, type, QStringList{OpenDesktopId()} + defaults);
            list.SetList(kAdded, type, ours + added);
        }
    }
    // Save needs the folder to exist; mkpath does nothing when it is already there.
    QDir().mkpath(ConfigHome());
    QString reason;
    if (!list.Save(MimeAppsPath(), &reason))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(MimeAppsPath(), reason));
}
