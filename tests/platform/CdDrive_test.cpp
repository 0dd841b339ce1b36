/*
 * Tests CdDrive and CdMediaWatcher against a fake CD system. Each fake drive's state counts opens
 * and ejects, and can take the disc away, refuse ejects or stall reads. CdDrive::ForPath hands out
 * one shared owner per path while that owner is held, and opens a fresh handle for each TOC read
 * and each eject. It also offers a presence check that never blocks. CdMediaWatcher takes a
 * baseline of every drive, then raises MediaArrived or MediaRemoved once per change, found either
 * by polling or from the system's announcements.
 */
#include "platform/cdrom/CdDrive.h"
#include "platform/cdrom/CdMediaWatcher.h"
#include "support/CdImageMaker.h"
#include "support/FakeCdDevice.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <QStringList>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The same disc serves both as a drive's content and, through RawTocOf, as the expected TOC.
FakeDisc TwoTracks()
{
    return FakeDisc{1, {0, 500}, {}, 900};
}

TEST(CdDrive, OneOwnerPerDriveWhileAnybodyHoldsIt)
{
    ScopedFakeCdSystem system;
    const auto state = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    auto owner = CdDrive::ForPath(QStringLiteral("/dev/sr0"));
    // A second lookup while owner lives yields the same object; another path yields another
    // object.
    EXPECT_EQ(CdDrive::ForPath(QStringLiteral("/dev/sr0")), owner);
    EXPECT_NE(CdDrive::ForPath(QStringLiteral("/dev/sr1")), owner);

    quint8 sector[CdSectorBytes];
    ASSERT_TRUE(owner->ReadAudio(0, 1, sector));
    ASSERT_TRUE(CdDrive::ForPath(QStringLiteral("/dev/sr0"))->ReadAudio(1, 1, sector));
    EXPECT_EQ(state->opens, 1); // one handle for every user
    owner.reset();
    // With no holder left the owner is gone, so this lookup builds a new one, which opens the
    // device again.
    ASSERT_TRUE(CdDrive::ForPath(QStringLiteral("/dev/sr0"))->ReadAudio(1, 1, sector));
    EXPECT_EQ(state->opens, 2);
}

TEST(CdDrive, ReadsEveryTocFromAFreshHandle)
{
    ScopedFakeCdSystem system;
    const auto state = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    const auto owner = CdDrive::ForPath(QStringLiteral("/dev/sr0"));
    CdRawToc raw{};
    ASSERT_TRUE(owner->ReadToc(raw).ok);
    // Two reads make two opens: each TOC read uses its own handle, so a changed disc is seen on
    // the next read.
    ASSERT_TRUE(owner->ReadToc(raw).ok);
    EXPECT_EQ(state->opens, 2);
    EXPECT_EQ(raw, RawTocOf(TwoTracks()));
    // With the disc gone, both the TOC read and the presence check report failure.
    state->hasDisc = false;
    EXPECT_FALSE(owner->ReadToc(raw).ok);
    EXPECT_FALSE(owner->MediaPresent());
}

TEST(CdDrive, ReportsARefusedEjectAndOpensAfreshAfterAnEject)
{
    ScopedFakeCdSystem system;
    const auto state = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    const auto owner = CdDrive::ForPath(QStringLiteral("/dev/sr0"));
    state->ejectRefused = true;
    const CdDriveResult refused = owner->Eject();
    EXPECT_FALSE(refused.ok);
    // The error text is the system's reason for the refusal.
    EXPECT_EQ(refused.error, QStringLiteral("Device or resource busy"));
    state->ejectRefused = false;
    EXPECT_TRUE(owner->Eject().ok);
    EXPECT_FALSE(owner->MediaPresent());
    EXPECT_EQ(state->opens, 3);
    // The refused eject reached the device too, so two ejects are counted.
    EXPECT_EQ(state->ejects, 2);

    // ForPath accepts a path with no drive behind it; the failure shows only at Eject.
    EXPECT_FALSE(CdDrive::ForPath(QStringLiteral("/dev/none"))->Eject().ok);
}

