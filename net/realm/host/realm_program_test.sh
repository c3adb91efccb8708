#!/usr/bin/env bash
# Starts the realm program on a free port, connects with each first-byte kind
# and checks that the log names it; fetches the diagnostics' page.
set -euo pipefail
realm=$1
log=$(mktemp)
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT
"$realm" --port 0 >"$log" 2>&1 &
pid=$!
for _ in $(seq 50); do
  grep -q "listening on" "$log" && break
  sleep 0.1
done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
[ -n "$port" ] || { cat "$log"; exit 1; }
send() {
  python3 - "$port" "$1" <<'PY'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(bytes.fromhex(sys.argv[2]))
time.sleep(0.2)
s.close()
PY
}
send 00040c008b910000010000000400000000  # authentication preamble
send 0100                                  # file protocol
send 5052544c                              # "PRTL"
send 47455420                              # "GET "
send 58595a                                # anything else
# The diagnostics' page: the caller's address, and the realm closes.
reply=$(python3 - "$port" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(5)
s.sendall(b"GET /index.html HTTP/1.1\r\nHost: Diag.orvanta.example\r\nConnection: close\r\n\r\n")
data = b""
while True:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
print(data.decode())
PY
)
grep -q "Connection: close" <<<"$reply" && grep -q "<html><body>127.0.0.1</body></html>" <<<"$reply" ||
  { echo "bad web reply: $reply"; cat "$log"; exit 1; }
sleep 0.3
for kind in "authentication" "file protocol" "portal" "diagnostics web test" "unknown"; do
  grep -q "Realm: connection [0-9]*: $kind" "$log" || { echo "no '$kind' in the log"; cat "$log"; exit 1; }
done
# Every world the scripts know starts; an unknown one is refused with the usage.
for world in outpost redirect mission crowd explorable fight chest; do
  wlog=$(mktemp)
  "$realm" --port 0 --world "$world" >"$wlog" 2>&1 &
  wpid=$!
  for _ in $(seq 50); do
    grep -q "listening on" "$wlog" && break
    sleep 0.1
  done
  kill $wpid 2>/dev/null || true
  wait $wpid 2>/dev/null || true
  grep -q "listening on" "$wlog" || { echo "--world $world did not start"; cat "$wlog"; rm -f "$wlog"; exit 1; }
  rm -f "$wlog"
done
rc=0
timeout 10 "$realm" --port 0 --world nowhere >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || { echo "--world nowhere ended with $rc, not the usage's 2"; exit 1; }
