/*
 * Sends messages to the user as a line on stderr, an SDL warning box, or both. The box and line
 * helpers fill in a Message and pass it to Report, which builds the line, then hands the message
 * to the sink or prints and shows it. A sink that is set takes the place of both outputs, while
 * progress bars still go to stderr. The sink, the dialog switch and the open-bar flag are globals
 * shared by these functions.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl_window.h"

namespace platform {

namespace {

MessageSink gSink = nullptr;
bool gProgressOpen = false;  // a progress bar's line is not ended yet
void* gSinkUser = nullptr;
int gDialogs = -1;  // -1: not decided yet (read the environment on first use)

// Windows-1254 bytes 0x80..0xFF as Unicode code points (0 where undefined).
const uint16_t kCp1254High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0,      0,      0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

// Three bytes are enough here: the callers' code points end at 0xFFFD. For example, 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Cp1254ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    // Read as unsigned, since a plain char may be negative from 0x80 up and would index before the
    // table.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t cp = *p < 0x80 ? *p : kCp1254High[*p - 0x80];
        // An undefined byte maps to 0 and is replaced by U+FFFD; a NUL in the result would cut the
        // text short at c_str().
        AppendUtf8(out, cp ? cp : 0xFFFD);
    }
    return out;
}

void SetDialogsEnabled(bool enabled) { gDialogs = enabled ? 1 : 0; }

bool DialogsEnabled() {
    // The environment counts only while nothing is decided, so an earlier SetDialogsEnabled wins
    // over it. Unset, empty or "0" leaves dialogs on.
    if (gDialogs < 0) {
        const char* env = std::getenv("ZELVANE_NO_DIALOGS");
        gDialogs = (env && *env && std::strcmp(env, "0") != 0) ? 0 : 1;
    }
    return gDialogs == 1;
}

void SetMessageSink(MessageSink sink, void* user) {
    gSink = sink;
    gSinkUser = user;
}

void Report(const Message& message) {
    const std::string line = LineOf(Cp1254ToUtf8(message.title), message.file ? message.file : "",
                                    Cp1254ToUtf8(message.text), message.reason ? message.reason : "");
    if (gSink) {
        // A box reaches the sink in its original bytes, not converted, while a line is already
        // UTF-8. `message.line` plays no part here, so each message gives one call.
        if (message.box) gSink(gSinkUser, message.title ? message.title : "", message.text ? message.text : "");
        else gSink(gSinkUser, "", line.c_str());
        return;
    }
    if (message.line || !message.box) {
        EndProgress();
        std::fprintf(stderr, "zelvane: %s\n", line.c_str());
        std::fflush(stderr);
    }
    if (message.box && DialogsEnabled()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, Cp1254ToUtf8(message.title).c_str(),
                                 Cp1254ToUtf8(message.text).c_str(), SdlWindowOf(message.owner));
    }
}

void Report(const Result& result, PlatformWindow* owner) {
    if (result.what.empty()) return;
    Message message;
    // The Message only borrows the result's strings, which works because Report is done with them
    // before it returns.
    message.title = result.box.empty() ? nullptr : result.box.c_str();
    message.text = result.what.c_str();
    message.file = result.file.c_str();
    message.reason = result.reason.c_str();
    message.box = !result.box.empty();
    // boxOnly counts only when there is a box title; without one the line is still printed, so the
    // message isn't lost.
    message.line = !(message.box && result.boxOnly);
    message.owner = owner;
    Report(message);
}

namespace {

void Box(const char* title, const char* text, PlatformWindow* owner, bool line) {
    Message message;
    message.title = title;
    message.text = text ? text : "";
    message.box = true;
    message.line = line;
    message.owner = owner;
    Report(message);
}

}  // namespace

void ShowWarningBox(const char* title, const char* text, PlatformWindow* owner) { Box(title, text, owner, true); }

void ShowBoxOnly(const char* title, const char* text, PlatformWindow* owner) { Box(title, text, owner, false); }

void ReportLine(const char* text) {
    Message message;
    message.text = text;
    Report(message);
}

void ReportFile(const char* file, const char* text, const char* reason) {
    Message message;
    message.file = file;
    message.text = text;
    message.reason = reason;
    Report(message);
}

void ShowProgress(const std::string& bar) {
    std::fprintf(stderr, "\r%s", bar.c_str());
    // The bar has no newline to push it out, hence the flush.
    std::fflush(stderr);
    gProgressOpen = true;
}

void EndProgress() {
    // Without an open bar nothing is written, so callers may call this before any line without
    // leaving blank ones.
    if (!gProgressOpen) return;
    gProgressOpen = false;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// No prefix and no code page conversion: the line should already be UTF-8.
void ReportStatus(const std::string& line) {
    if (gSink) {
        gSink(gSinkUser, "", line.c_str());
        return;
    }
    EndProgress();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace platform
