#!/usr/bin/env bash
# Produces Resources/SairaCondensed-Regular.ttf, Resources/SairaCondensed-SemiBold.ttf and
# Resources/OFL.txt from the Fontsource package of Saira Condensed (latin subset, weights 400
# and 600). The package ships WOFF files only; they are unwrapped to plain TrueType because the
# framework's typeface loader takes TrueType or OpenType data.
#
# Needs npm (configured for its usual registry) and Debian's python3-fonttools. The results are
# committed, so the build itself never runs this.
set -euo pipefail

version="${1:-5.3.0}"
resources="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "@fontsource/saira-condensed@${version}" > /dev/null)
tar -xzf "$work"/fontsource-saira-condensed-*.tgz -C "$work"

/usr/bin/python3 - "$work/package/files" "$resources" <<'PY'
import sys
from fontTools.ttLib import TTFont

source, target = sys.argv[1], sys.argv[2]
for weight, name in ((400, "SairaCondensed-Regular"), (600, "SairaCondensed-SemiBold")):
    # Keep the published modification time so that reruns give identical bytes.
    font = TTFont(f"{source}/saira-condensed-latin-{weight}-normal.woff", recalcTimestamp=False)
    font.flavor = None  # write sfnt (TrueType) instead of WOFF
    font.save(f"{target}/{name}.ttf", reorderTables=True)
    print(f"{name}.ttf: {font['head'].unitsPerEm} units per em")
PY

cp "$work/package/LICENSE" "$resources/OFL.txt"
ls -l "$resources"/SairaCondensed-*.ttf "$resources/OFL.txt"
