// A mimeapps.list of any bytes: the lists read from it; one set in place of another, saved
// and loaded again, reads back as set, and the other lists stay as they were, also when it is
// removed.
#include "platform/desktop/KeyFile.h"

#include "FuzzFile.h"

namespace {

const QString kGroup = QStringLiteral("Added Associations");
const QString kKey = QStringLiteral("audio/x-fuzz");
const QString kOther = QStringLiteral("Default Applications");

// Blanks around an item are not part of it (the first item's leading ones go with the blanks
// after the "="), and an item of blanks only is none.
QStringList Trimmed(const QStringList& items)
{
    QStringList trimmed;
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty())
            trimmed.append(item.trimmed());
    }
    return trimmed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzFile(FuzzBytes(data, size), QStringLiteral("mimeapps.list"));
    TKeyFile file;
    if (!file.Load(path))
        return 0;
    const QStringList other = file.List(kOther, kKey);
    const QStringList items = file.List(kGroup, kKey) + QStringList{QStringLiteral("pollwick.desktop")};
    file.SetList(kGroup, kKey, items);
    Require(file.Save(path));
    TKeyFile again;
    Require(again.Load(path));
    Require(Trimmed(again.List(kGroup, kKey)) == Trimmed(items) && again.List(kOther, kKey) == other);
    // A second group of the same name (the format allows none) keeps its own line.
    again.SetList(kGroup, kKey, {});
    Require(again.List(kOther, kKey) == other);
    return 0;
}
