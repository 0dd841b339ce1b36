#pragma once
// Small helpers of the CDDB tests: TOCs from frame offsets, a recorder of the component's
// texts and a scripted drive layer.

#include "cddb/Cddb.h"
#include "cddb/CddbDriveAccess.h"
#include "support/cddb/CddbTestServer.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

// The request limit of a fault test that expects reason: short where the request is to time
// out, so the test need not wait long for it; generous where the fault ends the request by
// itself, so that a busy machine's slowness never overtakes it.
int RequestLimitFor(const char* reason);

// A disc as a drive reports it: track starts and the lead-out in frames, lead-in included.
struct FrameToc {
    std::vector<int> offsets;
    int leadOut = 0;
};

TTocEntry EntryAtFrame(int frames);
TCdToc MakeToc(const FrameToc& disc);

// The disc of TwoTracks on the test server: rock 0c01a302, its entry split over lines, with
// escapes and a Latin-1 letter.
extern const TCdToc TwoTracks;
CddbTestServer::Entry FirstDisc();

// Collects what a TCddb reports.
struct CddbRecorder {
    QStringList statuses;
    QStringList traffic;
    void attach(TCddb& cddb);
    bool saw(const QString& status) const { return statuses.contains(status); }
    // The first text starting with prefix, or an empty one.
    QString first(const QString& prefix) const;
};

// A drive layer with scripted drives; a drive without a disc fails its TOC read.
class FakeDrives : public CddbDriveAccess {
public:
    struct Shared {
        bool available = true;
        std::vector<std::pair<QString, std::optional<TCdToc>>> drives;
        int listings = 0;
        int tocReads = 0;
    };
    explicit FakeDrives(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    bool isAvailable() const override { return m_shared->available; }
    bool listDrives(TCdRoms& drives) override;
    bool readToc(const TCdRoms& drives, int index, TCdToc& toc) override;

private:
    std::shared_ptr<Shared> m_shared;
};
