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

    static Result Fail(std::string file, std::string what, std::string reason = std::string()) {
        Result result;
        result.ok = false;
        result.file = std::move(file);
        result.what = std::move(what);
        result.reason = std::move(reason);
        return result;
    }
    explicit operator bool() const { return ok; }
    // Worked and has nothing to say.
    bool clean() const { return ok && what.empty(); }
};

// One line, as stderr shows it after the program's name:
// "[title: ][file: ]text[ (reason)]". Line breaks in the text become spaces
// (trailing ones go).
inline std::string LineOf(const std::string& title, const std::string& file, std::string text,
                          const std::string& reason) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string line;
    if (!title.empty()) line += title + ": ";
    if (!file.empty()) line += file + ": ";
    line += text;
    if (!reason.empty()) line += " (" + reason + ")";
    return line;
}

}  // namespace platform
