#!/usr/bin/env python3
"""Mixes of generated 16-bit PCM as the audio kit is meant to make them.

The model, written from the kit's description: every unpaused channel is
read at (its frequency / 48,000) source frames per output frame, a 32.32
fixed-point cursor, with linear interpolation towards the next frame (the
first frame again when the channel loops); its left gain is
volume * min(1, 1 - pan), its right gain volume * min(1, 1 + pan). A 3-D
channel's volume is multiplied by min / (min + rolloff * (d - min)) for a
distance d clamped to [min, max] (no change within min), all distances
scaled by the distance factor, and its pan is the cosine between the
source's direction from the listener and the listener's right, up x forward.
At the end of the data a channel whose sound loops and whose loop count is
not 0 wraps (a positive count drops by one), any other stops. The sum is
rounded to the nearest integer (ties to even) and clamped to 16 bits.

Writes for each case the input PCM files and the expected output
(interleaved 16-bit stereo at 48 kHz), and mix_cases.inc with the table the
test reads. Usage: gen_mix.py OUTDIR
"""
import os
import sys

import numpy as np

RATE = 48000
BLOCK = 1024
DISTANCE_FACTOR = 0.0254
F32 = np.float32


def pcm(seed, frames, channels):
    rng = np.random.default_rng(seed)
    t = np.arange(frames)
    base = 12000 * np.sin(2 * np.pi * t * (0.013 + 0.002 * seed))
    noise = rng.integers(-6000, 6000, size=(frames, channels))
    out = base[:, None] + noise
    if channels == 2:
        out[:, 1] = -out[:, 1] * 0.5
    return np.clip(np.round(out), -32768, 32767).astype(np.int16)


def gains(ch, listener):
    volume, pan = float(F32(ch["volume"])), float(F32(ch["pan"]))
    if ch["3d"]:
        lp, fwd, up = (np.array([float(F32(v)) for v in listener[k]]) for k in ("pos", "forward", "up"))
        d = np.array([float(F32(v)) for v in ch["pos"]]) - lp
        length = float(np.sqrt(d @ d))
        dist = length * float(F32(DISTANCE_FACTOR))
        lo = float(F32(ch["min"])) * float(F32(DISTANCE_FACTOR))
        hi = float(F32(ch["max"])) * float(F32(DISTANCE_FACTOR))
        c = min(max(dist, lo), max(lo, hi))
        if lo > 0 and c > lo:
            volume *= lo / (lo + float(F32(listener["rolloff"])) * (c - lo))
        right = np.cross(up, fwd)
        rl = float(np.sqrt(right @ right))
        pan = float(d @ right) / (length * rl) if length > 0 and rl > 0 else 0.0
    pan = min(1.0, max(-1.0, pan))
    return float(F32(volume * min(1.0, 1 - pan))), float(F32(volume * min(1.0, 1 + pan)))


def mix(case, sounds):
    frames = case["blocks"] * BLOCK
    acc = np.zeros((frames, 2))
    for ch, data in zip(case["channels"], sounds):
        if ch["paused"]:
            continue
        n = len(data)
        looping = ch["loop"] and ch["loop_count"] != 0
        count = ch["loop_count"]
        freq = float(F32(ch["frequency"] or ch["rate"]))
        step = int(freq * 4294967296.0 / RATE)
        left, right = gains(ch, case["listener"])
        cursor = 0
        end = n << 32
        for k in range(frames):
            i = cursor >> 32
            j = i + 1 if i + 1 < n else (0 if looping else i)
            t = (cursor & 0xFFFFFFFF) / 4294967296.0
            s = data[i].astype(float) + (data[j].astype(float) - data[i].astype(float)) * t
            if data.shape[1] == 1:
                acc[k] += (s[0] * left, s[0] * right)
            else:
                acc[k] += (s[0] * left, s[1] * right)
            cursor += step
            if cursor >= end:
                if not looping:
                    break
                cursor %= end
                if count > 0:
                    count -= 1
                    looping = count != 0
    return np.clip(np.rint(acc), -32768, 32767).astype(np.int16)


def channel(rate, frames, channels=1, seed=1, volume=1.0, pan=0.0, frequency=0.0, loop=False, loop_count=None,
            is3d=False, pos=(0, 0, 0), mn=1.0, mx=10000.0, paused=False):
    if loop_count is None:
        loop_count = -1 if loop else 0
    return dict(rate=rate, frames=frames, channels=channels, seed=seed, volume=volume, pan=pan, frequency=frequency,
                loop=loop, loop_count=loop_count, set_loop=loop_count != (-1 if loop else 0), **{"3d": is3d},
                pos=pos, min=mn, max=mx, paused=paused)


