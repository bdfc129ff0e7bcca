/*
 * Turns failures into single lines on stderr: ReportFile and ReportLine each build a failed Result
 * and hand it to Report, which prints nothing when its what is empty.
 */
#include "common/report.h"

#include <cstdio>

namespace bake {

void Report(const platform::Result& result) {
    if (result.what.empty()) return;
    const std::string line = platform::LineOf(result.box, result.file, result.what, result.reason);
    std::fprintf(stderr, "zelvane-bake: %s\n", line.c_str());
    std::fflush(stderr);
}

void ReportFile(const std::string& file, const std::string& what, const std::string& reason) {
    Report(platform::Result::Fail(file, what, reason));
}

void ReportLine(const std::string& text) { Report(platform::Result::Fail(std::string(), text)); }

}  // namespace bake