TEST(CdDrive, APollNeverWaitsForADriveInUse)
{
    ScopedFakeCdSystem system;
    const auto state = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    const auto owner = CdDrive::ForPath(QStringLiteral("/dev/sr0"));
    std::promise<void> reading;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The read hook signals that a read has begun, then blocks until it is released, keeping the
    // drive busy.
    state->onRead = [&reading, released](int) {
        reading.set_value();
        released.wait();
    };
    std::thread reader([&owner] {
        quint8 sector[CdSectorBytes];
        owner->ReadAudio(0, 1, sector);
    });
    // Waits until the reader is inside ReadAudio before checking presence.
    reading.get_future().wait();
    // While the drive is busy, TryMediaPresent must return no value at once instead of waiting for
    // the read.
    EXPECT_FALSE(owner->TryMediaPresent().has_value());
    release.set_value();
    reader.join();
    // Once the read has finished, the check gives an answer again.
    EXPECT_EQ(owner->TryMediaPresent(), std::optional<bool>(true));
}

struct WatchedEvents {
    QStringList arrived;
    QStringList removed;
};

// The lambdas hold events by reference, so events must outlive every signal from watcher.
void Record(CdMediaWatcher& watcher, WatchedEvents& events)
{
    QObject::connect(&watcher, &CdMediaWatcher::MediaArrived, [&events](const QString& path) { events.arrived << path; });
    QObject::connect(&watcher, &CdMediaWatcher::MediaRemoved, [&events](const QString& path) { events.removed << path; });
}

TEST(CdMediaWatcher, PollsDrivesTheSystemDoesNotAnnounceAndReportsEachChangeOnce)
{
    ScopedFakeCdSystem system;
    const auto first = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    const auto second = system->AddDrive(QStringLiteral("/dev/sr1"), TwoTracks());
    first->hasDisc = false;
    CdMediaWatcher watcher(system->Drives());
    WatchedEvents events;
    Record(watcher, events);

    watcher.Poll(); // the state at the start is no change
    EXPECT_TRUE(events.arrived.isEmpty());
    EXPECT_TRUE(events.removed.isEmpty());

    first->hasDisc = true;
    second->hasDisc = false;
    // The second poll after one change must add nothing.
    watcher.Poll();
    watcher.Poll();
    EXPECT_EQ(events.arrived, QStringList{QStringLiteral("/dev/sr0")});
    EXPECT_EQ(events.removed, QStringList{QStringLiteral("/dev/sr1")});
}

TEST(CdMediaWatcher, AnnouncedDrivesStartFromTheDiscTheyHold)
{
    ScopedFakeCdSystem system;
    system->announcesMedia = true;
    const auto loaded = system->AddDrive(QStringLiteral("/dev/sr0"), TwoTracks());
    const auto empty = system->AddDrive(QStringLiteral("/dev/sr1"), TwoTracks());
    empty->hasDisc = false;
    // With announcements, the watcher starts from the disc each drive holds, so sr0 counts as
    // loaded and sr1 as empty.
    CdMediaWatcher watcher(system->Drives());
    WatchedEvents events;
    Record(watcher, events);

    // A change announcement while the disc that was in at the start is still in is no arrival.
    system->Announce(QStringLiteral("/dev/sr0"), true);
    system->Announce(QStringLiteral("/dev/sr1"), false);
    EXPECT_TRUE(events.arrived.isEmpty());
    EXPECT_TRUE(events.removed.isEmpty());

    // Now each announcement matches a real change, and each gives exactly one event.
    loaded->hasDisc = false;
    system->Announce(QStringLiteral("/dev/sr0"), false);
    empty->hasDisc = true;
    system->Announce(QStringLiteral("/dev/sr1"), true);
    EXPECT_EQ(events.removed, QStringList{QStringLiteral("/dev/sr0")});
    EXPECT_EQ(events.arrived, QStringList{QStringLiteral("/dev/sr1")});
}

TEST(CdMediaWatcher, AnImageLeavesWhenItsFileGoes)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}});
    ScopedFakeCdSystem system;
    system->AddImage(image.cueFile);
    CdMediaWatcher watcher(system->Drives());
    WatchedEvents events;
    Record(watcher, events);
    // Removing the cue file takes the image's disc away. The next poll reports the drive as
    // removed, under the path the system lists for it.
    QFile::remove(image.cueFile);
    watcher.Poll();
    EXPECT_EQ(events.removed, QStringList{system->Drives()[0].devicePath});
}

} // namespace
