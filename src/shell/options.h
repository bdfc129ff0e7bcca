// The command line. Options add to the show and never change what plain
// `zelvane` does.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

struct Shot {
    float ms = 0.0f;
    std::string file;
    bool taken = false;
};

struct Options {
    bool help = false;
    bool version = false;
    std::string dataDir;
    bool windowed = false;
    bool noDialogs = false;
    bool hasStart = false;
    float startMs = 0.0f;
    bool hasTo = false;
    float toMs = 0.0f;
    int fixedFps = 0;  // 0: the music's own clock
    std::vector<Shot> shots;
    std::string framesDir;
    bool fit = false;
    std::string recordPath;  // --record FILE (.mp4, .mkv or .webm)
    int recordFps = 60;      // --fps N
    bool watch = false;      // --watch: reload changed content while the show runs
    int width = 0;           // --size WxH of recordings, shots and frames (0: 1024 x 768)
    int height = 0;
    int msaa = 0;            // --msaa N samples a pixel (0: none)
    bool overlay = false;    // --overlay: start with the authoring overlay shown
    bool smooth = false;     // --smooth: figures and the hall camera blend between their steps
    bool framedInsets = false;  // --framed-insets: the stage's two inset pictures get a frame
};

// Makes the output paths (shots, frames, recording) absolute against the
// folder the program was started in, so --data does not move them.
void AnchorOutputPaths(Options* options, const std::string& startFolder);

// A failure, with its one line, for an unknown option or a bad value.
platform::Result ParseOptions(int argc, const char* const* argv, Options* options);

const char* UsageText();

// What the command line is answered with before any show: --help prints the
// usage and --version the version, on stdout. True when it was one of them.
bool AnswerWithoutAShow(const Options& options);
