// Reads the back buffer after a frame is drawn and writes it as a PNG (top
// row first). The pixel buffer is made once, up front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

class FrameCapture {
public:
    // The size of the whole target the picture lands on.
    void Resize(int width, int height);
    // Reads the whole target (the back buffer or the off-screen picture,
    // resolved when multisampled) into memory.
    void Read();
    // Writes what Read took; on failure the result names the file and why.
    platform::Result WritePng(const std::string& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // RGB rows, bottom row first, as GL reads them.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Writes RGB rows (bottom row first) as an 8-bit RGB PNG, top row first.
platform::Result WriteRgbPng(const std::string& path, int width, int height, const uint8_t* bottomUpRgb);
