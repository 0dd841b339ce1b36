// A language file of any bytes: its message lines as the message table, and its component
// lines as the windows look up their captions and hints.
#include "Support/core/Supportlanguage.h"
#include "vcl/core/StringList.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzFile(FuzzBytes(data, size), QStringLiteral("Langs/Fuzz.lng"));
    LoadMessages(path);
    Translate(QStringLiteral("ID_TITLE"), QStringLiteral("Titolo"));
    TranslateFormat(QStringLiteral("ID_FILE"), QStringLiteral("{0} di {1}"), {QStringLiteral("{1}"), QStringLiteral("2")});
    TStringList lines;
    lines.LoadFromFile(path);
    LookupCaption(lines, QStringLiteral("FormMain"), QStringLiteral("ButtonPlay"), QStringLiteral("Play"));
    LookupHint(lines, QStringLiteral("FormMain"), QStringLiteral("ButtonPlay"), QStringLiteral("Play"));
    FreeMessages();
    return 0;
}
