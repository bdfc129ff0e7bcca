/*
 * Reads the finished picture into a buffer and encodes it as a PNG. Resize must come first, as it
 * makes the buffer that Read fills and WritePng hands to WriteRgbPng. Errors during encoding,
 * whether from the file or from libpng, leave the encoder by longjmp and end as one reason in the
 * Result; the output is committed only after a complete encode.
 */
#include "window/frame_capture.h"

#include <GL/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/output_file.h"
#include "window/canvas.h"

void FrameCapture::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    // Widened before multiplying: 40000 x 20000 x 3 is 2,400,000,000, more than a 32-bit int
    // holds.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
}

void FrameCapture::Read() {
    // ReadTarget gets only a pointer, so the size given to Resize must match the target's.
    if (!pixels_.empty()) canvas::ReadTarget(pixels_.data());
}

platform::Result FrameCapture::WritePng(const std::string& path) const {
    return WriteRgbPng(path, width_, height_, pixels_.data());
}

namespace {

// libpng writes through here, so a failed write keeps the system's reason,
// and its errors end the write through a longjmp instead of a line of its own.
struct PngSink {
    FILE* file;
    int error;       // errno of the first failed write
    char what[128];  // libpng's own complaint
};

void WritePngBytes(png_structp png, png_bytep data, png_size_t size) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, size, sink->file) != size) {
        if (!sink->error) sink->error = errno ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Must exist though empty: for a null flush function libpng puts in its own, which would take the
// sink for a FILE.
void FlushPng(png_structp) {}

void PngError(png_structp png, png_const_charp message) {
    PngSink* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (!sink->what[0]) std::snprintf(sink->what, sizeof sink->what, "%s", message);
    // libpng does not expect its error function to return; this lands at the setjmp in
    // WriteRgbPng.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

platform::Result WriteRgbPng(const std::string& path, int width, int height, const uint8_t* bottomUpRgb) {
    platform::ReplacingFile out;
    const platform::Result created = out.Create(path);
    if (!created) return platform::Result::Fail(path, "cannot write", created.reason);
    // Built before the setjmp, like out, so that the longjmp skips no destructor. Keep such
    // objects out of the encoding block.
    std::string why;
    PngSink sink = {out.stream(), 0, {0}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;  // survives libpng's error longjmp
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_set_write_fn(png, &sink, WritePngBytes, FlushPng);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * 3;
        // With 1024 x 768 the stride is 3072 and the first row written starts at byte 2,356,224,
        // the picture's top.
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, const_cast<png_bytep>(bottomUpRgb + stride * static_cast<size_t>(row)));
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) {
        why = sink.error ? std::strerror(sink.error) : sink.what[0] ? sink.what : "the picture could not be encoded";
    } else {
        const platform::Result committed = out.Commit();
        if (!committed) {
            why = committed.reason;
            ok = false;
        }
    }
    if (!ok) {
        out.Discard();
        return platform::Result::Fail(path, "cannot write", why);
    }
    return platform::Result();
}
