#!/usr/bin/env bash
# Lines per second from an engine writing 200-byte lines to the page's event
# queue, beside the machine's own `cat` of the same data through a pipe.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
driver="$root/build/cmake/src/engine/engine_relay_bench"
lines="${RELAY_LINES:-500000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 199 characters and a line end: the size of a typical result line.
node -e '
  const line = JSON.stringify({ ev: "entry", tab: "t1", runId: 7, text: "x".repeat(146) }).padEnd(199, " ");
  process.stdout.write((line + "\n").repeat(Number(process.argv[1])));
' "$lines" > "$work/lines"

start=$(date +%s%N)
counted=$(cat "$work/lines" | wc -l)
end=$(date +%s%N)
awk -v n="$counted" -v ns=$((end - start)) \
  'BEGIN { printf "baseline, cat through a pipe: %d lines in %.3f s = %.0f lines/s\n", n, ns / 1e9, n / (ns / 1e9) }'

"$driver" "$work/lines"
