/*
 * Encodes pictures in memory as JPEG or BMP, then writes the finished bytes to a file in one call.
 * The two write functions turn the Image into RGB bytes first and return the result of the file
 * write.
 */
#include "pictures/writers.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "common/files.h"

namespace pictures {

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and enlarges it as needed; it belongs to this function, which
    // frees it at the end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that comes first; quality and sampling
    // then override them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    // Full-resolution chroma: the pictures are full of thin saturated detail.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg advances next_scanline itself as rows are accepted.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last data and sets the final size, so the copy must come after it.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodeBmp24(const std::vector<uint8_t>& rgb, int width, int height) {
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
    const uint32_t rowBytes = (uint32_t(width) * 3u + 3u) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    bake::ByteWriter w;
    // File header.
    w.U8('B');
    w.U8('M');
    // Both headers plus the padded rows: a 2 x 2 picture has 8-byte rows, so 54 + 16 = 70.
    w.U32(14u + 40u + imageBytes);
    w.U16(0);
    w.U16(0);
    w.U32(14u + 40u);
    // Information header (40 bytes).
    w.U32(40);
    w.I32(width);
    w.I32(height);  // positive: bottom row first
    w.U16(1);       // planes
    w.U16(24);      // bits per pixel
    w.U32(0);       // no compression
    w.U32(imageBytes);
    w.I32(2835);  // 72 dpi
    w.I32(2835);
    w.U32(0);
    w.U32(0);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = &rgb[size_t(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            // BMP stores each pixel as blue, green, red, the reverse of the input.
            w.U8(row[x * 3 + 2]);
            w.U8(row[x * 3 + 1]);
            w.U8(row[x * 3 + 0]);
        }
        for (uint32_t p = uint32_t(width) * 3u; p < rowBytes; ++p) w.U8(0);
    }
    return w.bytes;
}

bool WriteJpeg(const std::string& path, const Image& img, int quality) {
    return bake::WriteFile(path, EncodeJpeg(ToBytes(img), img.width, img.height, quality));
}

bool WriteBmp(const std::string& path, const Image& img) {
    return bake::WriteFile(path, EncodeBmp24(ToBytes(img), img.width, img.height));
}

}  // namespace pictures
