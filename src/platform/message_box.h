// Warning boxes. Every message is mirrored to stderr (one line, UTF-8); the
// modal box is shown unless dialogs are off (--no-dialogs or
// ZELVANE_NO_DIALOGS=1). Texts arrive in the Windows Turkish code page
// (1254), as the show stores them, and are converted for display.
#pragma once

#include <string>

namespace platform {

struct PlatformWindow;

void ShowWarningBox(const char* title, const char* text, PlatformWindow* owner);

void SetDialogsEnabled(bool enabled);
bool DialogsEnabled();

// Tests capture messages instead of showing them. A null sink restores the
// default (stderr plus box).
using MessageSink = void (*)(void* user, const char* title, const char* text);
void SetMessageSink(MessageSink sink, void* user);

std::string Cp1254ToUtf8(const char* text);

}  // namespace platform
