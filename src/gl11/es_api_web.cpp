// On the web the real entry points are emscripten's own WebGL 2 functions
// (emscripten_glEnable, ...), which exist beside the gl* names for every
// GLES 2/3 call; the gl* names themselves are the layer's.
#include <emscripten/html5_webgl.h>
#include <webgl/webgl2.h>

#include "gl11/es_api.h"

namespace gl11 {

bool FillEsApi(EsApi* api) {
#define GL11_ES_FILL(ret, name, params) api->name = reinterpret_cast<ret(*) params>(&emscripten_gl##name);
    GL11_ES_FUNCTIONS(GL11_ES_FILL)
#undef GL11_ES_FILL
    return true;
}

void* CurrentEsContext() {
    return reinterpret_cast<void*>(static_cast<intptr_t>(emscripten_webgl_get_current_context()));
}

}  // namespace gl11
