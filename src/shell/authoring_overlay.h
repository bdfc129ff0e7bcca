// AuthoringOverlay: the hidden authors' tool. Right button with D held toggles
// it; it prints the frame rate and times and a readout of the show time, its
// section and the sync, draws the timeline slider with the A-B loop and its
// own cursor, and seeks the show in 1500 ms steps while playing.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "shell/show_state.h"

class GlWindow;
class BitmapFont;
class MusicPlayer;
class DanceScene;

class AuthoringOverlay {
public:
    AuthoringOverlay(GlWindow& window, BitmapFont& font, ShowData& show, MusicPlayer& music,
                     const DanceScene& dance);

    // Once per frame, after the scene: texts, the toggle, slider and cursor.
    void Draw();
    // The toggle, the clamp of the edit time, the cursor read; draws the
    // timeline and the cursor while shown.
    void Update();
    // The bar, the knob at the show time, the seek under the left button.
    void DrawTimeline();
    // The cursor: the mask multiplies the picture, the colour adds to it.
    void DrawCursor(int w, int h);
    // The readout: show time in ms and m:ss.mmm, the section of the show,
    // frames per second, the drift of the music heard against the picture,
    // the loop and whether the show is paused.
    void FormatReadout(char* line, size_t size) const;
    // The slider's x for show time t: 9 pixels per 1500 ms from x 50.
    static float SliderX(float t);
    // The A-B loop on the slider: the band between the marks (drawn under
    // the knob), or the marks' ticks (just above the knob, drawn after it).
    void DrawLoop(bool marks);

    int32_t mouseX = 0;
    int32_t mouseY = 0;
    GLuint sliderTexture = 0;      // "veri/arabirim/dugme"
    GLuint cursorTexture = 0;      // "veri/arabirim/mouse.bmp"
    GLuint cursorMaskTexture = 0;  // "veri/arabirim/mousem.bmp"

private:
    GlWindow& window_;
    BitmapFont& font_;
    ShowData& show_;
    MusicPlayer& music_;
    const DanceScene& dance_;
};
