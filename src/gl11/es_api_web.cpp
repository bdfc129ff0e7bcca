// On the web the real entry points are emscripten's own WebGL 2 functions
// (emscripten_glEnable, ...), which its GL library provides beside the gl*
// names for every GLES 2/3 call; the gl* names themselves are the layer's.
// They are declared here from the same list (their webgl/ headers would
// bring GLES2/gl2.h in beside GL/gl.h).
#include <emscripten/html5_webgl.h>

#include <cstdint>

#include "gl11/es_api.h"

extern "C" {
#define GL11_ES_DECLARE(ret, name, params) ret emscripten_gl##name params;
GL11_ES_FUNCTIONS(GL11_ES_DECLARE)
#undef GL11_ES_DECLARE
}

namespace gl11 {

bool FillEsApi(EsApi* api) {
#define GL11_ES_FILL(ret, name, params) api->name = &emscripten_gl##name;
    GL11_ES_FUNCTIONS(GL11_ES_FILL)
#undef GL11_ES_FILL
    return true;
}

void* CurrentEsContext() {
    return reinterpret_cast<void*>(static_cast<intptr_t>(emscripten_webgl_get_current_context()));
}

}  // namespace gl11
