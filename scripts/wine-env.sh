# Sourced: the environment the Windows program runs in under Wine, with a
# Wine prefix kept between runs outside the clone (made once, on first use).
#   ZELVANE_WIN_PREFIX  the cross-built libraries (scripts/cross-deps.sh prints it)
#   WINEPREFIX          default /var/cache/zelvane-win/wineprefix
export WINEPREFIX=${WINEPREFIX:-${ZELVANE_WIN_CACHE:-/var/cache/zelvane-win}/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPATH="${ZELVANE_WIN_PREFIX:?the cross-built libraries are needed}/bin"
# Arguments and file names with non-ASCII letters pass through as UTF-8.
export LC_ALL=C.UTF-8
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ZELVANE_NO_DIALOGS=${ZELVANE_NO_DIALOGS:-1}
if [[ ! -f "$WINEPREFIX/.zelvane-ready" ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    if [[ ! -f "$WINEPREFIX/.zelvane-ready" ]]; then
      wineboot --init >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.zelvane-ready"
    fi
  ) 8>"$WINEPREFIX.lock"
fi
