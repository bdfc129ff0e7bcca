// (stub until the overlay lands)
#include "shell/authoring_overlay.h"

AuthoringOverlay::AuthoringOverlay(GlWindow& window, BitmapFont& font, ShowData& show, MusicPlayer& music,
                                   const DanceScene& dance)
    : window_(window), font_(font), show_(show), music_(music), dance_(dance) {}
void AuthoringOverlay::Draw() {}
void AuthoringOverlay::Update() {}
void AuthoringOverlay::DrawTimeline() {}
void AuthoringOverlay::DrawCursor(int, int) {}
