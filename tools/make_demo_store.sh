#!/usr/bin/env bash
# Builds a demo store folder: the console and the stand-ins of the store's other
# programs, config.ini, the store's folders and the registers' exchange folders.
#
#   tools/make_demo_store.sh [--reuse] [--port N] STORE_DIR BIN_DIR
#
# STORE_DIR  the store folder to create (the programs' current folder when they run)
# BIN_DIR    the build's bin folder (xr_interface.exe, roraveza.exe, ...)
# --reuse    accept an existing store: the programs are refreshed, the data (base\,
#            mail\, config.ini) is kept, and a stale terminate.txt is removed
# --port N   FTP port for config.ini (otherwise 2121, or the next free one); with
#            --reuse it rewrites config.ini
#
# Prints one line on standard output: XR_DRIVE_C=<folder standing for drive c:\>.
# The exchange module creates its tables when it first runs in the store.
set -euo pipefail

usage() { echo "usage: $0 [--reuse] [--port N] STORE_DIR BIN_DIR" >&2; exit 2; }

reuse=0
port=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reuse) reuse=1 ;;
    --port) [ $# -ge 2 ] || usage; port="$2"; shift ;;
    --port=*) port="${1#--port=}" ;;
    -h|--help) usage ;;
    -*) echo "unknown option: $1" >&2; usage ;;
    *) args+=("$1") ;;
  esac
  shift
done
[ ${#args[@]} -eq 2 ] || usage
store="${args[0]}"
bin="${args[1]}"

if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
  echo "invalid port: $port" >&2
  exit 2
fi
if [ ! -d "$bin" ]; then
  echo "no bin folder: $bin" >&2
  exit 2
fi
if [ -d "$store" ] && [ -n "$(ls -A "$store" 2>/dev/null)" ] && [ "$reuse" -ne 1 ]; then
  echo "store folder $store exists and is not empty; use --reuse to keep it" >&2
  exit 1
fi

mkdir -p "$store"
store="$(cd "$store" && pwd)"
bin="$(cd "$bin" && pwd)"

# Programs: copied under a temporary name and moved into place, so a program that
# is running from the store keeps running and the new copy is whole.
for f in xr_interface.exe roraveza.exe xrrupdater.exe rasc.exe rasd.exe about.txt help.txt; do
  if [ -f "$bin/$f" ]; then
    cp -p "$bin/$f" "$store/.$f.new"
    mv -f "$store/.$f.new" "$store/$f"
  elif [ "$f" = xr_interface.exe ] || [[ "$f" = *.txt ]]; then
    echo "note: $bin/$f not built yet, skipped" >&2
  else
    echo "missing stand-in $bin/$f (build it first)" >&2
    exit 1
  fi
done

# The program's icon beside it: the console's desktop notifications show it.
icon="$(dirname "$0")/../packaging/icons/xr-report-interface.svg"
[ ! -f "$icon" ] || cp -p "$icon" "$store/xr-report-interface.svg"

# The Startup entry delivered beside the console starts it in this store.
cat > "$store/xr_interface.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=XR Report Interface
Comment=Консоль обмена данными магазина
Path=$store
Exec="$store/xr_interface.exe"
Terminal=false
DESKTOP

mkdir -p "$store/base" "$store/temp" "$store/update" "$store/mail/download" "$store/mail/upload"
for n in 01 02 03 04; do
  mkdir -p "$store/c/T_pos/pos$n" "$store/c/pos/pos$n"
done
rm -f "$store/terminate.txt"

# Two orders of the head office on the store's all-users desktop (the demo points
# XR_DESKTOP_DIR there): Windows-1251 text files named t + seven digits.
orders="$store/Desktop/Приказы_Одежда"
mkdir -p "$orders"
order() { # file number date text
  [ -f "$orders/$1.txt" ] && return
  printf '%s\r\n' "Приказ № $2 от $3 г. В связи с $4" "" "Директор магазина обязан обеспечить исполнение приказа." \
    | iconv -f UTF-8 -t CP1251 > "$orders/$1.txt"
}
order t0000012 12 05.03.2026 "поступлением новой коллекции провести переоценку верхней одежды."
order t0000013 13 12.03.2026 "инвентаризацией остатков закрыть склад 20.03.2026 с 18:00."

port_free() {
  /usr/bin/python3 - "$1" <<'EOF'
import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)
EOF
}

# Four weeks of closed shifts of the four registers in the cash book (up to yesterday),
# so that "Отчеты" -> "Выручка по кассам" and the cash book report have something to
# show. Only for a store without a cash book; written through xrdbf like any table.
if [ ! -f "$store/base/kassbook.dbf" ] && [ -x "$bin/xrdbf" ]; then
  (
    cd "$store"
    "$bin/xrdbf" create 'base\kassbook.dbf' kkm:C:100 date:C:100 time:C:100 NO:C:100 neobn:C:100 \
      vozvrat:C:100 inkass:C:100 viruchka:C:100 tobase:C:100 >/dev/null
    /usr/bin/python3 - <<'PY' | while IFS=$'\t' read -r kkm date time no neobn vozvrat inkass viruchka; do
import datetime
today = datetime.date.today()
carried = {k: 0 for k in range(1, 5)}  # kopecks
for back in range(28, 0, -1):
    day = today - datetime.timedelta(days=back)
    for k in range(1, 5):
        seed = day.toordinal() * 31 + k * 17
        revenue = 1200000 + k * 250000 + (seed * 7919) % 900000 + (300000 if day.weekday() >= 5 else 0)
        returns = (seed * 104729) % 3 * 15000
        carried[k] += revenue + returns
        rub = lambda v: ("%d,%02d" % (v // 100, v % 100)).replace(",00", "")
        print("\t".join(["ККМ %d" % k, day.strftime("%d.%m.%Y"), "21:%02d:00" % (k * 5), str(29 - back),
                         rub(carried[k]), rub(returns), rub(revenue // 2 // 100000 * 100000), rub(revenue)]))
PY
      "$bin/xrdbf" append 'base\kassbook.dbf' "$kkm" "$date" "$time" "$no" "$neobn" "$vozvrat" "$inkass" "$viruchka" 0 >/dev/null
    done
  )
  echo "cash book: four weeks of shifts of four registers" >&2
fi

if [ ! -f "$store/config.ini" ] || [ -n "$port" ]; then
  if [ -z "$port" ]; then
    port=2121
    while ! port_free "$port"; do
      port=$((port + 1))
      if [ "$port" -gt 2221 ]; then echo "no free port in 2121..2221" >&2; exit 1; fi
    done
  fi
  # config.ini is a Windows settings file: code page 1251, CR LF line ends.
  tmp="$store/.config.ini.new"
  printf '%s\r\n' \
    '[FTP]' 'Host=127.0.0.1' "Port=$port" 'Dir1=store1' \
    '[Base]' 'Mag1_Name=Магазин ХР' \
    '[Dir1_POS]' 'POS01=127.0.0.1' 'POS02=127.0.0.2' 'POS03=127.0.0.3' 'POS04=127.0.0.4' \
    '[POS]' 'NPOS=4' | iconv -f UTF-8 -t CP1251 > "$tmp"
  mv -f "$tmp" "$store/config.ini"
  echo "config.ini written (FTP port $port)" >&2
else
  echo "config.ini kept" >&2
fi

echo "XR_DRIVE_C=$store/c"
