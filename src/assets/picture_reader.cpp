#include "assets/picture_reader.h"

#include "assets/bmp_reader.h"
#include "assets/jpeg_reader.h"

namespace {

// BMP pictures go up as one level, linear; JPEG pictures as a full mipmap
// chain, trilinear.
constexpr PictureReader kReaders[] = {
    {content::Kind::BmpPicture, DecodeBmpFile, TextureFiltering::Linear},
    {content::Kind::JpegPicture, DecodeJpegFile, TextureFiltering::Mipmapped},
};

}  // namespace

const PictureReader* PictureReaderFor(content::Kind kind) {
    for (const PictureReader& reader : kReaders)
        if (reader.kind == kind) return &reader;
    return nullptr;
}
