// libFuzzer target: DecodeBmpFile on arbitrary bytes. A refused file says
// why; an accepted one holds width x height x 3 bytes.
#include "fuzz_file.h"
#include "assets/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RgbImage* image = nullptr;
    const platform::Result result = DecodeBmpFile(FuzzFile(".bmp", data, size).c_str(), &image);
    if (!image) {
        if (result.ok || result.what.empty()) __builtin_trap();
        return 0;
    }
    if (!result.clean() || image->width <= 0 || image->height <= 0) __builtin_trap();
    unsigned sum = 0;
    const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    for (size_t i = 0; i < bytes; i += 7) sum += image->pixels[i];
    sum += image->pixels[bytes - 1];
    volatile unsigned keep = sum;
    (void)keep;
    FreeRgbImage(image);
    return 0;
}
