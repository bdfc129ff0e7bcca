// (stub until the loaders land)
#include "assets/bitmap_font.h"

void BitmapFont::Build(int32_t height) { screenHeight = height; }
void BitmapFont::Print(int, int, float, float, int, float, const char*) {}
void BitmapFont::DrawText(int, float, float, float, float, float, const char*) {}
