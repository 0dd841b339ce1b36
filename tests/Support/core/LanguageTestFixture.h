#pragma once
// A program folder of its own with a Langs folder to write language files into; the message
// table is freed before and after each test, and message boxes are recorded.

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

class LanguageTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun")}};
    ScopedFakeMessageBoxes boxes;

    LanguageTest() { FreeMessages(); }
    ~LanguageTest() override { FreeMessages(); }

    // Writes Langs/fileName and returns its path; a text is written as UTF-8.
    QString WriteLanguage(const QString& fileName, const QByteArray& bytes) const
    {
        return temp.Write(QStringLiteral("Kestrun/Langs/") + fileName, bytes);
    }
    QString WriteLanguage(const QString& fileName, const QString& text) const
    {
        return WriteLanguage(fileName, text.toUtf8());
    }
};
