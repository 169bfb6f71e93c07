#!/usr/bin/env bash
# Sets up, builds and starts the front panel on the built-in simulated VXI system
# (VXI0::0::INSTR, a slot-0 controller, and VXI0::24::INSTR, an RX4160A in slot 2).
# Without a display it serves the panel over VNC on localhost:5900 (a virtual X server and
# x11vnc, reachable from this machine only), and says so.
#
#   scripts/run.sh                 the front panel
#   scripts/run.sh server [ARGS]   the simulator server rx4160-sim instead (raw SCPI sockets
#                                  from port 5025, VXI-11), ARGS as in server/README.md
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null

if [ "${1:-}" = "server" ]; then
  shift
  cmake --build build -j "$(nproc)" --target rx4160-sim
  exec build/bin/rx4160-sim "$@"
fi

cmake --build build -j "$(nproc)" --target rxpanel_32
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  port=${RX_VNC_PORT:-5900}
  work=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  trap 'kill "$vnc" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  # Loopback only and no password: the panel drives the instrument, so it is never offered to
  # the network.
  x11vnc -display "$DISPLAY" -localhost -rfbport "$port" -forever -shared -nopw -quiet \
    >"$work/x11vnc.log" 2>&1 &
  vnc=$!
  echo "no display found: the front panel is served over VNC on localhost:$port"
  build/bin/rxpanel_32
  exit $?
fi
exec build/bin/rxpanel_32
