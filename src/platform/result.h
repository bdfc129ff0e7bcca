// Result: what a step that can fail gives back. It says whether the step
// worked and, when there is something to tell the user, the pieces of the
// one line that tells it: "[box: ][file: ]what[ (reason)]". The step itself
// says nothing; whoever stands at the edge reports it once
// (platform::Report in message_box.h) or passes it on.
//
// A step that worked may still have something to say (a picture that is
// damaged but shown as far as it decodes): ok with a `what`.
//
// No SDL here: the bake formats its lines with LineOf too.
#pragma once

#include <string>
#include <utility>

namespace platform {

struct Result {
    bool ok = true;
    std::string what;    // what went wrong, in the program's words ("picture not loaded")
    std::string reason;  // the system's reason, when there is one ("No such file or directory")
    std::string file;    // the file the line names, when it names one
    std::string box;     // the title of the warning box it raises; empty: a line alone
    // What was asked can't be done here (a picture larger than the GL
    // draws): a bad request, not a failure of the system.
    bool badRequest = false;
    // The box alone: another result's line says on stderr what went wrong.
    bool boxOnly = false;
    // The device's or library's own code, for a caller that acts on it
    // (an input device lost with the focus, the audio library's numbered
    // failures); 0 when there is none.
    int code = 0;

    static Result Fail(std::string file, std::string what, std::string reason = std::string()) {
        Result result;
        result.ok = false;
        result.file = std::move(file);
        result.what = std::move(what);
        result.reason = std::move(reason);
        return result;
    }
    // A failure with the system's reason alone: the caller knows which file
    // and what step, and words the line.
    static Result Because(std::string reason) {
        Result result;
        result.ok = false;
        result.reason = std::move(reason);
        return result;
    }
    explicit operator bool() const { return ok; }
    // Worked and has nothing to say.
    bool clean() const { return ok && what.empty(); }
};

// A value from a step that can fail, and that step's result. The value is
// meaningful only when the result is ok.
template <typename T>
struct Outcome {
    T value{};
    Result result;
    Outcome() = default;
    Outcome(T v) : value(std::move(v)) {}
    Outcome(Result failed) : result(std::move(failed)) {}
    explicit operator bool() const { return result.ok; }
};

// A name or a text as one line shows it: control characters (a line break,
// a tab, an escape, the C1 controls a terminal may act on) are written out
// as \n, \t, \x1b, \u009b, so a file named with them still makes one line
// and the terminal shows the name instead of doing what it says.
inline std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 15];
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One line, as stderr shows it after the program's name:
// "[title: ][file: ]text[ (reason)]". Line breaks in the text become spaces
// (trailing ones go; the show's own texts end in one); any other control
// character, and every one in the file name and the reason, is written out
// as Printable does.
inline std::string LineOf(const std::string& title, const std::string& file, std::string text,
                          const std::string& reason) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string line;
    if (!title.empty()) line += Printable(title) + ": ";
    if (!file.empty()) line += Printable(file) + ": ";
    line += Printable(text);
    if (!reason.empty()) line += " (" + Printable(reason) + ")";
    return line;
}

}  // namespace platform
