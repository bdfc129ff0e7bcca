// libFuzzer target: DecodeJpegFile on arbitrary bytes. Data libjpeg rejects
// must come back as null with a reason, never end the process.
#include <cstdlib>
#include <string>

#include "assets/jpeg_reader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = FuzzFile(".jpg", data, size);
    const std::string base = file.substr(0, file.size() - 4);
    RgbImage* image = nullptr;
    const platform::Result result = DecodeJpegFile(base.c_str(), &image);
    if (!image) {
        if (result.ok || result.what.empty()) __builtin_trap();
        return 0;
    }
    if (image->width <= 0 || image->height <= 0) __builtin_trap();
    const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    volatile unsigned keep = image->pixels[0] + image->pixels[bytes - 1];
    (void)keep;
    FreeRgbImage(image);
    return 0;
}
