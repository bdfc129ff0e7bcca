/*
 * Keeps one process-wide switch, seeded from the environment at first use.
 */
#include "assets/draw_path.h"

#include <cstdlib>
#include <cstring>

namespace {

int& Mode() {
    static int mode = [] {
        const char* value = std::getenv("ZELVANE_IMMEDIATE");
        // Only exactly "1" gives 1; unset, "01" or "true" gives 0.
        return value && std::strcmp(value, "1") == 0 ? 1 : 0;
    }();
    return mode;
}

}  // namespace

bool DrawImmediate() { return Mode() == 1; }

void SetDrawImmediate(bool immediate) { Mode() = immediate ? 1 : 0; }
