// MP3 encoding with libmp3lame: 192 kbit/s constant rate, joint stereo, and
// LAME's info tag in the first frame. The tag records the encoder delay and
// the padding, so a gapless decoder (libmpg123, ffmpeg) returns exactly the
// rendered samples from position 0: the pictures stay on the beat.
#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "music/dsp.h"
#include "music/music.h"

namespace bake {
namespace music {

bool EncodeMp3(const StereoTrack& track, std::vector<uint8_t>* mp3, std::string* error) {
    mp3->clear();
    if (track.left.size() != track.right.size()) {
        *error = "channels of different lengths";
        return false;
    }
    lame_global_flags* lame = lame_init();
    if (!lame) {
        *error = "cannot start the MP3 encoder";
        return false;
    }
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, 192);
    lame_set_quality(lame, 5);  // LAME's standard speed/quality balance
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        *error = "the MP3 encoder rejected its settings";
        return false;
    }

    const size_t total = track.left.size();
    const size_t chunk = 8192;
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    bool ok = true;
    for (size_t at = 0; at < total && ok; at += chunk) {
        int count = static_cast<int>(std::min(chunk, total - at));
        int bytes = lame_encode_buffer_ieee_float(lame, track.left.data() + at, track.right.data() + at, count,
                                                  buffer.data(), static_cast<int>(buffer.size()));
        if (bytes < 0) {
            ok = false;
        } else {
            mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + bytes);
        }
    }
    if (ok) {
        int bytes = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (bytes < 0) {
            ok = false;
        } else {
            mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + bytes);
        }
    }
    if (ok) {
        // The encoder left an empty first frame for the tag; fill it in.
        unsigned char tag[2880];
        size_t size = lame_get_lametag_frame(lame, tag, sizeof tag);
        if (size == 0 || size > sizeof tag || size > mp3->size()) {
            ok = false;
        } else {
            std::memcpy(mp3->data(), tag, size);
        }
    }
    lame_close(lame);
    if (!ok) *error = "the MP3 encoder failed";
    return ok;
}

}  // namespace music
}  // namespace bake
