// How models and animations reach GL. By default they go the compiled way:
// a model's triangles are a display list made when it loads, its tinted
// draw and an animation's frames are vertex arrays over the loaded blocks.
// ZELVANE_IMMEDIATE=1 (read once) draws them with the immediate-mode calls
// those replace instead; the pictures are byte-identical either way, which
// is what the switch is for (a test renders both and compares).
#pragma once

bool DrawImmediate();
// For tests: overrides the environment from here on.
void SetDrawImmediate(bool immediate);
