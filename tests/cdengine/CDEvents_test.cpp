/*
 * Tests TCDEvents, which polls the fake drives and calls AfterArrival or AfterRemove with the
 * device path when a disc appears or goes, and TCDOptions, which switches CD AutoRun off through
 * the installed IAutoRunPolicyStore and puts back what it found. Tests call PollDrives directly
 * and flip hasDisc on the shared FakeDriveState between calls. ScopedAutoRunPolicy swaps a memory
 * store into the global AutoRunPolicyStore for a scope. MemoryAutoRunRecord lets a test see the
 * state TCDOptions keeps for a later run. The last test runs the desktop's media-handling store
 * against gsettings on a keyfile back end.
 */
#include "cdengine/CDEvents.h"
#include "platform/cdrom/AutoRunPolicy.h"
#include "support/CdImageMaker.h"
#include "support/ExternalTools.h"
#include "support/FakeCdDevice.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"
#include "vcl/core/ApplicationTitle.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Delivered {
    QStringList arrived;
    QStringList removed;
};

// Both handlers capture by reference, so delivered and events must outlive every poll. The arrival
// handler also checks that the sender passed is the TCDEvents object itself.
void Bind(TCDEvents& events, Delivered& delivered)
{
    events.AfterArrival = [&delivered, &events](QObject* sender, const QString& path) {
        EXPECT_EQ(sender, &events);
        delivered.arrived << path;
    };
    events.AfterRemove = [&delivered](QObject*, const QString& path) { delivered.removed << path; };
}

class CdEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first drive starts empty and the second holds a disc, so a change on either is
        // visible from the first poll.
        m_first = m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0}, {}, 100});
        m_second = m_system->AddDrive(QStringLiteral("/dev/sr1"), FakeDisc{1, {0}, {}, 100});
        m_first->hasDisc = false;
    }

    ScopedFakeCdSystem m_system;
    std::shared_ptr<FakeDriveState> m_first;
    std::shared_ptr<FakeDriveState> m_second;
};

