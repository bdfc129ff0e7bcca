// libFuzzer target: ReadBmpImage on arbitrary bytes. A refused file reports
// exactly one message; an accepted one holds width x height x 3 bytes.
#include "fuzz_file.h"
#include "platform/bmp_reader.h"
#include "platform/message_box.h"

namespace {
int gMessages = 0;
void Count(void*, const char*, const char*) { ++gMessages; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::SetMessageSink(&Count, nullptr);
    gMessages = 0;
    RgbImage* image = ReadBmpImage(FuzzFile(".bmp", data, size).c_str());
    if (!image) {
        if (gMessages != 1) __builtin_trap();
        return 0;
    }
    if (gMessages != 0 || image->width <= 0 || image->height <= 0) __builtin_trap();
    unsigned sum = 0;
    const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    for (size_t i = 0; i < bytes; i += 7) sum += image->pixels[i];
    sum += image->pixels[bytes - 1];
    volatile unsigned keep = sum;
    (void)keep;
    FreeRgbImage(image);
    return 0;
}
