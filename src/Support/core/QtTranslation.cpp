/*
 * Tracks the one installed Qt catalogue in a static record, so that a change of language removes
 * the old translator before loading the new one. The same locale again returns at once.
 */
#include "Support/core/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

struct Installed {
    QString locale;
    std::unique_ptr<QTranslator> translator;
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

} // namespace

void UseQtTranslation(const QString& locale)
{
    Installed& current = Current();
    if (locale == current.locale)
        return;
    if (current.translator)
        QCoreApplication::removeTranslator(current.translator.get());
    // The old translator is destroyed here, after its removal. If loading or installing fails, the
    // record keeps the locale with no translator, so a later call with that same locale does not
    // try again.
    current = Installed{locale, nullptr};
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        current.translator = std::move(translator);
}
