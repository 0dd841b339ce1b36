/*
 * Turns a file refusal into words for the user: three reasons get fixed translated text, and
 * Missing and System fall back to the reason text the refusal carries.
 */
#include "player/FileRefusalText.h"

#include "Support/core/Supportlanguage.h"

QString FileRefusalText(const TFileRefusal& refusal)
{
    using Reason = TFileRefusal::Reason;
    switch (refusal.Why) {
    case Reason::NotRegular:
        return Translate(QStringLiteral("MSG_PLAYLIST_NOT_REGULAR"), QStringLiteral("non è un file normale"));
    case Reason::TooLarge:
        return TranslateFormat(QStringLiteral("MSG_PLAYLIST_TOO_LARGE"), QStringLiteral("più grande di {0} MiB"),
                               {QString::number(refusal.MaxBytes >> 20)});
    case Reason::NotText:
        return Translate(QStringLiteral("MSG_PLAYLIST_NOT_TEXT"), QStringLiteral("non è un testo"));
    case Reason::Missing:
    case Reason::System: break;
    }
    return refusal.SystemReason;
}
