# The libraries of the web build, as imported targets under the names the
# native build's find modules give them. scripts/build-web.sh builds them
# with emcc from Debian's source packages into ZELVANE_WEB_PREFIX.
set(ZELVANE_WEB_PREFIX "" CACHE PATH "the prefix scripts/build-web.sh built the web libraries into")
if(NOT EXISTS "${ZELVANE_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "no web libraries in '${ZELVANE_WEB_PREFIX}': build with scripts/build-web.sh")
endif()

function(zelvane_web_library target include)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(archives)
  foreach(name ${ARGN})
    list(APPEND archives "${ZELVANE_WEB_PREFIX}/lib/${name}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ZELVANE_WEB_PREFIX}/${include}"
    INTERFACE_LINK_LIBRARIES "${archives}")
endfunction()

zelvane_web_library(PkgConfig::SDL2 include/SDL2 libSDL2.a)
zelvane_web_library(PkgConfig::MPG123 include libmpg123.a)
zelvane_web_library(JPEG::JPEG include libjpeg.a)
zelvane_web_library(PNG::PNG include libpng16.a libz.a)
