# A stand-in systemd-logind (python3-dbusmock's logind template) on a system bus of the
# test's own, for the end-to-end tests of the program's sleep watch. Sourced after
# scripts/x_session.sh, whose $work, x_wait_for_line and fail it uses; what it starts ends with
# the session.
#   logind_start       the bus and logind on it, DBUS_SYSTEM_BUS_ADDRESS exported for the
#                      program; returns 1, starting nothing, without python3-dbusmock
#   logind inhibitors  the locks held, one "what who mode" a line
#   logind sleep|wake  sends PrepareForSleep(true) or (false)

logind_python=""

logind_start() {
    local candidate
    for candidate in "$(command -v python3 || true)" /usr/bin/python3; do
        if [ -n "$candidate" ] && "$candidate" -c 'import dbusmock' 2>/dev/null; then
            logind_python="$candidate"
            break
        fi
    done
    [ -n "$logind_python" ] || return 1
    cat >"$work/system.conf" <<EOF
<busconfig><type>system</type><listen>unix:dir=$work</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
    dbus-daemon --config-file="$work/system.conf" --nofork --print-address=3 \
        3>"$work/system_bus" 2>"$work/system_bus.log" &
    x_wait_for_line "$work/system_bus" || fail "the system bus did not start"
    DBUS_SYSTEM_BUS_ADDRESS="$(head -n1 "$work/system_bus")"
    export DBUS_SYSTEM_BUS_ADDRESS
    "$logind_python" -m dbusmock --system --template logind >"$work/logind.log" 2>&1 &
    local _
    for _ in $(seq 300); do
        logind inhibitors >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the stand-in logind did not answer"
}

logind() {
    "$logind_python" - "$@" <<'PY'
import sys
import dbus

login1 = dbus.SystemBus().get_object('org.freedesktop.login1', '/org/freedesktop/login1')
if sys.argv[1] == 'inhibitors':
    for what, who, _why, mode, _uid, _pid in login1.ListInhibitors(
            dbus_interface='org.freedesktop.login1.Manager'):
        print(what, who, mode)
else:
    login1.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b',
                      [dbus.Boolean(sys.argv[1] == 'sleep')],
                      dbus_interface='org.freedesktop.DBus.Mock')
PY
}
