#pragma once
// Discs of the ripper's tests as fake drives, and a reader opened on one.

#include "cdengine/CdReader.h"
#include "support/FakeCdDevice.h"

// Three tracks at 0:02.00, 4:10.35 and 9:00.00, the lead-out at 12:30.10 (minute:second.frame).
inline FakeDisc ThreeTrackDisc()
{
    return FakeDisc{1, {0, 18635, 40350}, {}, 56110};
}

// A reader on its own fake drive holding disc.
class DiscReader {
public:
    explicit DiscReader(const FakeDisc& disc)
    {
        m_system->AddDrive(QStringLiteral("/dev/sr0"), disc);
        m_opened = m_reader.Open(QStringLiteral("/dev/sr0"));
    }
    bool Opened() const { return m_opened; }
    const TCdReader& Reader() const { return m_reader; }

private:
    ScopedFakeCdSystem m_system;
    TCdReader m_reader;
    bool m_opened = false;
};
