// The picture readers, one row per picture kind of the content table
// (timeline/content_files.h): how a file of that kind becomes RGB rows, and
// how its texture is filtered. A new picture format is a reader of its own
// in this folder, a row here and a kind in the content table.
#pragma once

#include "platform/result.h"
#include "platform/rgb_image.h"
#include "timeline/content_files.h"
#include "window/texture_upload.h"

struct PictureReader {
    content::Kind kind;
    // Reads the picture the show names `name` into *image (released with
    // FreeRgbImage); says nothing itself.
    platform::Result (*decode)(const char* name, RgbImage** image);
    TextureFiltering filtering;
};

// The reader for a kind, or null when that kind is no picture.
const PictureReader* PictureReaderFor(content::Kind kind);
