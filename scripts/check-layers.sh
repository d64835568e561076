#!/usr/bin/env bash
# Refuses an include of a higher layer: each folder of src/ is one library and may include
# only its own headers and those of the folders listed for it here, header-only ones too.
# A new folder must be given its place before anything in it can be built.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A below=(
  [platform]=""
  [options]="platform"
  [texts]="platform"
  [link]="platform texts"
  [timing]="platform texts link"
  [display]="platform texts link timing"
  [stats]="platform texts link timing"
  [catalogue]="platform texts"
  [app]="platform options texts link timing display stats catalogue"
  [board]="platform options texts link"
  [dsp]="platform options texts link board"
  [sdr]="platform options texts link board dsp catalogue"
  [widgets]="platform"
  [windows]="platform options texts link timing display stats catalogue app board sdr widgets"
)

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${below[$folder]+set}" ]; then
    echo "src/$folder: a folder without a layer; give it its place in scripts/check-layers.sh"
    status=1
    continue
  fi
  allowed=" $folder ${below[$folder]} "
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    if [[ "$allowed" != *" $included "* ]]; then
      echo "$file:$line: src/$folder may not include $included/ (a higher layer or a neighbour)"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" || true)
done
[ $status -eq 0 ] && echo "Every include is of the same layer or one below"
exit $status
