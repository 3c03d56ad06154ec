#!/usr/bin/env bash
# Pastes web-mail pages from real browsers into the window program, as a
# user does, and checks the file it saves. For each browser and each page
# of tests/browser/cases.txt, under a virtual display of its own: the
# browser opens the page, Ctrl+A and Ctrl+C copy it, the window program
# (one per browser, automatic saving and frame removal on) gets Ctrl+V, and
# the file it saves must have the name of cases.txt and the bytes of
# tests/browser/expected/<page>.<browser>.txt in CP932, each line ended by
# CR LF. Exits 1 on any mismatch, after a diff.
#
#   bash scripts/browser-paste.sh [--shots] [--accept] [PAGE...]
#
# PAGE: page names of cases.txt (default: all). $BROWSERS: the browsers to
# use (default "chromium firefox"). $SCRIVETTE_BIN: the folder of the window
# program and its module (default build/dev/bin, from
# `cmake --preset dev && cmake --build --preset dev`).
# What a run leaves in build/browser-paste/<browser>/: the clipboard's text
# as it arrived (<page>.clipboard.txt), the saved files and, with --shots,
# a screenshot of the window after each paste (needs imagemagick).
# --accept writes each saved file, in UTF-8, as its expected text: read
# what it changed before committing it.
# Needs chromium, firefox-esr, xvfb, xclip and xdotool (scripts/packages-test.txt).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
corpus=$root/tests/browser
bin=$(realpath "${SCRIVETTE_BIN:-build/dev/bin}")
out=$root/build/browser-paste
browsers=${BROWSERS:-chromium firefox}

shots=false
accept=false
pages=()
for arg in "$@"; do
  case $arg in
    --shots) shots=true ;;
    --accept) accept=true ;;
    -*) echo "usage: $0 [--shots] [--accept] [PAGE...]" >&2; exit 2 ;;
    *) pages+=("$arg") ;;
  esac
done

for tool in Xvfb xclip xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (bash scripts/setup.sh --test)" >&2; exit 1; }
done
[ -x "$bin/scrivette" ] || { echo "error: no $bin/scrivette (cmake --build --preset dev)" >&2; exit 1; }

