#pragma once
// The player's place in the desktop's file associations: for each associated extension a
// launcher entry that opens the file in the program ("Open") and a hidden one that appends
// it ("Enqueue in Pollwick"), made the default for the extension's types in the user's
// mimeapps.list, with the program's icon in the hicolor theme. Extensions no shared-mime-info
// type knows get a type of their own. The shell
// delivers the verbs as program starts, which the single-instance channel forwards to the
// running copy, whose events OnCmdOpenFile and OnCmdCustom run them. QtCore only.

#include "vcl/core/StringList.h"

#include <QString>
#include <QStringList>
#include <functional>

class TShellCommandInterface {
public:
    TShellCommandInterface();

    // The extension as an entry may hold it: trimmed, without a leading ".", only letters,
    // digits, "+", "_" and "-", at most 15 characters; empty for anything else.
    static QString NormalizedExtension(const QString& extension);
    // The launcher ids written for every association.
    static QString OpenDesktopId();
    static QString EnqueueDesktopId();
    // The type of our own that an extension no other type knows gets.
    static QString OwnMimeType(const QString& extension);

    // One entry per extension: comma texts of Name=, Desc=, Exts=, Owns=, Icon= and cmds= items.
    TStringList FileAssociations;
    // The program the launchers start; the running program's by default.
    QString ProgramPath;
    // The program's 48-pixel PNG icon, put in the user's hicolor icon theme under IconName()
    // for the launchers to name. Launchers without an icon when it cannot be read.
    QString IconPath;
    static QString IconName();
    // Runs update-mime-database on the folder; returns its exit code.
    std::function<int(const QString& mimeFolder)> UpdateMimeDatabase;

    // Raise Exception with the reason when a file cannot be written. overwrite: our launcher
    // becomes each type's default; without it, only where the type has none.
    void RegisterFileAssociations(bool overwrite);
    // Removes our launchers and our types for the extensions of FileAssociations; other
    // programs' defaults kept behind ours come back.
    void UnregisterFileAssociations();

    std::function<void(const QString& fileName, const QString& option)> OnCmdOpenFile;
    std::function<void(const QString& command, const QString& fileName, const QString& option)> OnCmdCustom;

private:
    QStringList Extensions() const;
    // The shared-mime-info types whose globs match the extension, our own one left out.
    static QStringList KnownMimeTypes(const QString& extension);
    QStringList MimeTypesFor(const QStringList& extensions) const;
    void WriteLaunchers(const QStringList& mimeTypes) const;
    // True when the icon is in the theme.
    bool WriteIcon() const;
    void WriteOwnMimeTypes(const QStringList& unknownExtensions) const;
    void EditMimeApps(const QStringList& mimeTypes, bool add, bool overwrite) const;
};
