#!/usr/bin/env bash
# `ansible-test sanity` for the korvante.modbus collection, offline, with Debian's ansible-core 2.14.
# ansible-test puts the tests that need Python packages (ansible-doc, validate-modules, pep8, pylint,
# yamllint, import, runtime-metadata) into virtual environments it fills with pip from the network. Here
# those packages come from Debian instead: each such environment is made once by ansible-test itself
# (it stops where pip would download), then switched to see the system's packages and marked ready, so
# that ansible-test takes it as it is. pylint and pycodestyle are Debian's newer releases, which
# ansible-test's settings accept. Runs from the collection's root, inside this git tree.
set -euo pipefail
cd "$(dirname "$0")/../../ansible/ansible_collections/korvante/modbus"
bash ../../../../scripts/install-packages.sh python3-voluptuous pycodestyle pylint yamllint shellcheck \
  python3-jinja2 python3-yaml python3-packaging
python=3.11
with_packages=(ansible-doc validate-modules pep8 pylint yamllint import runtime-metadata)
export ANSIBLE_TEST_PREFER_PODMAN=0

# A test may need more than one such environment (import has two); each run stops at the next one.
for test in "${with_packages[@]}"; do
  for _ in 1 2 3 4; do
    log=$(ansible-test sanity --python "$python" --test "$test" 2>&1) && break
    # Python 3.11 at ".../bin/python" does not have pip available.
    mapfile -t venvs < <(sed -n 's|.* at "\(.*\)/bin/python" does not have pip available.*|\1|p' <<<"$log")
    if [ ${#venvs[@]} -eq 0 ]; then
      echo "$log" >&2
      echo "sanity.sh: $test failed" >&2
      exit 1
    fi
    for venv in "${venvs[@]}"; do
      sed -i 's/^include-system-site-packages = false/include-system-site-packages = true/' "$venv/pyvenv.cfg"
      echo '[]' >"$venv/meta.install.json"
      echo 'true' >"$venv/meta.yaml.json"
      touch "$venv/marker.txt"
    done
  done
done
ansible-test sanity --python "$python" --skip-test pslint --skip-test changelog
