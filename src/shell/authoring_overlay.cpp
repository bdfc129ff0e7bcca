#include "shell/authoring_overlay.h"

#include <cstdio>

#include "assets/bitmap_font.h"
#include "scene/dance_scene.h"
#include "scene/scene_toolkit.h"
#include "window/gl_window.h"
#include "shell/music_player.h"
#include "timeline/cues.h"

namespace {

constexpr uint16_t kKeyD = 100;

// Texts: set 0, the font texture, unscaled.
constexpr int kFontSet = 0;
constexpr int kFontTexture = 11;
constexpr int kUnscaled = 3;

constexpr float kTimelineEnd = cue::kTimelineLength;
constexpr float kSeconds = 0.001f;              // ms to s
constexpr float kMinutes = 1.6666667e-05f;      // ms to min
constexpr float kTimelineShare = 1.0f / cue::kTimelineLength;
static_assert(kTimelineShare == 6.6666666e-06f, "the slider's factor as it always was");

// The slider: a 900-pixel bar from x 50; the knob moves 9 pixels per 1500 ms.
constexpr float kBarX = 50.0f;
constexpr int kStepPixels = 9;
constexpr int kStepMs = 1500;

}  // namespace

AuthoringOverlay::AuthoringOverlay(GlWindow& window, BitmapFont& font, ShowData& show, MusicPlayer& music,
                                   const DanceScene& dance)
    : window_(window), font_(font), show_(show), music_(music), dance_(dance) {}

void AuthoringOverlay::Draw() {
    Set2DMode(1);
    char line[192];
    if (show_.overlayVisible) {
        // The seconds and minutes are formed in double from the float time and
        // the float factors: 150000 ms shows as 150 s and 3 min (2.50000003;
        // a float product would round to exactly 2.5 and print 2).
        const double total = show_.edit.timelineLength;
        std::snprintf(line, sizeof line, "FPS: %f ,Toplam Sure ms: %0.f sn : %0.f dk: %0.f %d",
                      static_cast<double>(window_.timer.fps), total, total * kSeconds, total * kMinutes,
                      dance_.loopCount);
        font_.Print(kFontSet, kFontTexture, 50.0f, 50.0f, kUnscaled, 0.0f, line);
        const double edit = show_.edit.editTime;
        std::snprintf(line, sizeof line, "Edit Sure ms: %0.f sn : %0.f dk: %0.f", edit, edit * kSeconds,
                      edit * kMinutes);
        font_.Print(kFontSet, kFontTexture, 50.0f, 720.0f, kUnscaled, 0.0f, line);
        FormatReadout(line, sizeof line);
        font_.Print(kFontSet, kFontTexture, 50.0f, 75.0f, kUnscaled, 0.0f, line);
    }
    Update();
    if (show_.overlayVisible) {
        std::snprintf(line, sizeof line, "%0.f", static_cast<double>(show_.edit.showClock));
        font_.Print(kFontSet, kFontTexture, show_.knobX + 4.0f, 750.0f, kUnscaled, 0.0f, line);
    }
    Set2DMode(0);
}

void AuthoringOverlay::FormatReadout(char* line, size_t size) const {
    const float t = show_.edit.showClock;
    const uint32_t ms = t > 0.0f ? static_cast<uint32_t>(t) : 0u;
    int used = std::snprintf(line, size, "%u ms  %u:%02u.%03u  %s  %.1f fps  drift %+.0f ms", ms, ms / 60000u,
                             ms / 1000u % 60u, ms % 1000u, cue::SectionAt(t), static_cast<double>(window_.timer.fps),
                             static_cast<double>(music_.driftMs));
    if (used < 0 || static_cast<size_t>(used) >= size) return;
    const size_t rest = size - static_cast<size_t>(used);
    char* end = line + used;
    if (music_.loopActive()) {
        used = std::snprintf(end, rest, "  loop %.0f-%.0f ms", static_cast<double>(music_.loopStart),
                             static_cast<double>(music_.loopEnd));
    } else if (music_.hasLoopStart) {
        used = std::snprintf(end, rest, "  loop from %.0f ms", static_cast<double>(music_.loopStart));
    } else if (music_.hasLoopEnd) {
        used = std::snprintf(end, rest, "  loop to %.0f ms", static_cast<double>(music_.loopEnd));
    } else {
        used = 0;
    }
    if (used < 0 || static_cast<size_t>(used) >= rest) return;
    if (music_.paused) std::snprintf(end + used, rest - static_cast<size_t>(used), "  paused");
}

