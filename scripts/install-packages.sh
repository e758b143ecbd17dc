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
  # A stuck mirror or lock ends with an error instead of holding the run until its overall limit.
  $sudo timeout "${KMM_APT_TIMEOUT:-900}" apt-get update -qq
  # sudo drops the environment: the setting goes through env, or tshark asks its capture question
  $sudo env DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
