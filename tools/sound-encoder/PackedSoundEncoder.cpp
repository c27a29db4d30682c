/*
 * Turns PCM into a complete Ogg Vorbis stream in memory and can put the packed-sound header in
 * front of it. Samples pass through the Vorbis analysis into packets, the packets into Ogg pages,
 * and Append collects the pages. The three header packets must go in before any audio, and the
 * encoder must be told that the input has ended before the last pages are complete.
 */
#include "PackedSoundEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

namespace {
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> EncodeVorbis(const int16_t* samples, uint32_t frames, int channels, int rate, float quality) {
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 2 || rate <= 0) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The fixed serial number marks all pages as one logical stream and does not vary between
    // runs.
    ogg_stream_init(&stream, 0x56454C4D);

    ogg_packet identification, commentPacket, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &setup);
    // Flushing forces the headers out even if their page is not full, because Vorbis audio has to
    // begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const uint32_t portion = 1024;
    uint32_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames are fed as 1024, 1024 and 452, and then a count of 0 ends the input.
        uint32_t count = frames - done < portion ? frames - done : portion;
        if (count == 0) {
            // Zero samples tell the encoder that the input is over, so it can mark its last packet
            // as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (uint32_t i = 0; i < count; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Interleaved samples are split into one buffer per channel and scaled to -1.0
                    // up to just below 1.0.
                    buffer[c][i] = samples[(static_cast<size_t>(done) + i) * channels + c] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // The pass that signalled the end is the last one, even if no page marked as final has
        // come out by then.
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> WrapPackedSound(const std::vector<uint8_t>& ogg, uint32_t pcmLength) {
    std::vector<uint8_t> out = {'M', 'R', 'V', 0};
    // The length is stored low byte first: 0x00012345 becomes 45 23 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(pcmLength >> (8 * i)));
    out.insert(out.end(), ogg.begin(), ogg.end());
    return out;
}
