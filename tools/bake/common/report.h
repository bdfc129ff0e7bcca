// The bake's failure lines, in the show's one-line format after
// "zelvane-bake: ": "[file: ]what[ (reason)]" (platform::LineOf).
#pragma once

#include <string>

#include "platform/result.h"

namespace bake {

// Says a result that has something to say on stderr; nothing for a clean one.
void Report(const platform::Result& result);
// "zelvane-bake: file: what[ (reason)]".
void ReportFile(const std::string& file, const std::string& what, const std::string& reason = std::string());
// "zelvane-bake: text".
void ReportLine(const std::string& text);

}  // namespace bake
