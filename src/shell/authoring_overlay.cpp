#include "shell/authoring_overlay.h"

#include <cstdio>

#include "assets/bitmap_font.h"
#include "input/input_manager.h"
#include "scene/scene_toolkit.h"
#include "shell/music_player.h"
#include "timeline/cues.h"

namespace {

constexpr uint16_t kKeyD = 100;
constexpr uint16_t kSpaceKey = 32;
// A, B and C for the loop; the left and right arrows step a frame, down and
// up a beat.
constexpr uint16_t kLoopStartKey = 97;   // A
constexpr uint16_t kLoopEndKey = 98;     // B
constexpr uint16_t kLoopClearKey = 99;   // C
constexpr uint16_t kFrameBackKey = 134;  // LEFT ARROW
constexpr uint16_t kFrameOnKey = 135;    // RIGHT ARROW
constexpr uint16_t kBeatOnKey = 136;     // UP ARROW
constexpr uint16_t kBeatBackKey = 137;   // DOWN ARROW

constexpr float kFrameMs = 20.0f;  // one frame at 50 frames a second
constexpr float kBeatMs = cue::kBeatMs;  // one beat of the music

// Texts: set 0, the font texture, unscaled.
constexpr int kFontSet = 0;
constexpr int kFontTexture = 11;
constexpr int kUnscaled = 3;

constexpr float kTimelineEnd = cue::kTimelineLength;
constexpr float kSeconds = 0.001f;              // ms to s
constexpr float kMinutes = 1.6666667e-05f;      // ms to min
constexpr float kTimelineShare = 1.0f / cue::kTimelineLength;

// The slider: a 900-pixel bar from x 50, a hundred steps of 9 pixels; the
// knob moves 9 pixels per hundredth of the timeline (1500 ms).
constexpr float kBarX = 50.0f;
constexpr int kStepPixels = 9;
constexpr int kStepMs = static_cast<int>(kTimelineEnd) / 100;

}  // namespace

AuthoringOverlay::AuthoringOverlay(const InputManager& input, BitmapFont& font, MusicPlayer& music)
    : input_(input), font_(font), music_(music) {}

PlayerCommands AuthoringOverlay::Commands() {
    PlayerCommands commands;
    if (seekAsked_) commands.push_back({PlayerCommand::PauseAt, seekMs_});
    seekAsked_ = false;
    if (!visible_) return commands;
    auto pressed = [this](uint16_t code) { return input_.KeyState(code) == InputManager::KeyPressed; };
    if (pressed(kSpaceKey)) commands.push_back({PlayerCommand::PauseOrResume, 0.0f});
    if (pressed(kLoopStartKey)) commands.push_back({PlayerCommand::MarkLoopStart, 0.0f});
    if (pressed(kLoopEndKey)) commands.push_back({PlayerCommand::MarkLoopEnd, 0.0f});
    if (pressed(kLoopClearKey)) commands.push_back({PlayerCommand::ClearLoop, 0.0f});
    if (pressed(kFrameBackKey)) commands.push_back({PlayerCommand::Step, -kFrameMs});
    if (pressed(kFrameOnKey)) commands.push_back({PlayerCommand::Step, kFrameMs});
    if (pressed(kBeatBackKey)) commands.push_back({PlayerCommand::Step, -kBeatMs});
    if (pressed(kBeatOnKey)) commands.push_back({PlayerCommand::Step, kBeatMs});
    return commands;
}

