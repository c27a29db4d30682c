# The set-up the demo picture scripts share; they source it with their own arguments:
#   source "$(dirname "$0")/demo-common.sh" "$@"
# It sets top (the repository), tool (velmo-tool, the first argument), out (demo/cg), work (a
# scratch folder removed on exit), the fonts gothic and mincho, and mrp NAME, which converts
# $work/NAME.png into $out/NAME.mrp.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="${1:?usage: $(basename "$0") VELMO_TOOL}"
command -v convert >/dev/null || { echo "ImageMagick is needed: apt-get install imagemagick" >&2; exit 1; }
out="$top/demo/cg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

gothic=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
mincho=/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf

mrp() {
  "$tool" png2mrp "$work/$1.png" "$out/$1.mrp"
}