TEST_F(CdEventsTest, TheDriveListHoldsTheDrivesAndTheImages)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}});
    m_system->AddImage(image.cueFile);
    TCDEvents events;
    EXPECT_EQ(events.DriveList().ToStringList(),
              (QStringList{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1"), image.cueFile}));
}

TEST_F(CdEventsTest, ReportsAnArrivalAndARemovalWithTheDevicePath)
{
    TCDEvents events;
    Delivered delivered;
    Bind(events, delivered);

    m_first->hasDisc = true;
    events.PollDrives();
    // The second drive held a disc from the start yet brings no arrival: the states found at
    // construction count as known.
    EXPECT_EQ(delivered.arrived, QStringList{QStringLiteral("/dev/sr0")});
    EXPECT_TRUE(delivered.removed.isEmpty());

    m_first->hasDisc = false;
    m_second->hasDisc = false;
    // The second poll reports both removals in drive order. The third repeats none, so only
    // changes are delivered.
    events.PollDrives();
    events.PollDrives();
    EXPECT_EQ(delivered.arrived.size(), 1);
    EXPECT_EQ(delivered.removed, (QStringList{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1")}));
}

TEST_F(CdEventsTest, DeliversNothingWhileDisabledOrInAnotherMode)
{
    TCDEvents events;
    Delivered delivered;
    Bind(events, delivered);
    events.Enabled = false;
    m_first->hasDisc = true;
    // Neither the arrival while disabled nor the removal in nmScan is delivered. The states are
    // still followed: back in nmEvent, the disc put in afterwards is reported as an arrival.
    events.PollDrives();
    events.Enabled = true;
    events.NotifyMode = nmScan;
    m_first->hasDisc = false;
    events.PollDrives();
    EXPECT_TRUE(delivered.arrived.isEmpty());
    EXPECT_TRUE(delivered.removed.isEmpty());

    events.NotifyMode = nmEvent;
    m_first->hasDisc = true;
    events.PollDrives();
    EXPECT_EQ(delivered.arrived, QStringList{QStringLiteral("/dev/sr0")});
}

TEST_F(CdEventsTest, AFailingHandlerIsShownAndStaysInside)
{
    ScopedFakeMessageBoxes boxes;
    SetApplicationTitle(QStringLiteral("Kestrun"));
    // Restores the empty title so later tests do not see this caption.
    const auto resetTitle = qScopeGuard([] { SetApplicationTitle(QString()); });
    TCDEvents events;
    events.AfterArrival = [](QObject*, const QString&) { throw std::runtime_error("handler failed"); };
    m_first->hasDisc = true;
    // The exception stays inside PollDrives. It shows as one error box with the exception's text
    // and the application title as caption.
    EXPECT_NO_THROW(events.PollDrives());
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("handler failed"));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Kestrun"));
    EXPECT_EQ(boxes->boxes[0].flags, MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}

// The policy value of a system that has one.
class StoredAutoRunPolicy : public IAutoRunPolicyStore {
public:
    // An empty mask stands for a system without the value. Every write is also appended to writes,
    // so a test can tell a write back from no write at all.
    explicit StoredAutoRunPolicy(std::optional<quint32> mask) : mask(mask) {}
    std::optional<quint32> ReadMask() override { return mask; }
    void WriteMask(quint32 value) override
    {
        mask = value;
        writes.push_back(value);
    }
    std::optional<quint32> mask;
    std::vector<quint32> writes;
};

// Install returns the store it replaces; the destructor installs that one again, so tests nest and
// leave the global store as found.
class ScopedAutoRunPolicy {
public:
    explicit ScopedAutoRunPolicy(std::optional<quint32> mask)
    {
        auto store = std::make_unique<StoredAutoRunPolicy>(mask);
        m_store = store.get();
        m_previous = AutoRunPolicyStore().Install(std::move(store));
    }
    ~ScopedAutoRunPolicy() { AutoRunPolicyStore().Install(std::move(m_previous)); }
    // Gives the test the memory store while the global slot owns it.
    StoredAutoRunPolicy* operator->() const { return m_store; }

private:
    StoredAutoRunPolicy* m_store;
    std::unique_ptr<IAutoRunPolicyStore> m_previous;
};

TEST_F(CdEventsTest, SwitchesCdAutoRunOffAndPutsItBack)
{
    // The mask found here makes AutoRun and SavedAutoRun report on. SetAutoRun(false) writes 0xB1,
    // and the destructor writes the found 0x91 back.
    ScopedAutoRunPolicy policy(0x91);
    {
        TCDEvents events;
        EXPECT_TRUE(events.Options().AutoRun());
        EXPECT_TRUE(events.Options().SavedAutoRun());
        events.Options().SetAutoRun(false);
        EXPECT_EQ(policy->mask, 0xB1u);
        EXPECT_FALSE(events.Options().AutoRun());
    }
    EXPECT_EQ(policy->mask, 0x91u);

    {
        TCDEvents events;
        events.Options().SetAutoRun(false);
        // With Reset cleared, the destructor leaves the 0xB1 that SetAutoRun wrote.
        events.Options().Reset = false;
    }
    EXPECT_EQ(policy->mask, 0xB1u);
}

// A record of the saved state that a test can look into.
class MemoryAutoRunRecord : public IAutoRunRecord {
public:
    explicit MemoryAutoRunRecord(std::optional<bool>& kept) : m_kept(kept) {}
    // The record reads and writes the caller's optional directly, so the test sees each change as
    // it happens.
    std::optional<bool> Read() const override { return m_kept; }
    void Write(bool allowed) override { m_kept = allowed; }
    void Erase() override { m_kept.reset(); }

private:
    std::optional<bool>& m_kept;
};

TEST(TCDOptions, TheStateFoundIsKeptUntilPutBackAndAKeptStateIsTheUsers)
{
    ScopedAutoRunPolicy policy(0x91);
    std::optional<bool> kept;
    {
        TCDOptions options;
        // Attaching the record writes the found state at once, before any change. PutBack restores
        // the mask and erases the record. The SetAutoRun(false) after it changes the mask again,
        // and the destructor does not restore it a second time.
        options.KeepSavedStateIn(std::make_unique<MemoryAutoRunRecord>(kept));
        EXPECT_EQ(kept, true) << "kept before AutoRun goes off";
        options.SetAutoRun(false);
        options.PutBack();
        EXPECT_EQ(policy->mask, 0x91u);
        EXPECT_FALSE(kept.has_value()) << "nothing kept once it is back";
        options.SetAutoRun(false);
    }
    EXPECT_EQ(policy->mask, 0xB1u) << "only the first put-back acts";

    // A run that ended without putting it back left its own change and the user's state kept.
    policy->mask = 0xB1;
    kept = true;
    {
        TCDOptions options;
        // A mask already switched off reads as not saved until a record holding true is attached.
        // Then the destructor restores 0x91 and erases the record.
        EXPECT_FALSE(options.SavedAutoRun());
        options.KeepSavedStateIn(std::make_unique<MemoryAutoRunRecord>(kept));
        EXPECT_TRUE(options.SavedAutoRun());
        options.SetAutoRun(false);
    }
    EXPECT_EQ(policy->mask, 0x91u);
    EXPECT_FALSE(kept.has_value());
}

TEST(TCDOptions, WithoutAPolicyValueAutoRunIsAllowedAndNothingIsWritten)
{
    {
        ScopedAutoRunPolicy policy(std::nullopt);
        {
            TCDOptions options;
            // Without a policy value, AutoRun reads as on even after SetAutoRun(false), and
            // neither the call nor the destructor writes anything.
            EXPECT_TRUE(options.AutoRun());
            options.SetAutoRun(false);
            EXPECT_TRUE(options.AutoRun());
        }
        EXPECT_TRUE(policy->writes.empty());
    }
}

// The desktop's media-handling settings, read and written by GLib's own tool on the keyfile
// back end of this test's configuration folder.
QString DesktopAutoRunNever()
{
    // The tool prints the value as "true" or "false" with a line break, which trimmed() removes.
    const ToolRun run = RunTool(QStringLiteral("gsettings"),
                                {"get", "org.gnome.desktop.media-handling", "autorun-never"});
    return run.output.trimmed();
}

TEST(TCDOptions, TheDesktopsAutoRunIsOffWhileTheOptionsLiveAndAsFoundAfter)
{
    // Both variables must point the settings at the test's own folder before the real store is
    // used.
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile");
    ASSERT_TRUE(QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).isDir());
    // The real store of a desktop that has the settings.
    std::unique_ptr<IAutoRunPolicyStore> desktop = MediaHandlingAutoRunStore();
    ASSERT_NE(desktop, nullptr);
    IAutoRunPolicyStore* settings = desktop.get();
    std::unique_ptr<IAutoRunPolicyStore> previous = AutoRunPolicyStore().Install(std::move(desktop));
    // The previous store goes back when the test ends, whichever assertion stops it.
    const auto restore = qScopeGuard([&] { AutoRunPolicyStore().Install(std::move(previous)); });
    for (const char* found : {"true", "false"}) {
        SCOPED_TRACE(found);
        ASSERT_EQ(RunTool(QStringLiteral("gsettings"),
                          {"set", "org.gnome.desktop.media-handling", "autorun-never", found}).exitCode,
                  0);
        // "true" must read as CdRomAutoRunOff and "false" as 0. WaitFor polls until the store sees
        // the value the tool wrote.
        const quint32 mask = qstrcmp(found, "true") == 0 ? TCDOptions::CdRomAutoRunOff : 0;
        ASSERT_TRUE(WaitFor([&] { return settings->ReadMask() == mask; }));
        {
            TCDOptions options;
            EXPECT_EQ(options.AutoRun(), mask == 0);
            options.SetAutoRun(false);
            // While the options live, the desktop's value is "true" whatever was found; afterwards
            // it is what the tool set.
            EXPECT_EQ(DesktopAutoRunNever(), QStringLiteral("true"));
        }
        EXPECT_EQ(DesktopAutoRunNever(), QLatin1String(found));
    }
    // The keyfile under XDG_CONFIG_HOME shows the writes reached the test's folder.
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/glib-2.0/settings/keyfile")));
}

} // namespace
