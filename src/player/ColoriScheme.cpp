// Applying a scheme file to a window: what every player window does when it is made or shown.

#include "player/Colori.h"

#include "player/ColorScheme.h"
#include "player/FileRefusalText.h"
#include "player/Pollwick.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"

void TFormColori::ApplyScheme(TForm* form, const QString& file)
{
    TFileRefusal refusal;
    const std::optional<QString> text = ReadSchemeText(file, refusal);
    if (!text) {
        // A missing scheme is the first run's; the window keeps the colours it has.
        if (refusal.Why != TFileRefusal::Reason::Missing)
            ShowErrorBox(TranslateFormat(QStringLiteral("MSG_CANTREADCOLOR"),
                                         QStringLiteral("Impossibile leggere la combinazione di colori {0}: {1}"),
                                         {file, FileRefusalText(refusal)}),
                         Translate(QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore")));
        return;
    }
    const std::optional<TSchemeColors> colours = ParseSchemeText(*text);
    if (!colours) {
        ShowTranslatedError(QStringLiteral("MSG_WRONGCOLOR"),
                            QStringLiteral("Combinazione di colori non disponibile o inesatta. Verrà utilizzata la "
                                           "combinazione precedente."),
                            QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore"));
        return;
    }
    ApplySchemeColors(form, *colours);
    if (auto* main = qobject_cast<TFormPollwick*>(MainForm()))
        main->Colours = *colours;
}
