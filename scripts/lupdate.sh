#!/usr/bin/env bash
# Extracts the user-facing texts of src/ into the English translation file.
#   lupdate.sh           updates translations/korvante-modbus-master_en.ts in place
#   lupdate.sh --check   updates a copy and fails, listing them, on texts that are new or unfinished
#                        there (they would show in German in an English run)
set -euo pipefail
cd "$(dirname "$0")/.."
ts=translations/korvante-modbus-master_en.ts
lupdate=$(command -v lupdate6 || echo /usr/lib/qt6/bin/lupdate)
# KMM_TEXT marks texts in the layers without Qt, TrText shows them (src/core/Text.h).
options=(-recursive -no-obsolete -locations relative -source-language de -target-language en
  -tr-function-alias "QT_TRANSLATE_NOOP+=KMM_TEXT,translate+=TrText")
if [ "${1:-}" != "--check" ]; then
  "$lupdate" "${options[@]}" src -ts "$ts"
  exit 0
fi
copy=$(mktemp -d)/$(basename "$ts")
cp "$ts" "$copy"
"$lupdate" "${options[@]}" -silent src -ts "$copy"
python3 - "$copy" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
open_ = []
for context in root.iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        t = message.find("translation")
        if t is None or t.get("type") == "unfinished" or not (t.text or "").strip() and not t.findall("numerusform"):
            open_.append(f"{name}: {message.findtext('source')}")
total = sum(1 for _ in root.iter("message"))
if open_:
    print(f"lupdate.sh: {len(open_)} of {total} texts without a finished English translation:")
    for line in open_:
        print("  " + line)
    sys.exit(1)
print(f"lupdate.sh: all {total} texts translated")
PY
