#pragma once
// A player program folder of its own with the stores open, fake boxes and dialogs, and a fake
// clock, for tests of the recorder window alone.

#include "player/Recording.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfolders.h"
#include "support/FakeClock.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"
#include "vcl/widgets/StdCtrls.h"

#include <QPointer>
#include <gtest/gtest.h>

class RecorderWindowTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Pollwick"),
                                     .programName = QStringLiteral("Pollwick"),
                                     .commonAppDataRoot = temp.File("common"),
                                     .runtimeDir = temp.File("runtime")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeDialogs dialogs;
    ScopedFakeClock clock;

    RecorderWindowTest() { InitConfigurations(QStringLiteral("Grelvant\\Pollwick")); }
    ~RecorderWindowTest() override { FreeConfigurations(); }

    // A new recorder window, shown; it frees itself when closed.
    QPointer<TFormRecording> ShowRecorder()
    {
        QPointer<TFormRecording> window = TFormRecording::Create();
        window->show();
        return window;
    }

    // Waits for the window's status line to read text.
    static ::testing::AssertionResult Shows(const TFormRecording& window, const QString& text)
    {
        if (WaitFor([&] { return window.LblErrore->Caption() == text; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the status reads \"" << window.LblErrore->Caption().toStdString() << "\"";
    }
};