declare -A saved_as
selected=()
while read -r page file; do
  [[ -z $page || $page == \#* ]] && continue
  saved_as[$page]=$file
  [ "${#pages[@]}" -gt 0 ] && [[ " ${pages[*]} " != *" $page "* ]] && continue
  selected+=("$page")
done <"$corpus/cases.txt"
for page in "${pages[@]}"; do
  [ -n "${saved_as[$page]:-}" ] || { echo "error: no page \"$page\" in cases.txt" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb="" browser="" program=""
# Ends a process started here and everything in its process group.
end_group() {
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    pgrep -g "$pid" >/dev/null || break
    sleep 0.05
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  [ -n "$browser" ] && end_group "$browser"
  [ -n "$program" ] && end_group "$program"
  [ -n "$xvfb" ] && end_group "$xvfb"
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the fd.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "error: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

# Nothing of the user's is read or written; the texts are UTF-8.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export LANG=C.UTF-8
unset LC_ALL QT_QPA_PLATFORM
mkdir -p "$HOME"

# The visible window whose title matches the pattern, waited for.
window() {
  timeout "${2:-30}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}

start_chromium() {
  local flags=(--no-first-run --no-default-browser-check --disable-background-networking
    --disable-component-update --disable-sync --disable-default-apps --password-store=basic
    --disable-features=Translate
    --user-data-dir="$work/$1/profile" "--window-position=0,0" "--window-size=1000,800")
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  setsid chromium "${flags[@]}" "$2" >>"$work/$1/browser.log" 2>&1 &
  browser=$!
}

start_firefox() {
  local profile=$work/$1/profile
  if [ ! -e "$profile/user.js" ]; then
    mkdir -p "$profile"
    cat >"$profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.tabs.warnOnClose", false);
EOF
  fi
  setsid firefox-esr -profile "$profile" -no-remote -new-instance "$2" \
    >>"$work/$1/browser.log" 2>&1 &
  browser=$!
}

browser_title() {
  case $1 in
    chromium) echo " - Chromium$" ;;
    firefox) echo " .* Mozilla Firefox$" ;;
  esac
}

# Selects the whole page and copies it, again until the clipboard holds the
# page's last line: every page ends with a line holding "©".
copy_page() {
  local id=$1 text
  focus "$id" || return 1
  for _ in $(seq 30); do
    xdotool key --clearmodifiers ctrl+a ctrl+c
    for _ in $(seq 10); do
      text=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)
      [[ $text == *©* ]] && return 0
      sleep 0.05
    done
  done
  return 1
}

# The files in the two save folders, as "mail/NAME", without the
# temporary that a save writes first where the file system has no unnamed
# files.
saved_files() {
  (cd "$1" && find mail magazine -type f ! -name '.scrivette-*' | sort)
}

visible() { sed 's/\t/<TAB>/g; s/\r$//'; }

failures=0
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# A screenshot of the window program, uncovered.
shoot() {
  command -v import >/dev/null || { echo "  (no screenshot: imagemagick is missing)"; return 0; }
  xdotool windowraise "$main"
  sleep 0.3  # for the window to draw what the browser covered
  import -window root "$1" && echo "  screenshot: $1"
}

focus() {
  timeout 10 xdotool windowfocus --sync "$1"
}

started=$SECONDS
for name in $browsers; do
  case $name in
    chromium) command -v chromium >/dev/null || { echo "error: chromium is missing" >&2; exit 1; } ;;
    firefox) command -v firefox-esr >/dev/null || { echo "error: firefox-esr is missing" >&2; exit 1; } ;;
    *) echo "error: unknown browser $name" >&2; exit 2 ;;
  esac
  echo "== $name"
  dir=$work/$name
  result=$out/$name
  rm -rf "$result"
  mkdir -p "$dir/app" "$dir/mail" "$dir/magazine" "$result"
  # The program reads the settings file beside it: a copy of its own.
  cp "$bin/scrivette" "$bin/libnkf32.so" "$dir/app/"
  {
    sed -e "s|@MAIL@|$dir/mail|" -e "s|@MAGAZINE@|$dir/magazine|" "$corpus/settings.INI"
    cat "$corpus/webmail.$name.INI"
  } >"$dir/app/scrivette.INI"
  setsid "$dir/app/scrivette" >"$dir/scrivette.log" 2>&1 &
  program=$!
  main=$(window '^Scrivette$')
  [ -n "$main" ] || { cat "$dir/scrivette.log" >&2; echo "error: no Scrivette window" >&2; exit 1; }

  for page in "${selected[@]}"; do
    t0=$SECONDS
    title=$(sed -n 's|.*<title>\(.*\)</title>.*|\1|p' "$corpus/pages/$page.html")
    before=$(saved_files "$dir")
    "start_$name" "$name" "file://$corpus/pages/$page.html"
    id=$(window "^$title$(browser_title "$name")")
    if [ -z "$id" ]; then
      fail "$page.$name" "no browser window \"$title\""
      tail -n 20 "$dir/browser.log"
      end_group "$browser"; browser=""
      continue
    fi
    if ! copy_page "$id"; then
      fail "$page.$name" "the copy never reached the clipboard"
      tail -n 20 "$dir/browser.log"
      end_group "$browser"; browser=""
      continue
    fi
    xclip -o -selection clipboard -t UTF8_STRING >"$result/$page.clipboard.txt"

    focus "$main" || { cat "$dir/scrivette.log" >&2; echo "error: the Scrivette window is gone" >&2; exit 1; }
    xdotool key --clearmodifiers ctrl+v
    new=""
    for _ in $(seq 200); do
      new=$(comm -13 <(echo "$before") <(saved_files "$dir"))
      [ -n "$new" ] && break
      sleep 0.05
    done
    end_group "$browser"; browser=""
    $shots && shoot "$result/$page.png"

    expected_name=${saved_as[$page]}
    expected=$corpus/expected/$page.$name.txt
    if [ -z "$new" ]; then
      fail "$page.$name" "nothing saved within 10 s (expected $expected_name)"
      $shots || shoot "$result/$page.png"
      continue
    fi
    cp "$dir/$new" "$result/"
    if [ "$new" != "$expected_name" ]; then
      fail "$page.$name" "saved as $(echo "$new" | tr '\n' ' ')instead of $expected_name"
      continue
    fi
    if $accept; then
      mkdir -p "$corpus/expected"
      iconv -f CP932 -t UTF-8 "$dir/$new" | tr -d '\r' >"$expected"
    fi
    if [ ! -f "$expected" ]; then
      fail "$page.$name" "no expected text ${expected#"$root"/}"
      continue
    fi
    # The expected bytes: CP932, every line ended by CR LF.
    if ! iconv -f UTF-8 -t CP932 "$expected" | LC_ALL=C sed 's/$/\r/' >"$dir/expected"; then
      fail "$page.$name" "${expected#"$root"/} has a character CP932 lacks"
      continue
    fi
    if cmp -s "$dir/expected" "$dir/$new"; then
      echo "ok   $page.$name: $new ($((SECONDS - t0)) s)"
    else
      fail "$page.$name" "$new differs from ${expected#"$root"/} (tabs shown as <TAB>)"
      diff -u --label expected --label saved <(iconv -f CP932 -t UTF-8 "$dir/expected" | visible) \
        <(iconv -c -f CP932 -t UTF-8 "$dir/$new" | visible) || true
      cmp "$dir/expected" "$dir/$new" | sed "s|$dir/||g" || true
    fi
  done
  end_group "$program"; program=""
done

echo "== ${#selected[@]} pages, $(wc -w <<<"$browsers") browsers: $failures failed ($((SECONDS - started)) s)"
[ "$failures" -eq 0 ]
