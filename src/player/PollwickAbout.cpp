/*
 * Describes the player's about box: the names of the box's widgets that take the report label,
 * mail link and donation text, the player's mail and web addresses, the donation text, and a
 * function that makes the credits lines. That function translates the box when a language is set,
 * then returns the program name, a translated version line, an empty line and the credits.
 */
#include "player/PollwickAbout.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/core/StringList.h"

namespace {

// The empty lines before the last one make it scroll in after a long pause.
const QString kCredits = QStringLiteral(
    "Autore: il gruppo Grelvant§Posta: {0}§§"
    "Pollwick è nato come lettore per uso personale§ed è cresciuto un pezzo alla volta,§"
    "una sera dopo l'altra.§§§§§§§§§§Grazie per averlo usato!");

QStringList PollwickCredits(TFormAboutBox& box)
{
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(&box, CurrentLanguage());
    QStringList lines{QStringLiteral("Pollwick Audio Player"),
                      Translate(QStringLiteral("MSG_VERSION"), QStringLiteral("Versione")) + u' '
                          + PollwickProgramInfo.ProgramVersion,
                      QString()};
    // The credits text gets the mail address in place of {0} and is split at each §, so every §
    // starts a new line and §§ leaves an empty one.
    const QString credits = TranslateFormat(QStringLiteral("MSG_CREDITS"), kCredits, {PollwickMailAddress});
    return lines + SplitString(credits, SectionSign)->ToStringList();
}

} // namespace

TAboutBoxDesign PollwickAboutBox()
{
    return {.ReportLabelName = QStringLiteral("LblSegnalazioni"),
            .MailLinkName = QStringLiteral("IndirizzoWeb"),
            .DonationLabelName = QStringLiteral("lblDonazioni"),
            .MailAddress = PollwickMailAddress,
            .WebAddress = PollwickWebAddress,
            .DonationText = QStringLiteral("Se si desidera fare una donazione, fare riferimento\n"
                                           "all'indirizzo web sotto riportato, cliccando sull'icona \n"
                                           "'Donate', in basso a sinistra nella pagina visualizzata."),
            .Credits = PollwickCredits};
}
