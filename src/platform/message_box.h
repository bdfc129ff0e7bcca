// Warning boxes. Every message is mirrored to stderr (one line, UTF-8); the
// modal box is shown unless dialogs are off (--no-dialogs or
// ZELVANE_NO_DIALOGS=1). Texts arrive in the Windows Turkish code page
// (1254), as the show stores them, and are converted for display.
#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

struct PlatformWindow;

void ShowWarningBox(const char* title, const char* text, PlatformWindow* owner);
// The box alone, for a step of a failure whose caller says in one line of
// its own what went wrong and why.
void ShowBoxOnly(const char* title, const char* text, PlatformWindow* owner);

// One message to the user. The stderr line reads
// "zelvane: [title: ][file: ]text[ (reason)]"; the box, when asked for,
// shows the title and the text alone, as the show words them.
struct Message {
    const char* title = nullptr;   // the box's title
    const char* text = "";         // what happened
    const char* file = nullptr;    // the file it is about
    const char* reason = nullptr;  // the system's reason, when there is one
    bool box = false;              // raise the modal warning box as well
    bool line = true;              // false: the box alone, no line on stderr
    PlatformWindow* owner = nullptr;
};
// The one way messages reach the user.
void Report(const Message& message);
// A result that has something to say, said once: its line (and its box,
// when it has a box title). Nothing for a clean result.
void Report(const Result& result, PlatformWindow* owner = nullptr);
// A line on stderr: "zelvane: text".
void ReportLine(const char* text);
// A line on stderr about one file: "zelvane: file: text[ (reason)]".
void ReportFile(const char* file, const char* text, const char* reason = nullptr);

// A progress bar on a terminal: drawn over the last one (a carriage return
// first) and left open. The next message ends its line first, so a message
// never lands on the bar's line; EndProgress ends it for good.
void ShowProgress(const std::string& bar);
void EndProgress();
// A line of the run's own account (a recording's progress in a log, its
// summary), written as it stands: below any open progress bar, or to the
// sink (with an empty title) when one is set.
void ReportStatus(const std::string& line);

void SetDialogsEnabled(bool enabled);
bool DialogsEnabled();

// Tests capture messages instead of showing them: boxes arrive with their
// title and text, stderr-only lines with an empty title and the whole line
// after "zelvane: ". A null sink restores the default (stderr plus box).
using MessageSink = void (*)(void* user, const char* title, const char* text);
void SetMessageSink(MessageSink sink, void* user);

std::string Cp1254ToUtf8(const char* text);

}  // namespace platform
