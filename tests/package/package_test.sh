#!/usr/bin/env bash
# Checks of the Debian package; see CMakeLists.txt. One check per call:
#   package_test.sh build|contents|lintian|metadata|manpages|options|store|console
# Environment (set by ctest): XR_BUILD_DIR, XR_PACKAGE_TEST_DIR, XR_VERSION, XR_CPACK.
set -euo pipefail
check="$1"
build="$XR_BUILD_DIR"
out="$XR_PACKAGE_TEST_DIR"
version="$XR_VERSION"
deb="$out/xr-report-interface_${version}_amd64.deb"

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing (scripts/bootstrap installs it)"; }

# A scratch folder of this check, removed at the end; the package unpacked into root/.
scratch=""
unpack() {
  scratch="$(mktemp -d "$out/$check.XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
  root="$scratch/root"
  dpkg-deb -x "$deb" "$root"
}

case "$check" in
build)
  need dpkg-shlibdeps
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$build" && "$XR_CPACK" -G DEB --config "$build/CPackConfig.cmake" -B "$out") > "$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log"; fail "cpack failed"; }
  [ -f "$deb" ] || { ls -l "$out"; fail "no $deb"; }
  echo "built $deb"
  ;;

contents)
  expected="$(cat <<LIST
-rw-r--r-- opt/xr-report-interface/about.txt
-rw-r--r-- opt/xr-report-interface/help.txt
-rwxr-xr-x opt/xr-report-interface/xr-report-interface
-rw-r--r-- opt/xr-report-interface/xr_interface.desktop
-rwxr-xr-x opt/xr-report-interface/xr_interface.exe
-rwxr-xr-x usr/bin/xr-store-init
-rwxr-xr-x usr/bin/xrdbf
-rw-r--r-- usr/share/applications/xr-report-interface.desktop
-rw-r--r-- usr/share/doc/xr-report-interface/changelog.gz
-rw-r--r-- usr/share/doc/xr-report-interface/copyright
-rw-r--r-- usr/share/icons/hicolor/128x128/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/16x16/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/22x22/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/24x24/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/256x256/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/32x32/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/48x48/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/64x64/apps/xr-report-interface.png
-rw-r--r-- usr/share/icons/hicolor/scalable/apps/xr-report-interface.svg
-rw-r--r-- usr/share/lintian/overrides/xr-report-interface
-rw-r--r-- usr/share/man/man1/xr-store-init.1.gz
-rw-r--r-- usr/share/man/man1/xr_interface.1.gz
-rw-r--r-- usr/share/man/man1/xrdbf.1.gz
-rw-r--r-- usr/share/metainfo/org.xr_report_interface.XRReportInterface.metainfo.xml
LIST
)"
  listing="$(dpkg-deb -c "$deb")"
  files="$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $6 }' <<<"$listing" | sort -k2)"
  if [ "$files" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$files") || true
    fail "the package's files differ from the list (< expected, > in the package)"
  fi
  bad="$(awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x")' <<<"$listing")"
  [ -z "$bad" ] || fail "owner or folder mode: $bad"
  [ "$(dpkg-deb -f "$deb" Package)" = xr-report-interface ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
  [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
  depends="$(dpkg-deb -f "$deb" Depends)"
  # Found by the shared-library scan, and what it cannot see.
  for d in libqt6widgets6 libqt6core6 libzip4 libfreexl1 libc6 qt6-qpa-plugins qt6-translations-l10n libqt6svg6; do
    grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
  done
  echo "contents as listed; Depends: $depends"
  ;;

lintian)
  need lintian
  status=0
  report="$(lintian --fail-on error,warning --display-info "$deb" 2>&1)" || status=$?
  echo "$report"
  # Errors and warnings fail; overridden tags (usr/share/lintian/overrides) are listed
  # with their reasons in the README.
  if grep -Eq '^(E|W): ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
  [ "$status" -eq 0 ] || fail "lintian ended with $status"
  ;;

metadata)
  need desktop-file-validate
  need appstreamcli
  unpack
  for f in "$root/usr/share/applications/xr-report-interface.desktop" "$root/opt/xr-report-interface/xr_interface.desktop"; do
    report="$(desktop-file-validate "$f" 2>&1)" || fail "desktop-file-validate $f: $report"
    [ -z "$report" ] || fail "desktop-file-validate $f: $report"
  done
  entry="$root/usr/share/applications/xr-report-interface.desktop"
  for line in "Categories=Office;Finance;" "Icon=xr-report-interface" "Exec=/opt/xr-report-interface/xr-report-interface" \
      "Name=XR Report Interface" "Name[ru]=XR Report Interface" "GenericName[ru]=Консоль магазина"; do
    grep -qxF "$line" "$entry" || fail "menu entry lacks $line"
  done
  meta="$root/usr/share/metainfo/org.xr_report_interface.XRReportInterface.metainfo.xml"
  appstreamcli validate --no-net "$meta" || fail "appstreamcli validate"
  grep -q '<p xml:lang="ru">' "$meta" || fail "no Russian description"
  grep -q "<release version=\"$version\"" "$meta" || fail "no release $version"
  grep -q '<launchable type="desktop-id">xr-report-interface.desktop</launchable>' "$meta" || fail "launchable"
  for s in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${s}x${s}/apps/xr-report-interface.png"
    file -b "$png" | grep -q "PNG image data, $s x $s," || fail "$png: $(file -b "$png")"
  done
  echo "menu entry, Startup entry, AppStream data and icons are valid"
  ;;

