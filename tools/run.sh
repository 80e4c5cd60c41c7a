#!/usr/bin/env bash
# The main job: a local nuvd with a demo account, and NUV.EXE logged in to it
# under Wine. On a display the client runs until the user quits it; without
# one it runs headless under Xvfb, and a screenshot of it is printed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
run_dir=${NUV_RUN_DIR:-$HOME/.cache/nuv/run}
nuvd=$NUV_BUILD/host/server/nuvd
headless=0
[ -z "${DISPLAY:-}" ] && headless=1
if [ $headless -eq 0 ]; then
    # A desktop has a window manager: a prefix of its own that leaves the
    # windows to it.
    export WINEPREFIX=$NUV_BUILD/wineprefix-desktop NUV_WINE_MANAGED=1
fi
. "$here/xvfb.sh"
. "$here/wine-env.sh"

server_pid= client_pid=
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    [ -n "${NUV_XVFB_PID:-}" ] && kill "$NUV_XVFB_PID" 2>/dev/null
}
trap cleanup EXIT

mkdir -p "$run_dir"
cp -a "$NUV_DIST/." "$run_dir/"

db=$run_dir/nuvd.db
account_file=$run_dir/demo-account
if [ ! -s "$account_file" ] || [ ! -s "$db" ]; then
    rm -f "$db"
    "$nuvd" add-account --db "$db" --password demo --nick Demo --email demo@nuv.example \
        --first Demo --last Player > "$account_file" || exit 1
fi
number=$(cat "$account_file")
"$nuvd" serve --listen 127.0.0.1 --port 2600 --db "$db" \
    --motd "Welcome to your own NUV server." 2>"$run_dir/nuvd.log" &
server_pid=$!

if [ ! -f "$run_dir/NUV.ini" ]; then
    printf '[Server]\r\n1=127.0.0.1\r\n[User]\r\nID=%s\r\nPW=demo\r\n' "$number" > "$run_dir/NUV.ini"
fi

nuv_display || exit 1
nuv_wine_prefix
echo "NUV account $number (password demo) on a local nuvd; working folder $run_dir"
cd "$run_dir"
wine NUV.EXE >"$run_dir/client.log" 2>&1 </dev/null &
client_pid=$!

if [ $headless -eq 0 ]; then
    wait "$client_pid"
    client_pid=
    exit 0
fi

# Headless: give the client time to log in, then photograph the desktop.
for _ in $(seq 60); do
    grep -q "logged in" "$run_dir/nuvd.log" 2>/dev/null && break
    sleep 0.5
done
sleep 3
shot=$run_dir/screenshot.png
import -window root -display "$DISPLAY" "$shot"
echo "Screenshot: $shot"
