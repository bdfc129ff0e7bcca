/*
 * Turns the program's arguments into a checked Options value, supplies the help text and answers
 * the two requests that need no show. Each argument goes first to a table of plain switches, then
 * to a chain of options that take a value, whose number parsers accept a text only when it is used
 * up to its last character. Rules that join several options are checked once the whole line is
 * read, so the order of the arguments doesn't matter. Output paths are anchored in a separate pass
 * over the finished Options, which needs the folder the program started in.
 */
#include "shell/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_system.h"
#include "timeline/cues.h"

namespace {

// A time in ms: a non-negative decimal number.
bool ParseMs(const char* text, float* out) {
    if (!text || !*text) return false;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Refuses a range error, trailing text ("500ms" stops at the m), infinity, NaN and negatives.
    // Text without a number leaves end at its start, so it fails the same test. The cap of 1.0e9
    // also keeps the time within the uint32_t milliseconds that the music player converts to.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > 1.0e9) return false;
    *out = static_cast<float>(value);
    return true;
}

// Reads a whole base-10 number from low to high, both included. On failure *out keeps its old
// value.
bool ParseInt(const char* text, int low, int high, int* out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The range is tested on the long, before the cast, so a number too big for an int is refused
    // and not cut down.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Options that take no value: each sets one switch.
struct Flag {
    const char* name;
    // A pointer to member names the switch without an Options object at hand; ParseOptions applies
    // it to the one it is filling.
    bool Options::*field;
};
// Two names may share a field, as --help and -h do. A new plain switch needs only its bool in
// Options and a row here to be parsed.
constexpr Flag kFlags[] = {
    {"--help", &Options::help},       {"-h", &Options::help},
    {"--version", &Options::version}, {"--windowed", &Options::windowed},
    {"--fit", &Options::fit},         {"--no-dialogs", &Options::noDialogs},
    {"--watch", &Options::watch},
    {"--overlay", &Options::overlay},
    {"--smooth", &Options::smooth},
    {"--framed-insets", &Options::framedInsets},
};

// WxH, each side a whole number from 16 to 16384.
bool ParseSize(const char* text, int* width, int* height) {
    if (!text) return false;
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // The width is copied out because ParseInt wants its text to end after the digits: "2048x1536"
    // gives "2048" here and "1536" from x + 1. A second x stays in the height's text and makes it
    // fail.
    const std::string w(text, x);
    // The width may already be written when the height fails, so a caller must drop both on false,
    // as ParseOptions does.
    return ParseInt(w.c_str(), 16, 16384, width) && ParseInt(x + 1, 16, 16384, height);
}

const Flag* FindFlag(const std::string& name) {
    for (const Flag& flag : kFlags)
        if (name == flag.name) return &flag;
    return nullptr;
}

}  // namespace

// Nothing ties this text to the table or to the chain in ParseOptions: an option added there has
// to be described here by hand.
const char* UsageText() {
    return "usage: zelvane [options]\n"
           "Plays the show Zelvane 06 fullscreen with its music, from the folder that holds veri/.\n"
           "\n"
           "  --help              this text\n"
           "  --version           the program's version\n"
           "  --data DIR          change into DIR (the folder that holds veri/) first\n"
           "  --windowed          a 1024 x 768 window, no display-mode switch\n"
           "  --no-dialogs        messages go to stderr only (also ZELVANE_NO_DIALOGS=1)\n"
           "  --start MS          start the show at MS milliseconds\n"
           "  --to MS             quit after the first frame at or after MS\n"
           "  --fixed-fps N       a virtual clock of exactly 1000/N ms per frame (silent)\n"
           "  --shot MS=FILE.png  save the first frame at or after MS (repeatable; the\n"
           "                      program quits after the last shot unless --to is given)\n"
           "  --frames DIR        save every show frame as DIR/frame_NNNNNN.png\n"
           "  --fit               fullscreen at the display's own resolution, the picture\n"
           "                      drawn at that resolution in the largest 4:3 area, with\n"
           "                      black bars\n"
           "  --size WxH          the picture size of --record, --shot and --frames (any\n"
           "                      size; the 4:3 picture is centred with black bars)\n"
           "  --msaa N            anti-aliasing with N samples a pixel (2, 4 or 8)\n"
           "  --overlay           start with the authoring overlay shown\n"
           "  --smooth            figures and the hall's camera move between their stored\n"
           "                      steps (for recordings at 60 frames a second), and the\n"
           "                      landed pair dances from 88.3 s (it stands until 92 s)\n"
           "  --framed-insets     the two inset pictures beside the approaching monitors\n"
           "                      (15-27 s) drawn with a frame (as designed they have none)\n"
           "  --record FILE       record the show with its music to FILE (.mp4, .mkv or\n"
           "                      .webm; needs ffmpeg), frame-exact, without a window\n"
           "  --fps N             frames per second of the recording (default 60)\n"
           "  --from MS           where the recording starts (same as --start); --to MS\n"
           "                      where it ends (default: the end of the show)\n"
           "  --watch             reload every picture, model and animation whose file\n"
           "                      changes under veri/, while the show runs\n"
           "\n"
           "Keys: Escape quits; the right mouse button with D held shows the authoring\n"
           "overlay; there Space pauses and resumes and the timeline seeks, A and B mark\n"
           "a loop and C clears it, the left and right arrows step a frame (20 ms) and\n"
           "down and up a beat (500 ms) while paused, and R reloads changed content.\n";
}

platform::Result ParseOptions(int argc, const char* const* argv, Options* options) {
    // Filled apart from the caller's Options and copied over only at the end, so a failure leaves
    // *options as it was.
    Options parsed;
    auto fail = [](const std::string& message) { return platform::Result::Fail(std::string(), message); };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string name = arg;
        const char* value = nullptr;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Only names with two dashes are split, at the first equals sign: "--fps=60" gives "--fps"
        // and "60", and "--shot=30000=a.png" keeps "30000=a.png" whole as its value. "-h=1" stays
        // in one piece and ends as an unknown option.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = argv[i] + eq + 1;
            inlineValue = true;
        }
        // Must run before value is read, since value is null until then; the || in each branch
        // below keeps that order. Taking the next argument moves i on, so the loop doesn't read it
        // again as an option.
        auto takesValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (const Flag* flag = FindFlag(name)) {
            if (inlineValue) return fail(name + " takes no value");
            parsed.*(flag->field) = true;
        } else if (name == "--data") {
            if (!takesValue() || !*value) return fail("--data needs a folder");
            parsed.dataDir = value;
        } else if (name == "--start" || name == "--from") {
            // Both names write the same fields, so the later one on the line wins. The hasStart
            // flag is needed because 0 is a valid time and can't stand for "not given".
            if (!takesValue() || !ParseMs(value, &parsed.startMs))
                return fail(name + " needs a time in milliseconds, e.g. " + name + " 50000");
            parsed.hasStart = true;
        } else if (name == "--record") {
            if (!takesValue() || !*value) return fail("--record needs a file name, e.g. --record show.mp4");
            parsed.recordPath = value;
        } else if (name == "--fps") {
            // PlanRun uses this rate only for a recording; other runs take their clock from
            // fixedFps.
            if (!takesValue() || !ParseInt(value, 1, 240, &parsed.recordFps))
                return fail("--fps needs a whole number of frames per second from 1 to 240");
        } else if (name == "--to") {
            if (!takesValue() || !ParseMs(value, &parsed.toMs))
                return fail("--to needs a time in milliseconds, e.g. --to 60000");
            parsed.hasTo = true;
        } else if (name == "--fixed-fps") {
            if (!takesValue() || !ParseInt(value, 1, 1000, &parsed.fixedFps))
                return fail("--fixed-fps needs a whole number of frames per second from 1 to 1000");
        } else if (name == "--shot") {
            if (!takesValue()) return fail("--shot needs MS=FILE.png");
            const char* sep = std::strchr(value, '=');
            Shot shot;
            if (!sep) return fail("--shot needs MS=FILE.png, e.g. --shot 30000=frame.png");
            // Splits at the first equals sign of the value, so the file name may hold more of
            // them.
            const std::string ms(value, sep);
            if (!ParseMs(ms.c_str(), &shot.ms) || !sep[1])
                return fail("--shot needs MS=FILE.png, e.g. --shot 30000=frame.png");
            shot.file = sep + 1;
            // Kept in the order given, not by time; PlanRun looks for the latest shot itself.
            parsed.shots.push_back(shot);
        } else if (name == "--frames") {
            if (!takesValue() || !*value) return fail("--frames needs a folder");
            parsed.framesDir = value;
        } else if (name == "--size") {
            if (!takesValue() || !ParseSize(value, &parsed.width, &parsed.height))
                return fail("--size needs WIDTHxHEIGHT, each from 16 to 16384, e.g. --size 2048x1536");
        } else if (name == "--msaa") {
            // The range still lets 3, 5, 6 and 7 through; the bit test leaves only powers of two:
            // 4 & 3 is 0 and passes, 6 & 5 is 4 and fails.
            if (!takesValue() || !ParseInt(value, 2, 8, &parsed.msaa) || (parsed.msaa & (parsed.msaa - 1)) != 0)
                return fail("--msaa needs 2, 4 or 8 samples a pixel");
        } else {
            return fail("unknown option '" + arg + "' (see --help)");
        }
    }
    if (parsed.fit && parsed.windowed) return fail("--fit and --windowed exclude each other");
    // A non-zero width means --size was given, since ParseSize accepts nothing below 16.
    if (parsed.width && parsed.recordPath.empty() && parsed.shots.empty() && parsed.framesDir.empty())
        return fail("--size applies to --record, --shot and --frames");
    if (parsed.width && !parsed.recordPath.empty() && (parsed.width % 2 || parsed.height % 2))
        return fail("--size of a recording needs even sides (the video's colour planes are half size)");
    if (!parsed.recordPath.empty()) {
        const std::string& path = parsed.recordPath;
        const size_t dot = path.rfind('.');
        // The ending runs from the last dot and is compared with case, so "show.MP4" is refused. A
        // name without a dot gives an empty ending, which fails too.
        const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
        if (ext != ".mp4" && ext != ".mkv" && ext != ".webm")
            return fail("--record needs a file ending in .mp4, .mkv or .webm");
        if (parsed.fixedFps) return fail("--record sets its own clock: use --fps, not --fixed-fps");
    }
    // The show quits at its end: a start there or later would show nothing
    // (and a looping track would wrap it round to an unrelated time).
    if (parsed.hasStart && !(parsed.startMs < cue::kShowEnd))
        return fail("--start and --from need a time before the show's end at " +
                    std::to_string(static_cast<int>(cue::kShowEnd)) + " ms");
    // Equal times are refused as well: --from 50000 --to 50000 would leave a span of no length.
    if (parsed.hasStart && parsed.hasTo && parsed.toMs <= parsed.startMs) return fail("--to must lie after --from");
    *options = parsed;
    return platform::Result();
}

void AnchorOutputPaths(Options* options, const std::string& startFolder) {
    auto anchor = [&](std::string& path) {
        // An empty path stays empty, because PlanRun reads it as "not asked for"; with the folder
        // put before it, a plain run would count as one that saves pictures.
        if (!path.empty() && !platform::IsAbsolutePath(path)) path = startFolder + "/" + path;
    };
    for (Shot& shot : options->shots) anchor(shot.file);
    anchor(options->framesDir);
    anchor(options->recordPath);
}

bool AnswerWithoutAShow(const Options& options) {
    // Help is tested first, so with both switches given only the usage is printed.
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return true;
    }
    if (options.version) {
        std::printf("zelvane 0.6.0\n");
        return true;
    }
    return false;
}
