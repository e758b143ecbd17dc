# Sourced: drives the window on an X display as a user would, by clicking at points of its fixed layout
# (client coordinates; the menu bar above the 1217 x 845 area), for the checks and benches that run the
# built or installed program as it is, with no test hooks. Needs xdotool and DISPLAY.

# The first window whose title begins with the program's name, waited for up to `$1` seconds; prints its id.
window_wait() {
  local tries=$(( ${1:-60} * 10 )) id=""
  for _ in $(seq "$tries"); do
    id=$(xdotool search --name '^KORVANTE Modbus-Master' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

window_click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep "${4:-0.5}"; }

# "Modbus TCP" tab, "3. Verbinden", "4. Scan starten", the first controller found, "6. Gerät verbinden":
# the host and port come from the command line (--host, --tcp-port).
window_connect_tcp() {
  window_click "$1" 942 37       # tab "Modbus TCP"
  window_click "$1" 879 168      # "3. Verbinden"
  window_click "$1" 1148 264 2   # "4. Scan starten"; the simulated controller answers at the first address
  window_click "$1" 840 331      # the controller in "5. Gerät (Ladesteuerung) wählen"
  window_click "$1" 881 551      # "6. Gerät verbinden"
}

# Requests of a kind in a controller-sim --log file (hex bytes after the transaction id).
sim_requests() { grep -c " RX .. .. $2" "$1" || true; }
