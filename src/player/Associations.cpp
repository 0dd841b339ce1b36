/*
 * Turns the list of associated extensions into the entries that the desktop's association
 * component registers, and reads and writes the list file with one extension on each line.
 * ReadAssociations keeps only the lines that NormalizedExtension returns non-empty.
 * WriteAssociations saves the list as given.
 */
#include "player/Associations.h"

#include "platform/desktop/ShellCommandInterface.h"

#include <QFile>

namespace {

// The comma text of a verb: its name followed by an empty second item.
QString Verb(const QString& name)
{
    TStringList verb;
    verb.Add(name);
    verb.Add(QString());
    return verb.CommaText();
}

} // namespace

std::unique_ptr<TStringList> BuildAssociationEntries(const TStrings& extensions)
{
    auto entries = std::make_unique<TStringList>();
    // One entry for each extension, in the list's order, with duplicates kept; an empty list gives
    // an empty result.
    for (int i = 0; i < extensions.Count(); ++i) {
        const QString& extension = extensions[i];
        TStringList items;
        items.Add(QStringLiteral("Name=Pollwick.audio.") + extension);
        items.Add(QStringLiteral("Desc=") + extension + QStringLiteral(" audio file"));
        items.Add(QStringLiteral("Exts=") + extension);
        items.Add(QStringLiteral("Owns=True"));
        items.Add(QStringLiteral("Icon=0"));
        items.Add(QStringLiteral("cmds=") + Verb(QStringLiteral("Enqueue in Pollwick")));
        items.Add(QStringLiteral("cmds=") + Verb(QStringLiteral("Open")));
        entries->Add(items.CommaText());
    }
    return entries;
}

std::unique_ptr<TStringList> ReadAssociations(const QString& path)
{
    auto extensions = std::make_unique<TStringList>();
    if (!QFile::exists(path))
        return extensions;
    TStringList lines;
    lines.LoadFromFile(path);
    for (int i = 0; i < lines.Count(); ++i) {
        // The stored form is whatever NormalizedExtension returns; a line that it maps to an empty
        // string is dropped.
        const QString extension = TShellCommandInterface::NormalizedExtension(lines[i]);
        if (!extension.isEmpty())
            extensions->Add(extension);
    }
    return extensions;
}

void WriteAssociations(const QString& path, const TStrings& extensions)
{
    TStringList lines;
    lines.Assign(extensions);
    // Set after Assign and before SaveToFile, so the save uses CR LF instead of the list's default
    // break.
    lines.LineBreak = QStringLiteral("\r\n");
    lines.SaveToFile(path);
}
