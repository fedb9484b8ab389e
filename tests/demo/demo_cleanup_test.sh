#!/usr/bin/env bash
# scripts/demo cleans up whatever ends first: Kestrane, the test router, the demo
# script itself, or a hang-up of the whole terminal. Each time no program of the
# demo is left and its settings folder (which holds the stored password) is gone.
# A stand-in for Kestrane keeps the GUI out of it.
#   demo_cleanup_test.sh DEMO_SCRIPT TESTROUTER DEMO_SETTINGS
set -euo pipefail

DEMO=${1:?} ROUTER=${2:?} SETTINGS=${3:?}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-demo-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# The build folder as the demo expects it.
BUILD="$WORK/build"
mkdir -p "$BUILD/tests/testrouter" "$BUILD/tests/demo" "$BUILD/app" "$WORK/tmp"
ln -s "$ROUTER" "$BUILD/tests/testrouter/kestrane-testrouter"
ln -s "$SETTINGS" "$BUILD/tests/demo/kestrane-demo-settings"
# Kestrane's stand-in: tells where it runs, then waits to be told to quit.
cat >"$BUILD/app/kestrane" <<EOF
#!/usr/bin/env bash
echo "\$\$ \$XDG_CONFIG_HOME" >"$WORK/app"
while [ ! -e "$WORK/quit" ]; do sleep 0.05; done
exit 3
EOF
chmod +x "$BUILD/app/kestrane"

failures=0
fail() {
    echo "FAIL ($scenario): $*" >&2
    failures=$((failures + 1))
}

# Waits up to five seconds for a condition.
eventually() {
    for _ in $(seq 100); do
        if "$@"; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

group_empty() { ! pgrep -g "$group" >/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }

for scenario in kestrane-quits router-ends script-terminated terminal-hangs-up script-interrupted; do
    rm -f "$WORK/app" "$WORK/quit"
    # A process group of its own, as a terminal gives a command.
    # A command started in the background ignores Ctrl-C unless told otherwise.
    QT_QPA_PLATFORM=offscreen TMPDIR="$WORK/tmp" setsid env --default-signal=INT "$DEMO" "$BUILD" >"$WORK/out" 2>&1 &
    group=$!
    if ! eventually test -s "$WORK/app"; then
        fail "Kestrane did not start: $(cat "$WORK/out")"
        kill -KILL -- -"$group" 2>/dev/null || true
        continue
    fi
    read -r app_pid config <"$WORK/app"
    [ -n "$(ls -A "$config")" ] || fail "no settings in $config"
    router_pid=$(pgrep -g "$group" -f kestrane-testrouter || true)
    [ -n "$router_pid" ] || fail "no router"

    case $scenario in
    kestrane-quits) touch "$WORK/quit" ;;
    router-ends) kill "$router_pid" ;;
    script-terminated) kill "$group" ;;
    terminal-hangs-up) kill -HUP -- -"$group" ;;
    script-interrupted) kill -INT "$group" ;;
    esac

    if ! eventually group_empty; then
        fail "left running: $(pgrep -a -g "$group")"
        kill -KILL -- -"$group" 2>/dev/null || true
    fi
    running "$app_pid" && fail "Kestrane still running"
    [ ! -e "$config" ] || fail "settings folder left: $config"
    [ -z "$(ls -A "$WORK/tmp")" ] || fail "left in the temporary folder: $(ls -A "$WORK/tmp")"
    rm -rf "${WORK:?}/tmp/"*
    status=0
    wait "$group" || status=$?
    if [ "$scenario" = kestrane-quits ] && [ "$status" -ne 3 ]; then
        fail "exit status $status, not Kestrane's 3"
    fi
    if [ "$scenario" = router-ends ] && [ "$status" -eq 0 ]; then
        fail "exit status 0 after the router stopped"
    fi
done

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "demo clean-up: all scenarios passed"
