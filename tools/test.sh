#!/usr/bin/env bash
# Every test: the client's unit tests under Wine, the native tests, then the
# end-to-end tests that drive NUV.EXE. Runs all three and fails if any failed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
. "$here/xvfb.sh"
. "$here/wine-env.sh"

cleanup() {
    wineserver -k >/dev/null 2>&1
    [ -n "${NUV_XVFB_PID:-}" ] && kill "$NUV_XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
nuv_display || exit 1
nuv_wine_prefix

status=0
echo "== Client unit tests (Wine) =="
# One at a time: the tests share one Wine desktop, and some listen on
# the fixed peer port.
ctest --test-dir "$NUV_BUILD/win" --output-on-failure || status=1
echo "== Native tests =="
ctest --test-dir "$NUV_BUILD/host" --output-on-failure -j 2 || status=1
echo "== End-to-end tests =="
if ls "$top"/tests/e2e/test_*.py >/dev/null 2>&1; then
    # Debian's interpreter, which has the pytest that tools/deps.sh installs.
    /usr/bin/python3 -m pytest -q "$top/tests/e2e" || status=1
fi
exit $status