float AuthoringOverlay::SliderX(float t) {
    const float remaining = (kTimelineEnd - t) * kTimelineShare * 100.0f;  // percent still ahead
    return (100.0f - remaining) * 9.0f + kBarX;
}

void AuthoringOverlay::DrawLoop(bool marks) {
    if (!music_.hasLoopStart && !music_.hasLoopEnd) return;
    glColor3f(1.0f, 0.6f, 0.1f);
    const float start = SliderX(music_.loopStart);
    const float end = SliderX(music_.loopEnd);
    if (!marks) {
        // The band over the bar (under the knob), at least a pixel wide.
        if (music_.loopActive()) DrawQuad2D(sliderTexture, start, 733.0f, end - start > 1.0f ? end - start : 1.0f, 14.0f);
        return;
    }
    // Each mark a tick just above the knob's top edge, so it shows wherever
    // the knob stands.
    if (music_.hasLoopStart) DrawQuad2D(sliderTexture, start, 722.0f, 2.0f, 8.0f);
    if (music_.hasLoopEnd) DrawQuad2D(sliderTexture, end - 2.0f, 722.0f, 2.0f, 8.0f);
}

void AuthoringOverlay::Update() {
    // The timeline uses the cursor read in the previous frame.
    if (show_.overlayVisible) DrawTimeline();

    float& edit = show_.edit.editTime;
    if (edit <= 0.0f) edit = 0.0f;
    else if (edit >= kTimelineEnd) edit = kTimelineEnd;

    const InputManager& input = window_.input;
    if (input.KeyState(InputManager::kMouseRight) == InputManager::KeyPressed &&
        input.KeyState(kKeyD) != InputManager::KeyIdle)
        show_.overlayVisible = !show_.overlayVisible;

    input.MousePosition(&mouseX, &mouseY);
    if (show_.overlayVisible) DrawCursor(30, 40);
}

void AuthoringOverlay::DrawTimeline() {
    glColor3f(0.4f, 0.4f, 0.4f);
    DrawQuad2D(sliderTexture, kBarX, 735.0f, 900.0f, 10.0f);

    DrawLoop(false);

    glColor3f(0.7f, 0.7f, 0.7f);
    show_.knobX = SliderX(music_.Now());
    DrawQuad2D(sliderTexture, show_.knobX, 730.0f, 80.0f, 20.0f);
    DrawLoop(true);

    // Click or drag on the slider: pause there, at the 1500 ms step at or
    // left of the cursor.
    if (PointInRect(kBarX, 680.0f, 900.0f, 90.0f, static_cast<float>(mouseX), static_cast<float>(mouseY)) &&
        window_.LeftButtonDown() && show_.showState == Playing) {
        music_.PauseAt(static_cast<float>((mouseX - static_cast<int32_t>(kBarX)) / kStepPixels * kStepMs));
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    font_.Print(kFontSet, kFontTexture, 15.0f, 745.0f, kUnscaled, 0.0f, "0 ms");
    font_.Print(kFontSet, kFontTexture, 955.0f, 745.0f, kUnscaled, 0.0f, "150000 ms");
}

void AuthoringOverlay::DrawCursor(int w, int h) {
    glColor3f(1.0f, 1.0f, 1.0f);
    window_.input.MousePosition(&mouseX, &mouseY);
    const float x = static_cast<float>(mouseX);
    const float y = static_cast<float>(mouseY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);  // the picture times the mask
    DrawQuad2D(cursorMaskTexture, x, y, static_cast<float>(w), static_cast<float>(h));
    glBlendFunc(GL_ONE, GL_ONE);  // plus the cursor's colours
    DrawQuad2D(cursorTexture, x, y, static_cast<float>(w), static_cast<float>(h));
    glDisable(GL_BLEND);
}
