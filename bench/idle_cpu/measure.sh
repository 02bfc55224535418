#!/usr/bin/env bash
# CPU use of the idle console: starts the real console in a fresh demo-like store
# (stand-ins that only wait, under their own names, so the console finds them running
# and starts nothing; two loopback registers, no FTP server), lets it settle, then reads
# its CPU time over a measuring window from /proc.
# Usage: bench/idle_cpu/measure.sh BUILD_BIN_DIR [SECONDS]
set -euo pipefail
bin="${1:?build bin folder}"
secs="${2:-30}"
store="$(mktemp -d)"
trap 'touch "$store/terminate.txt"; sleep 2; rm -rf "$store"' EXIT
cp "$bin/xr_interface.exe" "$bin/about.txt" "$bin/help.txt" "$store/"
mkdir -p "$store/base" "$store/temp" "$store/update" "$store/mail/download" "$store/mail/upload"
printf '[FTP]\r\nHost=127.0.0.1\r\nPort=1\r\nDir1=store1\r\n[Dir1_POS]\r\nPOS01=127.0.0.1\r\nPOS02=127.0.0.2\r\n' > "$store/config.ini"
# A script keeps its name in the process list as long as it does not exec another program;
# it ends when the console is told to end.
for m in roraveza.exe xrrupdater.exe; do
  printf '#!/bin/sh\nwhile [ ! -e terminate.txt ]; do sleep 1; done\n' > "$store/$m"; chmod +x "$store/$m"
done
cd "$store"
XR_STARTUP_DIR="$store/startup" XR_MESSAGE_LOG="$store/messages.log" QT_QPA_PLATFORM=offscreen \
  ./xr_interface.exe &
pid=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks); s1=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s0="$s0" -v s1="$s1" \
  'BEGIN { printf "idle console: %.2f %% of one core over %.0f s\n", 100 * (b - a) / hz / (s1 - s0), s1 - s0 }'
