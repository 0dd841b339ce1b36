// Applying a scheme file to a window: what every player window does when it is made or shown.

#include "player/Colori.h"

#include "player/ColorScheme.h"
#include "player/Pollwick.h"

#include "Support/core/Supportlanguage.h"

#include <QFileInfo>

void TFormColori::ApplyScheme(TForm* form, const QString& file)
{
    if (!QFileInfo::exists(file))
        return;
    const std::optional<TSchemeColors> colours = ReadSchemeFile(file);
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
