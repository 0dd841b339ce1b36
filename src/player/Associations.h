#pragma once
// The associated extensions: the list file Associations.cfg in the user folder and the entries
// the desktop's association component registers for them.

#include "vcl/core/StringList.h"

#include <QString>
#include <memory>

// One entry per extension, in the list's order: the comma text of Name=Pollwick.audio.<ext>,
// Desc=<ext> audio file, Exts=<ext>, Owns=True, Icon=0 and the two verbs "Enqueue in
// Pollwick" and "Open".
std::unique_ptr<TStringList> BuildAssociationEntries(const TStrings& extensions);

// The extensions of the file, one a line; lines no association could hold are left out.
// Empty when the file is absent.
std::unique_ptr<TStringList> ReadAssociations(const QString& path);
// One extension a line, CR LF; raises Exception when the file cannot be written.
void WriteAssociations(const QString& path, const TStrings& extensions);
