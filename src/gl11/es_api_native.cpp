// Natively the real entry points come from EGL: the show's window asks SDL
// for an OpenGL ES 3.0 context through EGL when the layer is built in.
#include <EGL/egl.h>

#include "gl11/es_api.h"

namespace gl11 {

bool FillEsApi(EsApi* api) {
    bool all = true;
#define GL11_ES_FILL(ret, name, params)                                                   \
    api->name = reinterpret_cast<ret(*) params>(eglGetProcAddress("gl" #name));           \
    all = all && api->name != nullptr;
    GL11_ES_FUNCTIONS(GL11_ES_FILL)
#undef GL11_ES_FILL
    return all;
}

void* CurrentEsContext() { return eglGetCurrentContext(); }

}  // namespace gl11
