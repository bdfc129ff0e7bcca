#include "window/frame_capture.h"

#include <GL/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "window/canvas.h"

void FrameCapture::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
}

void FrameCapture::Read() {
    if (!pixels_.empty()) canvas::ReadTarget(pixels_.data());
}

bool FrameCapture::WritePng(const std::string& path) const {
    return WriteRgbPng(path, width_, height_, pixels_.data());
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* bottomUpRgb) {
    const std::string temp = path + ".tmp";
    std::string why;
    FILE* file = platform::OpenForWriting(temp, &why);
    if (!file) {
        platform::ReportFile(path.c_str(), "cannot write", why.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;  // survives libpng's error longjmp
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * 3;
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, const_cast<png_bytep>(bottomUpRgb + stride * static_cast<size_t>(row)));
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || !platform::MoveIntoPlace(temp, path, nullptr)) {
        platform::ReportFile(path.c_str(), "cannot write");
        platform::RemoveFile(temp);
        return false;
    }
    return true;
}
