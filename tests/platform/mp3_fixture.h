// Small MP3 files made at test time with LAME from a generated tone.
#pragma once

#include <string>

struct ToneMp3 {
    int rate = 44100;
    int channels = 2;
    int samples = 44100;  // per channel
    bool vbr = false;
    bool id3 = false;
};

// Writes the file and returns its path (empty on failure). The LAME/Info tag
// carries the encoder delay and padding, so decoders see exactly `samples`.
std::string WriteToneMp3(const std::string& path, const ToneMp3& tone);

// A fresh temporary folder for one test binary.
std::string TestTempDir();
