#!/usr/bin/env bash
# Draws every texture again into a scratch folder and compares it with the committed file, so
# the images and the script that makes them cannot drift apart.
set -eu
texgen=$1
committed=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$texgen" "$scratch"
status=0
while IFS= read -r f; do
  rel=${f#"$scratch"/}
  if ! cmp -s "$f" "$committed/$rel"; then
    echo "texgen: $rel differs from the committed image (run: ninja textures)"
    status=1
  fi
done < <(find "$scratch" -type f -name '*.png' | sort)
exit $status
