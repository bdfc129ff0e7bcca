# Sourced: apt_install NAME PACKAGE... installs those of the packages that
# are missing, as root or through sudo, saying so in one line ("installing
# 9 packages (NAME)"). apt's output goes to logs/apt-NAME.log and is shown
# only when the install fails. Another install running on the machine is
# waited for rather than failing on its lock.
source "$(dirname "${BASH_SOURCE[0]}")/steps.sh"

apt_missing() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || echo "$p"
  done
}

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

apt_get() {
  DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=1800 "$@"
}

apt_install() {
  local name=$1; shift
  local missing
  mapfile -t missing < <(apt_missing "$@")
  [[ ${#missing[@]} -eq 0 ]] && return 0
  step "apt-$name" "installing ${#missing[@]} packages ($name)" \
    eval 'apt_get update && apt_get install -y --no-install-recommends "${missing[@]}"' >&2
}
