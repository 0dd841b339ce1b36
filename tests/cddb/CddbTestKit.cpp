/*
 * Builds the fixtures the CDDB tests share: MakeToc turns frame offsets into a TCdToc, TwoTracks
 * and FirstDisc describe one disc as a TOC and as the server's entry, CddbRecorder collects the
 * texts a TCddb sends through its two callbacks, and FakeDrives answers listings and TOC reads
 * from a Shared block the test also holds, counting each call.
 */
#include "cddb/CddbTestKit.h"

#include "support/WaitFor.h"

TTocEntry EntryAtFrame(int frames)
{
    // A frame is 1/75 s, so for example 14270 frames are 190 s and 20 frames, which makes 3:10:20.
    TTocEntry entry;
    entry.Minute = quint8(frames / 75 / 60);
    entry.Second = quint8(frames / 75 % 60);
    entry.Frame = quint8(frames % 75);
    entry.IsAudio = -1;
    return entry;
}

int RequestLimitFor(const char* reason)
{
    return QLatin1String(reason).contains(QLatin1String("timed out")) ? 400 : GenerousWaitMs;
}

TCdToc MakeToc(const FrameToc& disc)
{
    TCdToc toc;
    toc.NumTracks = quint8(disc.offsets.size());
    for (size_t i = 0; i < disc.offsets.size(); ++i)
        toc.Tracks[i] = EntryAtFrame(disc.offsets[i]);
    toc.LeadOut = EntryAtFrame(disc.leadOut);
    // Tracks keep the -1 that EntryAtFrame sets; only the lead-out gets 0.
    toc.LeadOut.IsAudio = 0;
    return toc;
}

// The lead-out of 31580 frames is 421 s and 5 frames, which matches the disc length in FirstDisc's
// entry.
const TCdToc TwoTracks = MakeToc({{150, 14270}, 31580});

CddbTestServer::Entry FirstDisc()
{
    return {QStringLiteral("rock"), QStringLiteral("0c01a302"), QStringLiteral("The Long Named Artist / First Album"), 2,
            {
                "# xmcd", "#", "# Track frame offsets:", "#\t150", "#\t14270", "#", "# Disc length: 421 seconds", "#",
                "# Revision: 3", "# Submitted via: someone 1.0", "#", "DISCID=0c01a302",
                "DTITLE=The Long Named Art", "DTITLE=ist / First Album", "DYEAR=1999", "DGENRE=Art Rock",
                "TTITLE0=Opening\\tTheme", "TTITLE1=A very long title that", "TTITLE1= continues at Caf\u00e9",
                "EXTD=Recorded live\\nin one take", "EXTT0=", "EXTT1=Bonus", "PLAYORDER=",
            }};
}

void CddbRecorder::attach(TCddb& cddb)
{
    // Setting these replaces any handler already there, and the lambdas capture this, so the
    // recorder must outlive the TCddb's use of them.
    cddb.OnStatusMessage = [this](QObject*, const QString& status) { statuses.append(status); };
    cddb.OnDataExchange = [this](QObject*, const QString& text) { traffic.append(text); };
}

QString CddbRecorder::first(const QString& prefix) const
{
    for (const QString& status : statuses) {
        if (status.startsWith(prefix))
            return status;
    }
    return {};
}

bool FakeDrives::listDrives(TCdRoms& drives)
{
    // The call is counted before anything else, so a listing of no drives still shows in listings.
    ++m_shared->listings;
    drives = TCdRoms{};
    drives.CdRomCount = quint8(m_shared->drives.size());
    for (size_t i = 0; i < m_shared->drives.size(); ++i)
        drives.Drives[i].DevicePath = m_shared->drives[i].first;
    return drives.CdRomCount > 0;
}

bool FakeDrives::readToc(const TCdRoms& drives, int index, TCdToc& toc)
{
    ++m_shared->tocReads;
    if (index < 0 || index >= drives.CdRomCount)
        return false;
    for (const auto& [path, disc] : m_shared->drives) {
        // A drive is found by its path, not by its index, and entries without a disc are passed
        // over, so the result is false unless some entry with that path holds a disc.
        if (path == drives.Drives[size_t(index)].DevicePath && disc) {
            toc = *disc;
            return true;
        }
    }
    return false;
}
