#pragma once
// A program folder of the ripper in a temporary folder, with an optional field template, and
// a store on a file of its own.

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfolders.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

class ConfigTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"),
                                     .programName = QStringLiteral("Kestrun"),
                                     .commonAppDataRoot = temp.File("varlib")}};

    ConfigTest() { QDir().mkpath(ProgramFolder()); }

    QString ProgramFolder() const { return temp.File("Kestrun/"); }

    void WriteTemplate(const QByteArray& text) const { temp.Write("Kestrun/Config/Settings.tpl", text); }

    // A store in its own folder; constructed after the template is written.
    std::unique_ptr<TConfigurazione> MakeStore(const char* folder = "store/", char storeType = 1) const
    {
        return std::make_unique<TConfigurazione>(temp.File(folder), QStringLiteral("Grelvant\\Sorvell"), storeType);
    }
};

// Sets the default locale for one scope.
class ScopedLocale {
public:
    explicit ScopedLocale(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};
