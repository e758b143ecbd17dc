#!/bin/sh
# systemctl for tests without a running systemd: records each call in $SYSTEMCTL_LOG and keeps whether a
# unit is enabled and active as files in $SYSTEMCTL_STATE.
echo "$*" >>"$SYSTEMCTL_LOG"
case "$1" in
  is-enabled) if [ -e "$SYSTEMCTL_STATE/$2.enabled" ]; then echo enabled; exit 0; fi; echo disabled; exit 1 ;;
  is-active) if [ -e "$SYSTEMCTL_STATE/$2.active" ]; then echo active; exit 0; fi; echo inactive; exit 3 ;;
  enable) touch "$SYSTEMCTL_STATE/$2.enabled" ;;
  start | restart) touch "$SYSTEMCTL_STATE/$2.active" ;;
  *) echo "systemctl stand-in: $1 is not expected" >&2; exit 1 ;;
esac
