#pragma once
// One Ogg Vorbis stream written to an open file: headers with the comments first, then the
// audio handed in through the encoder's own buffers. Owns every libvorbis and libogg state.

#include "TagComments.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <QFile>
#include <vector>

// The bit rate the encoder accepts at that rate and channel count that lies nearest to the
// one asked for, in whole kbit/s; 0 when it accepts none there.
long NearestAcceptedBitrate(int channels, long rate, long bitrate);

class VorbisWriter {
public:
    // Raises ConvertError when the encoder refuses the settings.
    VorbisWriter(QFile& output, int channels, long rate, long bitrate);
    ~VorbisWriter();
    VorbisWriter(const VorbisWriter&) = delete;
    VorbisWriter& operator=(const VorbisWriter&) = delete;

    // The three header packets, the comments among them; raises ConvertError when writing fails,
    // as every call below does.
    void WriteHeaders(const std::vector<VorbisComment>& comments);
    // Per-channel buffers for up to frames frames of audio in -1 to 1.
    float** Buffer(int frames);
    // Encodes the frames written into the last buffer; frames must be above 0.
    void Wrote(int frames);
    // Ends the stream and writes its last pages.
    void Finish();

private:
    void WritePage(const ogg_page& page);
    void EncodeBlocks();

    QFile& m_output;
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
};
