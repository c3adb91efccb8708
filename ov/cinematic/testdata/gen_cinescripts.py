#!/usr/bin/env python3
"""Cinematic scenes for the tests, the fuzz target and the realm.

An assembler of cinematic scripts from the statement definition table (the
values of each code after its common prefix: code, [group], track, time),
writing scenes for both option bytes, and a reference of the camera: the
angle, field-of-view and look-at timelines with their easings and turns,
evaluated with numpy at chosen times. Output: one C++ include file.
"""
import math
import struct
import sys

import numpy as np

# Value kinds: b 8-bit, h 16-bit, i 32-bit, f float, s string.
DEFS = {
    1: "i", 10: "h", 11: "h", 12: "hb", 13: "bbh", 14: "ib", 15: "iib", 16: "ib", 17: "iib", 18: "ib",
    19: "iib", 20: "hhh", 21: "bi", 22: "bbi", 23: "hhbb", 24: "b", 25: "bb", 26: "b", 27: "i", 28: "",
    29: "bb", 30: "bb", 31: "bbb", 32: "b", 33: "b", 34: "sb", 37: "ibh", 40: "is", 41: "iss", 44: "ib",
    50: "ii", 51: "ii", 52: "iii", 53: "iii", 54: "i", 55: "ii", 56: "ii", 57: "iib", 58: "ii", 76: "ssh",
    82: "h", 83: "b", 84: "bb", 85: "h", 86: "bbb", 89: "b", 90: "b",
}


def value(kind, v):
    if kind == "b":
        return struct.pack("<B", v & 0xFF)
    if kind == "h":
        return struct.pack("<H", v & 0xFFFF)
    if kind == "i":
        return struct.pack("<I", v & 0xFFFFFFFF)
    if kind == "f":
        return struct.pack("<f", v)
    if kind == "s":
        return "".join(v).encode("utf-16-le") + b"\0\0"
    raise ValueError(kind)


class Script:
    def __init__(self, option):
        self.option = option
        self.data = bytearray([option])

    def st(self, code, track, ms, *values, group=0):
        self.data += bytes([code])
        if self.option:
            self.data += bytes([group])
        self.data += struct.pack("<BI", track, ms)
        kinds = DEFS[code]
        assert len(kinds) == len(values), (code, values)
        for k, v in zip(kinds, values):
            self.data += value(k, v)
        return self

    def key(self, k, x, y, z):
        self.data += bytes([8, k]) + struct.pack("<fff", x, y, z)
        return self

    def ground_key(self, k, x, y):
        self.data += bytes([9, k]) + struct.pack("<ff", x, y)
        return self


def flt(x):
    """A C++ float literal."""
    t = "%.9g" % x
    if "." not in t and "e" not in t and "inf" not in t:
        t += ".0"
    return t + "f"


def coded(text):
    # A coded text as the tests' doubles take it: a first unit of 0x100.
    return "\u0100" + text


# ---------------------------------------------------------------------------
# The camera reference.

DEFAULT_FOV = 75 * math.pi / 180


def wrap(a):
    a = math.fmod(a, 2 * math.pi)
    if a > math.pi:
        a -= 2 * math.pi
    elif a < -math.pi:
        a += 2 * math.pi
    return a


def deg(d):
    return wrap(math.fmod(d * math.pi / 180, 2 * math.pi))


def key_flags(e, angle):
    if e == 0:
        return 0
    f = 0x20
    ease = (e >> 3) & 3
    if ease == 1:
        f |= 0x01
    elif ease in (2, 3):
        f |= 0x08
    if angle:
        if e & 6 == 2:
            f |= 0x02
        elif e & 6 in (4, 6):
            f |= 0x04
    return f


def eased(t, flags):
    t = min(1.0, max(0.0, t))
    if flags & 0x01:
        return t ** 3
    if flags & 0x08:
        return t ** 0.333
    return t


