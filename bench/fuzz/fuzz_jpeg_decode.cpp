// libFuzzer target: DecodeJpegFile on arbitrary bytes. Data libjpeg rejects
// must come back as null, never end the process. Run with -close_fd_mask=2
// to keep libjpeg's messages out of the log (crash reports still show).
#include <cstdlib>
#include <string>

#include "assets/texture_loader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = FuzzFile(".jpg", data, size);
    const std::string base = file.substr(0, file.size() - 4);
    RgbImage* image = DecodeJpegFile(base.c_str());
    if (!image) return 0;
    if (image->width <= 0 || image->height <= 0) __builtin_trap();
    const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    volatile unsigned keep = image->pixels[0] + image->pixels[bytes - 1];
    (void)keep;
    FreeRgbImage(image);
    return 0;
}