manpages)
  need man
  unpack
  for page in xrdbf xr-store-init xr_interface; do
    f="$root/usr/share/man/man1/$page.1.gz"
    warnings="$(MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)" || fail "man -l $page failed: $warnings"
    [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
    text="$(MANWIDTH=80 man -l "$f" 2>/dev/null)"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
      grep -qx "$section" <<<"$text" || fail "$page(1) has no $section"
    done
    grep -q "$version" <<<"$text" || fail "$page(1) does not name version $version"
  done
  for page in xr_interface xrdbf; do
    grep -qx ENVIRONMENT <<<"$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null)" \
      || fail "$page(1) has no ENVIRONMENT"
  done
  echo "manual pages render without warnings"
  ;;

options)
  unpack
  # The packaged programs, and the stand-ins of the build (not packaged).
  programs=("$root/opt/xr-report-interface/xr_interface.exe" "$root/usr/bin/xrdbf" "$root/usr/bin/xr-store-init"
            "$build/bin/roraveza.exe" "$build/bin/xrrupdater.exe" "$build/bin/rasc.exe" "$build/bin/rasd.exe")
  cd "$scratch" # nothing may be written here
  for p in "${programs[@]}"; do
    name="$(basename "$p")"
    # No display and the X platform asked for: a program that made a window would fail.
    for option in --version --help; do
      status=0
      env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$p" "$option" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
      [ "$status" -eq 0 ] || fail "$name $option: exit $status: $(cat "$scratch/stderr")"
      [ ! -s "$scratch/stderr" ] || fail "$name $option wrote to standard error: $(cat "$scratch/stderr")"
      if [ "$option" = --version ]; then
        [ "$(cat "$scratch/stdout")" = "$name (XR Report Interface) $version" ] \
          || fail "$name --version: $(cat "$scratch/stdout")"
      else
        head -1 "$scratch/stdout" | grep -q "^Usage:" && head -2 "$scratch/stdout" | grep -qF "$name" \
          || fail "$name --help: $(head -3 "$scratch/stdout")"
      fi
    done
  done
  leftovers="$(ls -A "$scratch" | grep -vxE 'root|stdout|stderr' || true)"
  [ -z "$leftovers" ] || fail "a program wrote files while answering: $leftovers"
  echo "every program answers --help and --version"
  ;;

store)
  unpack
  store="$scratch/stores/Магазин 1"
  init="$root/usr/bin/xr-store-init"
  "$init" --registers 2 --pos 127.0.0.11 --ftp-host 127.0.0.1 --ftp-port 2121 \
      --store-name "Магазин №1" "$store" > "$scratch/init.out"
  cat "$scratch/init.out"
  for d in base temp update mail/download mail/upload; do [ -d "$store/$d" ] || fail "no folder $d"; done
  for f in xr_interface.exe about.txt help.txt; do
    cmp "$root/opt/xr-report-interface/$f" "$store/$f" || fail "$f is not the packaged one"
  done
  [ -x "$store/xr_interface.exe" ] || fail "the console is not executable"
  printf '%s\r\n' '[FTP]' 'Host=127.0.0.1' 'Port=2121' 'Dir1=store1' '[Base]' 'Mag1_Name=Магазин №1' \
      '[Dir1_POS]' 'POS01=127.0.0.11' '[POS]' 'NPOS=2' | iconv -f UTF-8 -t CP1251 > "$scratch/config.expected"
  cmp "$scratch/config.expected" "$store/config.ini" || fail "config.ini differs from the expected one"
  grep -qxF "Path=$store" "$store/xr_interface.desktop" || fail "Startup entry: $(cat "$store/xr_interface.desktop")"
  grep -qxF "Exec=\"$store/xr_interface.exe\"" "$store/xr_interface.desktop" || fail "Startup entry Exec"
  desktop-file-validate "$store/xr_interface.desktop" || fail "the store's Startup entry is not valid"
  grep -q "^wrote $store/config.ini\$" "$scratch/init.out" || fail "what it did is not printed"

  # A second run is refused and changes nothing.
  status=0
  "$init" "$store" > /dev/null 2> "$scratch/err" || status=$?
  [ "$status" -eq 1 ] || fail "a store folder was not refused (exit $status)"
  grep -q "already holds a store" "$scratch/err" || fail "refusal: $(cat "$scratch/err")"

  # --upgrade replaces the program files and keeps tables, mail and config.ini byte for byte.
  (cd "$store" && "$root/usr/bin/xrdbf" create 'base\kassbook.dbf' kkm:C:10 date:C:10 >/dev/null \
     && "$root/usr/bin/xrdbf" append 'base\kassbook.dbf' 'ККМ 1' 13.12.2026)
  echo "message" > "$store/mail/download/messg00001.zip"
  printf 'edited\r\n' >> "$store/config.ini"
  echo "old console" > "$store/xr_interface.exe"
  before="$(cd "$store" && sha256sum base/kassbook.dbf config.ini mail/download/messg00001.zip)"
  "$init" --upgrade "$store" > "$scratch/upgrade.out"
  cat "$scratch/upgrade.out"
  after="$(cd "$store" && sha256sum base/kassbook.dbf config.ini mail/download/messg00001.zip)"
  [ "$before" = "$after" ] || fail "--upgrade changed data: $before / $after"
  cmp "$root/opt/xr-report-interface/xr_interface.exe" "$store/xr_interface.exe" || fail "the console was not replaced"
  [ -x "$store/xr_interface.exe" ] || fail "the replaced console is not executable"
  [ -z "$(find "$store" -name '*.??????' -newer "$scratch/init.out")" ] || fail "temporaries left behind"
  [ "$(cd "$store" && "$root/usr/bin/xrdbf" dump 'base\kassbook.dbf')" = "$(printf 'ККМ 1\t13.12.2026')" ] \
    || fail "the table does not read back"
  echo "store made from the package, refused again, upgraded keeping its data"
  ;;

