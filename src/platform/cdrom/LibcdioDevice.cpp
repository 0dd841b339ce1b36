/*
 * Wraps a libcdio handle as an ICdDevice for a physical drive. OpenDrive sets libcdio up once
 * through InitLibcdio and opens the Linux driver; every later method passes its request to the one
 * handle the device owns. ReadToc builds a raw table of contents from a header plus one descriptor
 * per track and one for the lead-out, taking each track's control bits from libcdio's per-track
 * queries. Eject hands the handle to libcdio and then takes back whatever pointer libcdio leaves
 * in its place.
 */
#include "platform/cdrom/LibcdioDevice.h"

#include <QFile>
#include <QLoggingCategory>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc_ll_cmds.h>
#include <mutex>

namespace {

// The most tracks one table of contents may list; ReadToc rejects a disc that reports more.
constexpr int kMaxTracks = 99;
// Bits of the control nibble that ControlOf sets alongside CdControlDataTrack.
constexpr quint8 kControlCopyPermitted = 0x02;
constexpr quint8 kControlPreEmphasis = 0x01;

// Builds a track's control bits from three libcdio queries. Any format other than audio counts as
// data, while copy permit and pre-emphasis set their bits only on an explicit true, so an unknown
// answer leaves them clear.
quint8 ControlOf(const CdIo_t* cdio, track_t track)
{
    quint8 control = 0;
    if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO)
        control |= CdControlDataTrack;
    if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE)
        control |= kControlCopyPermitted;
    if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE)
        control |= kControlPreEmphasis;
    return control;
}

Q_LOGGING_CATEGORY(cdromLog, "kestrun.cdrom")

void LogLibcdioMessage(cdio_log_level_t level, const char message[])
{
    // Messages at warning level and above go to the warning log; the rest go to debug.
    if (level >= CDIO_LOG_WARN)
        qCWarning(cdromLog, "%s", message);
    else
        qCDebug(cdromLog, "%s", message);
}

} // namespace

void InitLibcdio()
{
    // call_once installs the handler before cdio_init, so any message from initialisation already
    // reaches Qt's log. Both steps happen once, however many threads open devices.
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler(LogLibcdioMessage);
        cdio_init();
    });
}

void LibcdioDevice::Destroy::operator()(_CdIo* cdio) const
{
    cdio_destroy(cdio);
}

LibcdioDevice::LibcdioDevice(Handle handle, QString path) : m_cdio(std::move(handle)), m_path(std::move(path)) {}

CdOpenResult LibcdioDevice::OpenDrive(const QString& devicePath)
{
    InitLibcdio();
    // encodeName gives the path in the file system's 8-bit encoding. DRIVER_LINUX fixes the driver
    // instead of letting libcdio probe for one.
    Handle handle(cdio_open(QFile::encodeName(devicePath).constData(), DRIVER_LINUX));
    if (!handle)
        return {nullptr, QStringLiteral("Cannot open %1").arg(devicePath)};
    return {std::unique_ptr<ICdDevice>(new LibcdioDevice(std::move(handle), devicePath)), {}};
}

bool LibcdioDevice::ReadToc(CdRawToc& raw)
{
    // Cleared first so that the bytes after the last written descriptor are zero.
    raw.fill(0);
    const track_t first = cdio_get_first_track_num(m_cdio.get());
    const track_t last = cdio_get_last_track_num(m_cdio.get());
    // Rejects track numbers that libcdio cannot report or that run backwards, and more than 99
    // tracks, which would not fit the table.
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || first < 1 || last < first
        || last - first + 1 > kMaxTracks)
        return false;
    const int count = last - first + 1;
    PutTocHeader(raw, first, last);
    // Runs count + 1 times, with the last pass for the lead-out. For example, tracks 1 to 3 give
    // descriptors 0, 1 and 2, and the lead-out goes at 3.
    for (int i = 0; i <= count; ++i) {
        const bool leadOut = i == count;
        const track_t track = leadOut ? track_t(CDIO_CDROM_LEADOUT_TRACK) : track_t(first + i);
        const lba_t lba = cdio_get_track_lba(m_cdio.get(), track);
        if (lba == CDIO_INVALID_LBA)
            return false;
        // The lead-out descriptor carries no control bits.
        PutTocDescriptor(raw, i, leadOut ? 0 : ControlOf(m_cdio.get(), track), track, lba);
    }
    return true;
}

int LibcdioDevice::LastSessionStart()
{
    lsn_t start = 0;
    // A failed query or a negative start falls back to 0.
    if (cdio_get_last_session(m_cdio.get(), &start) != DRIVER_OP_SUCCESS || start < 0)
        return 0;
    return start;
}

bool LibcdioDevice::ReadAudio(int lsn, int count, quint8* buffer)
{
    return cdio_read_audio_sectors(m_cdio.get(), buffer, lsn, uint32_t(count)) == DRIVER_OP_SUCCESS;
}

bool LibcdioDevice::MediaPresent()
{
    // TEST UNIT READY, with 0 asking for libcdio's default timeout; success means the drive
    // reports a medium ready.
    return mmc_test_unit_ready(m_cdio.get(), 0) == DRIVER_OP_SUCCESS;
}

CdDriveResult LibcdioDevice::Eject()
{
    CdIo_t* cdio = m_cdio.release();
    const driver_return_code_t code = cdio_eject_media(&cdio);
    m_cdio.reset(cdio); // libcdio frees the handle only when the disc went out
    if (code == DRIVER_OP_SUCCESS)
        return {true, {}};
    return {false, QStringLiteral("The system refused to eject the disc in %1: %2")
                       .arg(m_path, QString::fromLocal8Bit(cdio_driver_errmsg(code)))};
}

bool LibcdioDevice::LockDoor(bool lock)
{
    // PREVENT/ALLOW MEDIUM REMOVAL with persistent prevention off (false); lock decides whether
    // removal is prevented.
    return mmc_prevent_allow_medium_removal(m_cdio.get(), false, lock, 0) == DRIVER_OP_SUCCESS;
}
