/*
 * Encodes a generated sine tone with LAME and writes it as one MP3 file. The whole file is first
 * built in memory: an optional ID3v2 tag, the audio frames, then an optional ID3v1 tag. The first
 * audio frame is then overwritten with the finished LAME tag, and the bytes go to disk in one
 * write. A failed setup, open or write gives an empty path.
 */
#include "platform/mp3_fixture.h"

#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The folder is made on the first call and shared by later calls in the process; if mkdtemp fails,
// /tmp itself is used.
std::string TestTempDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/zelvane-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

std::string WriteToneMp3(const std::string& path, const ToneMp3& tone) {
    lame_global_flags* lame = lame_init();
    if (!lame) return {};
    lame_set_in_samplerate(lame, tone.rate);
    lame_set_out_samplerate(lame, tone.rate);
    lame_set_num_channels(lame, tone.channels);
    lame_set_mode(lame, tone.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 7);
    if (tone.vbr) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 4);
    } else {
        // For example, 44100 Hz gets 128 kbit/s and 22050 Hz gets 64.
        lame_set_brate(lame, tone.rate > 32000 ? 128 : 64);
    }
    lame_set_bWriteVbrTag(lame, 1);
    // LAME must not add the ID3 tags itself: they are placed by hand below, so that the start of
    // the first frame is known.
    lame_set_write_id3tag_automatic(lame, 0);
    if (tone.id3) {
        id3tag_init(lame);
        id3tag_add_v2(lame);
        id3tag_set_title(lame, "Test tone");
        id3tag_set_artist(lame, "Zelvane tests");
    }
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }

    std::vector<unsigned char> out;
    if (tone.id3) {
        unsigned char tag[4096];
        const size_t size = lame_get_id3v2_tag(lame, tag, sizeof tag);
        out.insert(out.end(), tag, tag + (size <= sizeof tag ? size : 0));
    }
    // Where the first frame starts; 0 without ID3.
    const size_t tagEnd = out.size();

    std::vector<short> left(static_cast<size_t>(tone.samples)), right(static_cast<size_t>(tone.samples));
    for (int i = 0; i < tone.samples; ++i) {
        const double t = static_cast<double>(i) / tone.rate;
        left[static_cast<size_t>(i)] = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
        right[static_cast<size_t>(i)] = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * 660.0 * t));
    }
    // LAME's worst-case size: 44100 samples need 55125 + 7200 = 62325 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * tone.samples + 7200));
    int n = lame_encode_buffer(lame, left.data(), tone.channels == 2 ? right.data() : nullptr, tone.samples,
                               buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // The flush brings out the last frames, which must precede the ID3v1 tag at the file's end.
    n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    if (tone.id3) {
        unsigned char tag[256];
        const size_t size = lame_get_id3v1_tag(lame, tag, sizeof tag);
        out.insert(out.end(), tag, tag + (size <= sizeof tag ? size : 0));
    }
    // The LAME tag replaces the first (placeholder) frame after the ID3v2 tag.
    unsigned char frame[2880];
    // Asked for after the flush, when the length and padding are known, and before lame_close
    // frees the encoder.
    const size_t frameSize = lame_get_lametag_frame(lame, frame, sizeof frame);
    if (frameSize > 0 && frameSize <= sizeof frame && tagEnd + frameSize <= out.size()) {
        std::copy(frame, frame + frameSize, out.begin() + static_cast<long>(tagEnd));
    }
    lame_close(lame);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    return ok ? path : std::string();
}
