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
# What the prefix is set up for; a prefix made for an older setting is set
# up again (without starting over).
zelvane_prefix_setup=2
if [[ "$(cat "$WINEPREFIX/.zelvane-ready" 2>/dev/null)" != "$zelvane_prefix_setup" ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    if [[ "$(cat "$WINEPREFIX/.zelvane-ready" 2>/dev/null)" != "$zelvane_prefix_setup" ]]; then
      wineboot --init >/dev/null 2>&1
      # A program that crashes ends at once with Wine's line and a
      # backtrace on stderr: no crash dialog waits on the screen.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      wineserver -w
      echo "$zelvane_prefix_setup" >"$WINEPREFIX/.zelvane-ready"
    fi
  ) 8>"$WINEPREFIX.lock"
fi
