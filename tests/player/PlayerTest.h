#pragma once
// A player program folder of its own (a copy of resources/Pollwick, the user folder inside
// it), null audio and video outputs, a fake mixer, fake boxes and a recording launcher.

#include "player/Pollwick.h"
#include "player/VolumeControl.h"

#include "Support/core/Supportfolders.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeProcessLauncher.h"
#include "support/ScopedFake.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>
#include <memory>

class FakeVolume : public IVolumeControl {
public:
    qint64 GetVolume() override { return channels; }
    void SetVolume(quint32 value) override { channels = value, sets.append(value); }
    qint64 channels = 0x40004000;
    QList<quint32> sets;
};
using ScopedFakeVolume = ScopedFake<FakeVolume, IVolumeControl, &InstallVolumeControl>;

class PlayerTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Pollwick"),
                                     .programName = QStringLiteral("Pollwick"),
                                     .commonAppDataRoot = temp.File("common"),
                                     .runtimeDir = temp.File("runtime"),
                                     .audioOutput = QStringLiteral("null"),
                                     .videoOutput = QStringLiteral("null")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeProcessLauncher launcher;
    ScopedFakeVolume mixer;

    PlayerTest();
    // The window for these arguments, shown.
    std::unique_ptr<TFormPollwick> ShowWindow(const QStringList& arguments = {});
    QString UserFolder() const { return temp.File("Pollwick/User/"); }
    // Short tone files made by lame, named 0.mp3, 1.mp3, ... in a folder of their own.
    QStringList MakeSongs(int count, double seconds = 0.4);
    // The window's back end plays path and its position moves on (the outputs are paced).
    static bool PlaysOn(TFormPollwick& window, const QString& path);
};
