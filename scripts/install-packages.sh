#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing, through sudo unless root.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # Time limits: a stalled mirror ends the run with a message instead of hanging it.
  timeout 600 $sudo apt-get update -qq || { echo "apt-get update failed or took over 10 minutes" >&2; exit 1; }
  # sudo drops the environment: the setting goes through env, or tshark asks its capture question
  timeout 1800 $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null || { echo "apt-get install ${missing[*]} failed or took over 30 minutes" >&2; exit 1; }
fi
