#!/usr/bin/env bash
# Sets up, builds and starts the front panel on the built-in simulated VXI system
# (VXI0::0::INSTR, a slot-0 controller, and VXI0::24::INSTR, an RX4160A in slot 2).
# Without a display it falls back to Qt's offscreen platform; see the README for VNC.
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
  echo "no display found: running on Qt's offscreen platform (set QT_QPA_PLATFORM=vnc to see it)"
  export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/rxpanel_32
