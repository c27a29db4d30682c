# The set-up the scripts that play the demo under Xvfb share; they source it after naming in
# xvfb_packages the Debian packages they need besides xvfb, xdotool and x11-utils:
#   xvfb_packages="gdb"; source "$(dirname "$0")/xvfb-common.sh"
# It installs what is missing, builds the demo (tools/play.sh) and starts Xvfb on display
# VELMO_DISPLAY (the first free one from 71 by default). It sets top (the repository), play
# (build/play), work (a scratch folder), DISPLAY, XDG_RUNTIME_DIR (its own scratch folder) and
# SDL_AUDIODRIVER (dummy unless set). The script puts the game's pid in velmo: on exit the game
# is sent velmo_signal (TERM by default), Xvfb is ended and the scratch folders removed.
# wait_for_window waits until the game's window is mapped; window_origin then sets X and Y,
# where the game's picture lies on the screen.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

need=()
for p in xvfb xdotool x11-utils ${xvfb_packages:-}; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

bash "$top/tools/play.sh" 2 >/dev/null  # builds and compiles the demo, then ends
play="$top/build/play"

display="${VELMO_DISPLAY:-71}"
if [ -z "${VELMO_DISPLAY:-}" ]; then
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
fi
work="$(mktemp -d)"
runtime="$(mktemp -d)"
Xvfb ":$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
velmo=""
velmo_signal=TERM
cleanup() {
  [ -n "$velmo" ] && kill -s "$velmo_signal" "$velmo" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$runtime" "$work"
}
trap cleanup EXIT
export DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
sleep 1

wait_for_window() {
  until xwininfo -root -tree 2>/dev/null | grep -q '"Velmoria'; do sleep 0.002; done
}
window_origin() {
  sleep 0.5
  eval "$(xdotool search --onlyvisible --name Velmoria getwindowgeometry --shell | head -n 3)"
}