LISTENER = dict(pos=(0, 0, 0), forward=(0, 1, 0), up=(0, 0, -1), rolloff=1.0)
TURNED = dict(pos=(100, 50, 0), forward=(1, 0, 0), up=(0, 0, -1), rolloff=1.0)
STEEP = dict(pos=(0, 0, 0), forward=(0, 1, 0), up=(0, 0, -1), rolloff=3.0)

CASES = [
    ("mono_half_centre", 3, LISTENER, [channel(44100, 5000, volume=0.5)]),
    ("stereo_22k_left", 3, LISTENER, [channel(22050, 3000, channels=2, seed=2, pan=-0.5)]),
    ("pitched_right", 3, LISTENER, [channel(48000, 6000, seed=3, volume=0.7, pan=0.8, frequency=30000)]),
    ("pitched_up_stereo", 3, LISTENER, [channel(44100, 9000, channels=2, seed=4, frequency=88200, pan=0.3)]),
    ("loop_forever", 4, LISTENER, [channel(44100, 1000, seed=5, loop=True, volume=0.9)]),
    ("loop_count_0_stops", 3, LISTENER, [channel(48000, 1500, seed=6, loop=True, loop_count=0)]),
    ("loop_count_2", 4, LISTENER, [channel(32000, 700, seed=7, loop=True, loop_count=2)]),
    ("one_shot_ends", 2, LISTENER, [channel(11025, 300, seed=8)]),
    ("two_summed_clip", 2, LISTENER, [channel(48000, 4000, seed=9), channel(48000, 4000, seed=9, pan=0.2)]),
    ("paused_silent", 2, LISTENER, [channel(44100, 4000, seed=10, paused=True)]),
    ("paused_beside_playing", 2, LISTENER,
     [channel(44100, 4000, seed=11, paused=True), channel(22050, 4000, seed=12, volume=0.4)]),
    ("3d_right", 2, LISTENER, [channel(44100, 4000, seed=13, is3d=True, pos=(300, 0, 0), mn=100, mx=5000)]),
    ("3d_left_near", 2, LISTENER, [channel(44100, 4000, seed=14, is3d=True, pos=(-50, 0, 0), mn=100, mx=5000)]),
    ("3d_front_far", 2, LISTENER, [channel(44100, 4000, seed=15, is3d=True, pos=(10, 800, -30), mn=100, mx=5000)]),
    ("3d_beyond_max", 2, LISTENER, [channel(44100, 4000, seed=16, is3d=True, pos=(-9000, 9000, 0), mn=100, mx=2000)]),
    ("3d_above", 2, LISTENER, [channel(44100, 4000, seed=17, is3d=True, pos=(0, 0, -400), mn=100, mx=5000)]),
    ("3d_turned_listener", 2, TURNED, [channel(44100, 4000, seed=18, is3d=True, pos=(100, -250, 0), mn=60, mx=5000),
                                       channel(44100, 4000, seed=19, is3d=True, pos=(400, 50, 0), mn=60, mx=5000)]),
    ("3d_rolloff_3", 2, STEEP, [channel(44100, 4000, seed=20, is3d=True, pos=(200, 200, 0), mn=100, mx=5000,
                                        volume=0.8)]),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = []
    for name, blocks, listener, channels in CASES:
        sounds = []
        for i, ch in enumerate(channels):
            data = pcm(ch["seed"], ch["frames"], ch["channels"])
            data.tofile(os.path.join(out, f"{name}_{i}.raw"))
            sounds.append(data)
        case = dict(blocks=blocks, listener=listener, channels=channels)
        mix(case, sounds).tofile(os.path.join(out, f"{name}.expect"))
        chs = []
        for i, ch in enumerate(channels):
            chs.append("{%d, %d, %d, %s, %r, %r, %r, %s, %d, %s, {%r, %r, %r}, %r, %r, %s}" % (
                ch["channels"], ch["rate"], ch["frames"], "true" if ch["loop"] else "false", float(ch["volume"]),
                float(ch["pan"]), float(ch["frequency"]), "true" if ch["set_loop"] else "false", ch["loop_count"],
                "true" if ch["3d"] else "false", *(float(v) for v in ch["pos"]), float(ch["min"]), float(ch["max"]),
                "true" if ch["paused"] else "false"))
        lst = "{%r, %r, %r}, {%r, %r, %r}, {%r, %r, %r}, %r" % (
            *(float(v) for v in listener["pos"]), *(float(v) for v in listener["forward"]),
            *(float(v) for v in listener["up"]), float(listener["rolloff"]))
        rows.append('{"%s", %d, %s, %d, {%s}},' % (name, blocks, lst, len(channels), ", ".join(chs)))
    with open(os.path.join(out, "mix_cases.inc"), "w") as f:
        f.write("// Generated by gen_mix.py.\n" + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
