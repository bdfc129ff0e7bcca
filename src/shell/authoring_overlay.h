// AuthoringOverlay: the hidden authors' tool. Right button with D held toggles
// it; it prints the frame rate and times and a readout of the show time, its
// section and the sync, draws the timeline slider with the A-B loop and its
// own cursor, and seeks the show in 1500 ms steps while playing. Its keys
// (Space, the loop's A, B and C, the arrows' steps) and the slider's seek go
// to the music player as commands; it writes no show time of its own.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "shell/music_player.h"

class BitmapFont;
class InputManager;

class AuthoringOverlay {
public:
    AuthoringOverlay(const InputManager& input, BitmapFont& font, MusicPlayer& music);

    // Before the music update: what the slider asked for as the last frame
    // was drawn, and what this frame's keys ask of the player (no keys
    // while hidden). Taken once.
    PlayerCommands Commands();

    // What the overlay shows of a frame.
    struct FrameInfo {
        float showTime = 0.0f;  // the frame's show time
        bool playing = true;    // the show is playing (not ending)
        float fps = 0.0f;       // the frame rate
        int loopCount = 0;      // the dance's counter
    };
    // Once per frame, after the scene: texts, the toggle, slider and cursor.
    void Draw(const FrameInfo& frame);
    // The toggle and the cursor read; draws the timeline and the cursor
    // while shown.
    void Update(const FrameInfo& frame);
    // The bar, the knob at the show time, the seek under the left button.
    void DrawTimeline(const FrameInfo& frame);
    // The cursor: the mask multiplies the picture, the colour adds to it.
    void DrawCursor(int w, int h);
    // The readout: show time in ms and m:ss.mmm, the section of the show,
    // frames per second, the drift of the music heard against the picture,
    // the loop and whether the show is paused.
    void FormatReadout(const FrameInfo& frame, char* line, size_t size) const;
    // The slider's x for show time t: 9 pixels per 1500 ms from x 50.
    static float SliderX(float t);
    // The A-B loop on the slider: the band between the marks (drawn under
    // the knob), or the marks' ticks (just above the knob, drawn after it).
    void DrawLoop(bool marks);

    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Where the knob stands on the slider.
    float knobX() const { return knobX_; }

    int32_t mouseX = 0;
    int32_t mouseY = 0;
    GLuint sliderTexture = 0;      // "veri/arabirim/dugme"
    GLuint cursorTexture = 0;      // "veri/arabirim/mouse.bmp"
    GLuint cursorMaskTexture = 0;  // "veri/arabirim/mousem.bmp"

private:
    const InputManager& input_;
    BitmapFont& font_;
    MusicPlayer& music_;
    bool visible_ = false;
    float knobX_ = 0.0f;
    // The slider's seek, for the next frame's commands.
    bool seekAsked_ = false;
    float seekMs_ = 0.0f;
};
