#!/usr/bin/env bash
# The realm program takes --pack more than once: both packs are read and it
# serves; a malformed second pack stops it with its usage.
set -euo pipefail
realm=$1
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$dir"' EXIT
python3 - "$dir" <<'PY'
import struct, sys
def pack(path, files):
    out = b"OVUP" + struct.pack("<I", len(files))
    for base, data in files:
        out += struct.pack("<II", base, len(data)) + data
    open(path, "wb").write(out)
pack(sys.argv[1] + "/ui.pak", [(96337, b"[A]"), (8957, b"\x01\x02\x03")])
pack(sys.argv[1] + "/world.pak", [(600001, b"map one"), (600002, b"map two"), (600003, b"map three")])
open(sys.argv[1] + "/bad.pak", "wb").write(b"OVUP\x02\x00\x00\x00")
PY
log=$dir/log
"$realm" --port 0 --pack "$dir/ui.pak" --pack "$dir/world.pak" >"$log" 2>&1 &
pid=$!
for _ in $(seq 50); do
  grep -q "listening on" "$log" && break
  sleep 0.1
done
grep -q "listening on" "$log" || { echo "the realm does not serve"; cat "$log"; exit 1; }
grep -q "realm: pack $dir/ui.pak, 2 files" "$log" || { echo "first pack not read"; cat "$log"; exit 1; }
grep -q "realm: pack $dir/world.pak, 3 files" "$log" || { echo "second pack not read"; cat "$log"; exit 1; }
kill $pid
wait $pid 2>/dev/null || true
pid=
status=0
"$realm" --port 0 --pack "$dir/ui.pak" --pack "$dir/bad.pak" >"$log" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q "bad pack '$dir/bad.pak'" "$log" || { echo "bad pack taken ($status)"; cat "$log"; exit 1; }
echo ok