console)
  need xvfb-run
  need xwininfo
  unpack
  store="$scratch/store"
  "$root/usr/bin/xr-store-init" --ftp-host 127.0.0.1 --ftp-port 9 "$store" > /dev/null
  export XR_STARTUP_DIR="$scratch/autostart" XR_DESKTOP_DIR="$scratch/desktop" XR_SYSTEM_DIR="$scratch/system"
  export XR_DRIVE_C="$scratch/c" XR_UI_DUMP="$scratch/ui.txt" XR_MESSAGE_LOG="$scratch/messages.log"
  mkdir -p "$XR_DESKTOP_DIR" "$XR_SYSTEM_DIR" "$XR_DRIVE_C"
  # The launcher of the menu entry refuses a folder without a store, then starts this one.
  status=0
  XR_STORE_DIR="$scratch/none" "$root/opt/xr-report-interface/xr-report-interface" 2> "$scratch/err" || status=$?
  [ "$status" -eq 1 ] && grep -q "xr-store-init" "$scratch/err" || fail "launcher without a store: $status $(cat "$scratch/err")"
  export XR_STORE_DIR="$store" XR_LAUNCHER="$root/opt/xr-report-interface/xr-report-interface"
  export XR_SHOT="$out/console.png" XR_CAPTION="XR Report Interface v.$version"
  rm -f "$XR_SHOT"
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    QT_QPA_PLATFORM=xcb "$XR_LAUNCHER" &
    console=$!
    shown=0
    for _ in $(seq 1 60); do
      sleep 0.5
      kill -0 "$console" 2>/dev/null || break
      if grep -qxF "Caption=$XR_CAPTION" "$XR_UI_DUMP" 2>/dev/null && xwininfo -root -tree | grep -qF "\"$XR_CAPTION\""; then
        shown=1
        break
      fi
    done
    if [ "$shown" -eq 1 ] && command -v import >/dev/null; then
      id=$(xwininfo -root -tree | awk -v c="\"$XR_CAPTION\"" "index(\$0, c) {print \$1; exit}")
      import -window "$id" "$XR_SHOT" 2>/dev/null || true
    fi
    touch "$XR_STORE_DIR/terminate.txt"
    wait "$console" || true
    [ "$shown" -eq 1 ]
  ' || status=$?
  rm -f "$store/terminate.txt"
  if [ "$status" -ne 0 ]; then
    echo "what the console showed:"; cat "$XR_UI_DUMP" 2>/dev/null || true
    echo "its messages:"; cat "$XR_MESSAGE_LOG" 2>/dev/null || true
    fail "the main window \"$XR_CAPTION\" did not show (another console on this machine ends this one)"
  fi
  [ -f "$store/base/kassbook.dbf" ] || fail "the console did not start in its store (no base/kassbook.dbf)"
  cmp "$store/xr_interface.desktop" "$XR_STARTUP_DIR/xr_interface.desktop" || fail "Startup entry not installed"
  echo "the console from the package showed its main window in a store made by xr-store-init"
  ;;

*)
  fail "unknown check $check"
  ;;
esac
