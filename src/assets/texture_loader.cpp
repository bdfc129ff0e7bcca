// (stub until the loaders land)
#include "assets/texture_loader.h"

#include "shell/gl_window.h"

// Each definition returns a constant or does nothing and leaves its arguments untouched, so a
// caller's texture variable keeps its old value.
bool LoadJpegTexture(GLuint*, const char*) { return false; }
JpegImage* DecodeJpegFile(const char*) { return nullptr; }
void FlipImageRows(int32_t, int32_t, uint8_t*) {}
void GlWindow::SetSphereMap(int) {}
void GlWindow::LoadBmpTexture(GLuint*, const char*) {}
GLuint GlWindow::CreateRenderTexture() { return 0; }
