/*
 * Drives libvorbis and libogg to write one Ogg Vorbis stream. NearestAcceptedBitrate probes
 * throwaway encoder setups to find a bit rate the encoder takes, and VorbisWriter then builds its
 * stream state with that rate. The calls must run in order: construct, WriteHeaders once, then
 * Buffer and Wrote pairs, then Finish. Each pass through EncodeBlocks turns finished blocks into
 * packets and pages, and WritePage sends every page to the QFile, raising OGG_OUTPUT_FAILED with
 * the errno of the failed write.
 */
#include "VorbisWriter.h"

#include "ConvertError.h"
#include "vcl/core/WriteAll.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>

namespace {

// The search grid runs from 1 to 1000 kbit/s in 1 kbit/s steps, which makes at most 1000 probes.
constexpr long BitrateStep = 1000;
constexpr long HighestBitrate = 1000000;

// An average bit rate without hard management: the bit-rate manager would otherwise encode
// every block at each of its candidate sizes, several times slower for no audible gain.
bool SetUpAverageBitrate(vorbis_info& info, int channels, long rate, long bitrate)
{
    // A nonzero result from any of the three calls rejects the settings; setup_init must come
    // after the control call for it to take effect.
    return vorbis_encode_setup_managed(&info, channels, rate, -1, bitrate, -1) == 0
        && vorbis_encode_ctl(&info, OV_ECTL_RATEMANAGE2_SET, nullptr) == 0 && vorbis_encode_setup_init(&info) == 0;
}

bool Accepts(int channels, long rate, long bitrate)
{
    // Each probe uses its own vorbis_info and clears it, so no probe affects the next one or the
    // writer.
    vorbis_info info;
    vorbis_info_init(&info);
    const bool accepted = SetUpAverageBitrate(info, channels, rate, bitrate);
    vorbis_info_clear(&info);
    return accepted;
}

} // namespace

ConvertError OutputFailed()
{
    // errno is read when this is built, so it must be called right after the failing write.
    return ConvertError{OGG_OUTPUT_FAILED, errno};
}

long NearestAcceptedBitrate(int channels, long rate, long bitrate)
{
    if (Accepts(channels, rate, bitrate))
        return bitrate;
    // The accepted rates form one range per sample rate; trying each step is quick.
    long nearest = 0;
    for (long candidate = BitrateStep; candidate <= HighestBitrate; candidate += BitrateStep) {
        // The strict comparison keeps the lower candidate on a tie: asking for 44500 when both
        // 44000 and 45000 are accepted yields 44000.
        if (Accepts(channels, rate, candidate) && (nearest == 0 || std::labs(candidate - bitrate) < std::labs(nearest - bitrate)))
            nearest = candidate;
    }
    // Stays 0 when no step from 1000 to 1000000 is accepted.
    return nearest;
}

VorbisWriter::VorbisWriter(QFile& output, int channels, long rate, long bitrate) : m_output(output)
{
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    // The random stream serial number is masked to a non-negative 31-bit value.
    ogg_stream_init(&m_stream, int(QRandomGenerator::global()->generate() & 0x7fffffff));
    if (!SetUpAverageBitrate(m_info, channels, rate, bitrate) || vorbis_analysis_init(&m_dsp, &m_info) != 0) {
        // A throwing constructor runs no destructor, so the three states initialised so far are
        // released here; m_dsp and m_block are not set up yet.
        ogg_stream_clear(&m_stream);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        throw ConvertError{OGG_NOT_ENCODABLE};
    }
    // From here on every state is live, and the destructor clears all five.
    vorbis_block_init(&m_dsp, &m_block);
}

void VorbisWriter::WriteHeaders(const std::vector<VorbisComment>& comments)
{
    for (const VorbisComment& comment : comments)
        vorbis_comment_add_tag(&m_comment, comment.name.constData(), comment.value.constData());

    ogg_packet identification, commentPacket, codebooks;
    // Produces the identification, comment and codebook packets; the comment packet carries the
    // tags added above.
    vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &commentPacket, &codebooks);
    ogg_stream_packetin(&m_stream, &identification);
    ogg_stream_packetin(&m_stream, &commentPacket);
    ogg_stream_packetin(&m_stream, &codebooks);
    // The audio starts on a page of its own.
    ogg_page page;
    while (ogg_stream_flush(&m_stream, &page) != 0)
        WritePage(page);
}

VorbisWriter::~VorbisWriter()
{
    ogg_stream_clear(&m_stream);
    // The block is cleared before the dsp state it was initialised from.
    vorbis_block_clear(&m_block);
    vorbis_dsp_clear(&m_dsp);
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
}

float** VorbisWriter::Buffer(int frames)
{
    // The returned buffers are meant to be filled before the matching Wrote call.
    return vorbis_analysis_buffer(&m_dsp, frames);
}

void VorbisWriter::Wrote(int frames)
{
    vorbis_analysis_wrote(&m_dsp, frames);
    EncodeBlocks();
}

void VorbisWriter::Finish()
{
    // Zero frames marks the end of input, so the encoder emits its last blocks and an
    // end-of-stream packet.
    vorbis_analysis_wrote(&m_dsp, 0);
    EncodeBlocks();
}

void VorbisWriter::EncodeBlocks()
{
    // Returns 1 for each block that is ready; the inner loops pass each of its packets through the
    // stream.
    while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
        vorbis_analysis(&m_block, nullptr);
        vorbis_bitrate_addblock(&m_block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
            ogg_stream_packetin(&m_stream, &packet);
            ogg_page page;
            // pageout gives only full pages and leaves partial data buffered for later.
            while (ogg_stream_pageout(&m_stream, &page) != 0)
                WritePage(page);
        }
    }
    // Once the end-of-stream packet is in, the final partial page is flushed; before that the
    // method returns and keeps buffering.
    if (ogg_stream_eos(&m_stream) == 0)
        return;
    ogg_page page;
    while (ogg_stream_flush(&m_stream, &page) != 0)
        WritePage(page);
}

void VorbisWriter::WritePage(const ogg_page& page)
{
    // The header goes first and then the body; a short write of either one throws.
    if (WriteAll(m_output, reinterpret_cast<const char*>(page.header), page.header_len) != page.header_len
        || WriteAll(m_output, reinterpret_cast<const char*>(page.body), page.body_len) != page.body_len)
        throw OutputFailed();
}