void AuthoringOverlay::Draw(const FrameInfo& frame) {
    Set2DMode(1);
    char line[192];
    if (visible_) {
        // The seconds and minutes are formed in double from the float time and
        // the float factors: 150000 ms shows as 150 s and 3 min (2.50000003;
        // a float product would round to exactly 2.5 and print 2).
        const double total = kTimelineEnd;
        std::snprintf(line, sizeof line, "FPS: %f ,Toplam Sure ms: %0.f sn : %0.f dk: %0.f %d",
                      static_cast<double>(frame.fps), total, total * kSeconds, total * kMinutes,
                      frame.loopCount);
        font_.Print(kFontSet, kFontTexture, 50.0f, 50.0f, kUnscaled, 0.0f, line);
        const double edit = music_.editTime();
        std::snprintf(line, sizeof line, "Edit Sure ms: %0.f sn : %0.f dk: %0.f", edit, edit * kSeconds,
                      edit * kMinutes);
        font_.Print(kFontSet, kFontTexture, 50.0f, 720.0f, kUnscaled, 0.0f, line);
        FormatReadout(frame, line, sizeof line);
        font_.Print(kFontSet, kFontTexture, 50.0f, 75.0f, kUnscaled, 0.0f, line);
    }
    Update(frame);
    if (visible_) {
        std::snprintf(line, sizeof line, "%0.f", static_cast<double>(frame.showTime));
        font_.Print(kFontSet, kFontTexture, knobX_ + 4.0f, 750.0f, kUnscaled, 0.0f, line);
    }
    Set2DMode(0);
}

void AuthoringOverlay::FormatReadout(const FrameInfo& frame, char* line, size_t size) const {
    const float t = frame.showTime;
    const uint32_t ms = t > 0.0f ? static_cast<uint32_t>(t) : 0u;
    int used = std::snprintf(line, size, "%u ms  %u:%02u.%03u  %s  %.1f fps  drift %+.0f ms", ms, ms / 60000u,
                             ms / 1000u % 60u, ms % 1000u, cue::SectionAt(t), static_cast<double>(frame.fps),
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

void AuthoringOverlay::Update(const FrameInfo& frame) {
    // The timeline uses the cursor read in the previous frame.
    if (visible_) DrawTimeline(frame);

    if (input_.KeyState(InputManager::kMouseRight) == InputManager::KeyPressed &&
        input_.KeyState(kKeyD) != InputManager::KeyIdle)
        visible_ = !visible_;

    input_.MousePosition(&mouseX, &mouseY);
    if (visible_) DrawCursor(30, 40);
}

void AuthoringOverlay::DrawTimeline(const FrameInfo& frame) {
    glColor3f(0.4f, 0.4f, 0.4f);
    DrawQuad2D(sliderTexture, kBarX, 735.0f, 900.0f, 10.0f);

    DrawLoop(false);

    glColor3f(0.7f, 0.7f, 0.7f);
    knobX_ = SliderX(frame.showTime);
    DrawQuad2D(sliderTexture, knobX_, 730.0f, 80.0f, 20.0f);
    DrawLoop(true);

    // Click or drag on the slider: pause there, at the 1500 ms step at or
    // left of the cursor (the next frame's first command).
    if (PointInRect(kBarX, 680.0f, 900.0f, 90.0f, static_cast<float>(mouseX), static_cast<float>(mouseY)) &&
        input_.KeyState(InputManager::kMouseLeft) != 0 && frame.playing) {
        seekAsked_ = true;
        seekMs_ = static_cast<float>((mouseX - static_cast<int32_t>(kBarX)) / kStepPixels * kStepMs);
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    font_.Print(kFontSet, kFontTexture, 15.0f, 745.0f, kUnscaled, 0.0f, "0 ms");
    char end[32];
    std::snprintf(end, sizeof end, "%.0f ms", static_cast<double>(kTimelineEnd));
    font_.Print(kFontSet, kFontTexture, 955.0f, 745.0f, kUnscaled, 0.0f, end);
}

void AuthoringOverlay::DrawCursor(int w, int h) {
    glColor3f(1.0f, 1.0f, 1.0f);
    input_.MousePosition(&mouseX, &mouseY);
    const float x = static_cast<float>(mouseX);
    const float y = static_cast<float>(mouseY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);  // the picture times the mask
    DrawQuad2D(cursorMaskTexture, x, y, static_cast<float>(w), static_cast<float>(h));
    glBlendFunc(GL_ONE, GL_ONE);  // plus the cursor's colours
    DrawQuad2D(cursorTexture, x, y, static_cast<float>(w), static_cast<float>(h));
    glDisable(GL_BLEND);
}