class Camera:
    """The script camera of one played track 1 at time 0 (game camera captured)."""

    def __init__(self, eye, look, fov, agents, keys):
        v = np.array(eye, float) - np.array(look, float)
        d = float(np.linalg.norm(v))
        self.start = [d, math.atan2(v[1] / d, v[0] / d) if (v[0] or v[1]) else 0.0, math.asin(-v[2] / d)]
        self.start_look = np.array(look, float)
        self.start_fov = fov
        self.agents = agents  # token -> (position, height)
        self.keys = keys  # position key -> point
        # Timelines: lists of [time, kind, flags, value]; first the keys of
        # the current camera.
        self.angles = [[0.0, 23, 0, list(self.start)]]
        self.fovs = [[0.0, 25, 0, fov]]
        self.looks = [[0.0, 30, 0, ("point", self.start_look.copy())]]
        self.offset_events = []

    def add(self, code, t, *vals):
        if code in (23, 24):
            e = vals[3] if code == 23 else vals[0]
            v = [float(vals[0]), deg(np.int16(vals[1])), deg(np.int8(vals[2]))] if code == 23 else None
            self.angles.append([t, code, key_flags(e, True), v])
        elif code in (25, 26):
            v = deg(np.int8(vals[0])) if code == 25 else None
            self.fovs.append([t, code, key_flags(vals[1] if code == 25 else vals[0], False), v])
        elif code == 29:
            self.looks.append([t, 29, key_flags(vals[1], False) | 0x40, ("token", vals[0])])
        elif code == 30:
            self.looks.append([t, 30, key_flags(vals[1], False), ("point", np.array(self.keys[vals[0]]))])
        elif code == 31:
            p = np.array(self.keys[vals[0]], float) - [0, 0, self.agents[vals[2]][1]]
            self.looks.append([t, 31, key_flags(vals[1], False), ("point", p)])
        elif code == 32:
            self.looks.append([t, 32, key_flags(vals[0], False), ("point", self.start_look.copy())])
        elif code == 33:
            self.looks.append([t, 33, 0x50, ("token", vals[0])])
        elif code == 27:
            pos, h = self.agents[vals[0]]
            self.offset_events.append((t, h - 80))
        elif code == 28:
            self.offset_events.append((t, 0.0))
        # Stable by time: equal times keep their order.
        for tl in (self.angles, self.fovs, self.looks):
            tl.sort(key=lambda k: k[0])

    def look_point(self, ref):
        if ref[0] == "point":
            return np.array(ref[1], float)
        pos, h = self.agents[ref[1]]
        return np.array(pos, float) - [0, 0, 0.75 * h]

    @staticmethod
    def pair(tl, t):
        cur = max(i for i, k in enumerate(tl) if k[0] <= t or i == 0)
        return tl[cur], (tl[cur + 1] if cur + 1 < len(tl) else None)

    def at(self, t):
        # Angles.
        a, b = self.pair(self.angles, t)
        av = a[3] if a[1] == 23 else list(self.start)
        if b is None or not b[2] & 0x20:
            ang = list(av)
        else:
            bv = list(b[3] if b[1] == 23 else self.start)
            ya, yb = wrap(av[1]), wrap(bv[1])
            flags = b[2]
            if not flags & 6:
                d = yb - ya
                flags |= 0x04 if (d < -math.pi or 0 < d <= math.pi) else 0x02
            if flags & 0x04 and ya > yb:
                yb += 2 * math.pi
            elif not flags & 0x04 and ya < yb:
                yb -= 2 * math.pi
            f = eased((t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 1.0, flags)
            ang = [av[0] + f * (bv[0] - av[0]), ya + f * (yb - ya), av[2] + f * (bv[2] - av[2])]
        # Field of view.
        a, b = self.pair(self.fovs, t)
        fa = a[3] if a[1] == 25 else self.start_fov
        if b is None or not b[2] & 0x20:
            fov = fa
        else:
            fb = b[3] if b[1] == 25 else self.start_fov
            fov = fa + eased((t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 1.0, b[2]) * (fb - fa)
        if not 0.5235988 <= fov <= 2.3561945:
            fov = DEFAULT_FOV
        # Look-at point.
        a, b = self.pair(self.looks, t)
        la = self.look_point(a[3])
        if b is None or not b[2] & 0x20:
            look = la
        else:
            lb = self.look_point(b[3])
            look = la + eased((t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 1.0, b[2]) * (lb - la)
        offset = 0.0
        for et, v in self.offset_events:
            if et <= t:
                offset = v
        d, yaw, pitch = ang
        eye = look + [math.cos(yaw) * math.cos(pitch) * d, math.sin(yaw) * math.cos(pitch) * d,
                      -math.sin(pitch) * d - offset]
        return eye, look, fov


# ---------------------------------------------------------------------------
# Scenes.

def camera_scene(option):
    s = Script(option)
    s.key(1, 10.0, 20.0, -30.0).ground_key(2, 5.0, 6.0)
    stmts = [
        (23, 0, 200, 90, 30, 0), (23, 1000, 300, 170, 10, 0x08), (23, 2000, 250, -170, 20, 0x12),
        (23, 3000, 150, -100, 0, 0x05), (24, 4000, 0x01),
        (25, 0, 60, 0), (25, 2000, 90, 0x08), (26, 3000, 0x01), (25, 3500, 20, 0),
        (30, 0, 1, 0), (29, 1000, 3, 0x01), (31, 2000, 2, 0x08, 3), (32, 3000, 0x10), (33, 4000, 3),
        (27, 500, 3), (28, 2500),
    ]
    for st in stmts:
        s.st(st[0], 1, st[1], *st[2:])
    return s, stmts


def actions_scene(option):
    """Track 0: equal-time events, texts, fades, sounds and effects."""
    s = Script(option)
    s.key(4, 1.0, 2.0, 3.0)
    s.st(10, 0, 100, 500)                         # fade 0.5 s
    s.st(11, 0, 100, 250)                         # equal time, after it
    s.st(12, 0, 100, 1000, 3)                     # preset 3
    s.st(34, 0, 200, coded("Hello"), 2)
    s.st(40, 0, 300, 3, coded("Line"))
    s.st(13, 0, 400, 2, 40, 300)                  # sound type 3 to 0.4 over 300 ms
    s.st(14, 0, 500, 0x10203, 50)
    s.st(19, 0, 500, 3, 0x10204, 100)
    s.st(17, 0, 500, 4, 0x10205, 80)
    s.st(21, 0, 600, 50, 1500)
    s.st(22, 0, 600, 3, 40, 2000)
    s.st(76, 0, 700, coded("Cap"), coded("Tion"), 3000)
    s.st(86, 0, 800, 50, 25, 5)
    s.st(84, 0, 800, 10, 20)
    s.st(89, 0, 900, 0)
    s.st(20, 0, 900, 1, 2, 1500)
    return s


def repeat_scene(count):
    """A marker and a repeat in group 7 on track 0; an unrelated group-8 marker."""
    s = Script(1)
    s.st(1, 0, 100, 11, group=7)
    s.st(10, 0, 200, 100, group=7)
    s.st(1, 0, 50, 22, group=8)
    s.st(90, 0, 1000, count, group=7)
    return s


def text_id(i):
    """A coded text of one text id (below 0x7F00)."""
    return chr(0x100 + i)


def realm_scene():
    """The loopback realm's scene: camera keys on a position key, a fade in,
    a fade to a preset, two subtitles, a sound type level and two sounds on
    track 0; a marker at 30 s keeps it running until it is ended or
    skipped."""
    s = Script(1)
    s.key(1, 0.0, 0.0, 0.0)
    s.st(30, 0, 0, 1, 0)
    s.st(23, 0, 0, 400, 45, 30, 0)
    s.st(23, 0, 3000, 600, 135, 20, 0x01)
    s.st(10, 0, 0, 500)
    s.st(12, 0, 100, 400, 2)
    s.st(34, 0, 200, text_id(754), 3)
    s.st(40, 0, 300, 1, text_id(755))
    s.st(13, 0, 300, 0, 30, 200)
    s.st(14, 0, 400, 0x10001, 80)
    s.st(17, 0, 400, 1, 0x10002, 100)
    s.st(1, 0, 30000, 0)
    return s


def main():
    out = open(sys.argv[1], "w")
    w = out.write
    w("// Generated by gen_cinescripts.py: cinematic scenes and their expected cameras.\n")
    w("#include <cstdint>\n\nnamespace cinegen {\n\n")

    def blob(name, data):
        w("const uint8_t %s[] = {%s};\n" % (name, ", ".join(str(b) for b in data) or "0"))
        w("const uint32_t %s_size = %d;\n" % (name, len(data)))

    cam0, stmts = camera_scene(0)
    cam1, _ = camera_scene(1)
    blob("kCamera0", cam0.data)
    blob("kCamera1", cam1.data)
    blob("kActions", actions_scene(1).data)
    for n in (0, 1, 3):
        blob("kRepeat%d" % n, repeat_scene(n).data)
    blob("kRealm", realm_scene().data)
    # Option byte 0 and 1 differ by one byte per timed statement.
    w("const uint32_t kCameraStatements = %d;\n" % len(stmts))

    # Statements as parsed: code, track, time (s), A, B, C, D with angles in
    # radians as float bits.
    def f32bits(x):
        return struct.unpack("<I", struct.pack("<f", x))[0]

    w("struct Parsed {\n  uint32_t code, track;\n  float time;\n  uint32_t a, b, c, d;\n};\n")
    w("const Parsed kCameraParsed[] = {\n")
    for st in stmts:
        code, ms, vals = st[0], st[1], list(st[2:])
        a = b = c = d = 0
        if code == 23:
            a, b, c, d = vals[0], f32bits(deg(np.int16(vals[1]))), f32bits(deg(np.int8(vals[2]))), vals[3]
        elif code == 24:
            d = vals[0]
        elif code == 25:
            a, b = f32bits(deg(np.int8(vals[0]))), vals[1]
        elif code in (26, 32):
            b = vals[0]
        else:
            vals += [0, 0, 0]
            a, b, c = vals[0], vals[1], vals[2]
        w("    {%d, 1, %s, %du, %du, %du, %du},\n" % (code, flt(ms / 1000.0), a, b, c, d))
    w("};\n")

    # The camera at chosen times: the game camera (100, 0, -100) looking at
    # the origin with 1.0 radians; token 3 at (40, 50, -5), height 100;
    # position key 2 on ground of altitude x + y.
    agents = {3: ((40.0, 50.0, -5.0), 100.0)}
    keys = {1: (10.0, 20.0, -30.0), 2: (5.0, 6.0, 11.0)}
    cam = Camera((100.0, 0.0, -100.0), (0.0, 0.0, 0.0), 1.0, agents, keys)
    for st in stmts:
        cam.add(st[0], st[1] / 1000.0, *st[2:])
    w("struct CameraAt {\n  float time;\n  float eye[3], look[3], fov;\n};\n")
    w("const CameraAt kCameraAt[] = {\n")
    for t in (0.0, 0.25, 0.5, 1.0, 1.3, 1.75, 2.0, 2.4, 2.75, 3.0, 3.2, 3.6, 4.0, 4.5):
        eye, look, fov = cam.at(t)
        w("    {%s, {%s, %s, %s}, {%s, %s, %s}, %s},\n" %
          tuple(flt(v) for v in (t, eye[0], eye[1], eye[2], look[0], look[1], look[2], fov)))
    w("};\n\n}  // namespace cinegen\n")


if __name__ == "__main__":
    main()
