#pragma once
// A ripper program folder of its own (a copy of resources/Kestrun, with the user folder inside
// it), fake message boxes and dialogs, and a CD system without drives unless a test adds them.

#include "ripper/Settings.h"
#include "ripper/Vantrel.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "support/FakeCdDevice.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>
#include <memory>

// Copies the files of folder source into target, sub-folders included.
void CopyFolder(const QString& source, const QString& target);
// The texts of the window's log lines, without their date and time.
QStringList LogTexts(const TFormVantrel& window);
// Puts a disc in (or takes it out of) a drive and lets the window hear of it, as its disc
// events do when they are on.
void SetDisc(TFormVantrel& window, FakeDriveState& state, bool present);

class RipperTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"),
                                     .programName = QStringLiteral("Kestrun"),
                                     .commonAppDataRoot = temp.File("common"),
                                     .runtimeDir = temp.File("runtime")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeDialogs dialogs;
    ScopedFakeCdSystem cd;
    bool m_discEventsSet = false;

    RipperTest();
    ~RipperTest() override;

    // The disc event settings in the user store; ShowWindow switches both off unless a test
    // said otherwise.
    void SetDiscEvents(bool scan, bool lookUp);
    // The window, constructed and shown.
    std::unique_ptr<TFormVantrel> ShowWindow();
    QString UserFolder() const { return temp.File("Kestrun/User/"); }
    QString PresetPath(const QString& name) const { return UserFolder() + "Presets/" + name + ".cmb"; }
    // Writes key=value lines into the named preset, in the section the window reads, and
    // returns its path.
    QString WritePreset(const QString& name, const QList<std::pair<QString, QString>>& values) const;
};
