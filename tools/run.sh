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

server_pid= client_pid= patch_pid= web_pid=
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ -n "$patch_pid" ] && kill "$patch_pid" 2>/dev/null
    [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null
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

# The update path: "/Servers.txt" over HTTP on 8070 and nuvpatchd on 2670
# with an archive of the run folder's readme.
patch_dir=$run_dir/patch
mkdir -p "$patch_dir/web"
printf 'Local Patch Server\r\n127.0.0.1\r\n' > "$patch_dir/web/Servers.txt"
printf 'Updated by the local patch server.\r\n' > "$patch_dir/readme.txt"
(cd "$patch_dir" && rm -f update.zip && zip -q update.zip readme.txt)
# Signed with the build's development key, which the built patcher trusts.
"$NUV_BUILD/host/server/nuvpatchd" sign --key "$NUV_BUILD/win/patch-key/dev-private.pem" --build 154 \
    --archive "$patch_dir/update.zip" --out "$patch_dir/update.signed" >/dev/null
python3 -m http.server 8070 --bind 127.0.0.1 --directory "$patch_dir/web" >"$patch_dir/web.log" 2>&1 &
web_pid=$!
"$NUV_BUILD/host/server/nuvpatchd" --archive "$patch_dir/update.signed" --listen 127.0.0.1 \
    2>"$patch_dir/nuvpatchd.log" &
patch_pid=$!

if [ ! -f "$run_dir/NUV.ini" ]; then
    printf '[Server]\r\n1=127.0.0.1\r\n[User]\r\nID=%s\r\nPW=demo\r\n' "$number" > "$run_dir/NUV.ini"
    printf '[Patch]\r\nHost=127.0.0.1\r\nWeb=127.0.0.1\r\nWebPort=8070\r\n' >> "$run_dir/NUV.ini"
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
