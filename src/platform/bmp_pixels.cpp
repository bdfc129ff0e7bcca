/*
 * Turns a BMP file's bytes into a bottom-up RGB image by way of two SDL surfaces. SDL decodes from
 * memory, a second surface brings the result to 24-bit, and its rows are copied in reverse order
 * into our own block. Each failure frees what is held and leaves the output null.
 */
#include "platform/bmp_pixels.h"

#include <SDL.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace platform {

Result DecodeBmpPixels(std::string bytes, RgbImage** out) {
    *out = nullptr;
    if (bytes.size() > size_t(INT32_MAX)) return Result::Fail("", "not decoded", "larger than 2 GiB");
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* decoded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    // The decoded surface owns its pixels, so the file's bytes can go before the conversion
    // allocates more.
    std::string().swap(bytes);
    SDL_Surface* rgb = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (decoded) SDL_FreeSurface(decoded);
    if (!rgb) {
        const char* why = SDL_GetError();
        return Result::Fail("", std::strcmp(why, "Out of memory") == 0 ? kBmpOutOfMemory : "not decoded", why);
    }

    const int width = rgb->w;
    const int height = rgb->h;
    const size_t rowBytes = size_t(width) * 3;
    RgbImage* image = AllocateRgbImage(width, height);
    if (!image) {
        SDL_FreeSurface(rgb);
        return Result::Fail("", kBmpOutOfMemory);
    }
    // The surface's rows run from the top; ours start at the bottom.
    bool locked = SDL_MUSTLOCK(rgb) ? SDL_LockSurface(rgb) == 0 : true;
    if (locked) {
        const uint8_t* source = static_cast<const uint8_t*>(rgb->pixels);
        for (int row = 0; row < height; ++row) {
            // SDL may pad rows, so the source steps by pitch: at width 5, 15 bytes are copied from
            // a 16-byte row.
            std::memcpy(image->pixels + size_t(row) * rowBytes,
                        source + size_t(height - 1 - row) * size_t(rgb->pitch), rowBytes);
        }
        if (SDL_MUSTLOCK(rgb)) SDL_UnlockSurface(rgb);
    }
    SDL_FreeSurface(rgb);
    if (!locked) {
        FreeRgbImage(image);
        return Result::Fail("", "not decoded", "the surface could not be locked");
    }
    *out = image;
    return Result();
}

}  // namespace platform
