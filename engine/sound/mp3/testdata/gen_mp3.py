#!/usr/bin/env python3
"""Makes the MP3 test corpus: signals synthesised with numpy, encoded by lame
(-t: no info frame), and damaged streams derived from them.

Usage: gen_mp3.py OUTDIR
Writes OUTDIR/*.mp3 and OUTDIR/corpus.txt (one file name a line: the streams
that the comparison with libmpg123 covers).
Usage: gen_mp3.py --bench OUTDIR
Writes the benchmark's 60-second streams: 44.1 kHz stereo at 128 kbit/s and
22.05 kHz mono at 64 kbit/s."""
import os
import subprocess
import sys
import wave

import numpy as np

RATES = [8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000]


def signal(kind, rate, seconds, channels, seed):
    n = int(rate * seconds)
    t = np.arange(n) / rate
    rng = np.random.default_rng(seed)
    top = rate / 2 * 0.9
    if kind == "tone":
        x = 0.5 * np.sin(2 * np.pi * min(440.0, top) * t)
    elif kind == "sweep":
        f = 50.0 * (top / 50.0) ** (t / seconds)
        x = 0.4 * np.sin(2 * np.pi * np.cumsum(f) / rate)
    elif kind == "noise":
        x = 0.3 * rng.standard_normal(n).clip(-3, 3) / 3
    elif kind == "chord":
        x = sum(0.2 * np.sin(2 * np.pi * min(f, top) * t) for f in (261.6, 329.6, 392.0, 523.3))
    elif kind == "music":
        # Chords changing every half second over a slow sweep and some noise.
        roots = 110.0 * 2 ** (rng.integers(0, 24, int(seconds * 2) + 1) / 12)
        f0 = roots[(t * 2).astype(int)]
        x = sum(0.12 * np.sin(2 * np.pi * np.cumsum(f0 * m) / rate) for m in (1, 1.25, 1.5, 2, 3))
        f = 100.0 * (top / 100.0) ** ((t % 10) / 10)
        x += 0.1 * np.sin(2 * np.pi * np.cumsum(f) / rate) + 0.05 * rng.standard_normal(n).clip(-3, 3) / 3
    elif kind == "clicks":
        # Decaying noise bursts every 50 ms over a quiet tone.
        x = 0.05 * np.sin(2 * np.pi * min(300.0, top) * t)
        burst = (t % 0.05) < 0.004
        x += np.where(burst, 0.8 * rng.standard_normal(n).clip(-3, 3) / 3 * np.exp(-(t % 0.05) * 800), 0)
    elif kind == "fullsine":
        x = np.sin(2 * np.pi * 1000.0 * t)
    else:
        raise ValueError(kind)
    if channels == 1:
        return x[:, None]
    # A different right channel: delayed and with some noise of its own.
    r = np.roll(x, 37) * 0.8 + 0.05 * rng.standard_normal(n)
    return np.stack([x, r], axis=1)


def write_wav(path, x, rate):
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def encode(out, name, kind, rate, channels, args, seconds=1.0, seed=1):
    wav = os.path.join(out, name + ".wav")
    mp3 = os.path.join(out, name + ".mp3")
    write_wav(wav, signal(kind, rate, seconds, channels, seed), rate)
    subprocess.run(["lame", "--quiet", "-t", "--resample", str(rate / 1000.0)] + args + [wav, mp3],
                   check=True)
    os.remove(wav)
    return name + ".mp3"


BITRATES = {1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
            0: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}
FRAME_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def frames(data):
    """Offsets of the frames of an undamaged stream, walking frame lengths."""
    pos = 0
    while pos + 4 <= len(data) and data[pos] == 0xFF and (data[pos + 1] & 0xE0) == 0xE0:
        ver = data[pos + 1] >> 3 & 3
        mpeg1 = 1 if ver == 3 else 0
        br = BITRATES[mpeg1][data[pos + 2] >> 4] * 1000
        rate = FRAME_RATES[ver][data[pos + 2] >> 2 & 3]
        length = br * (144 if mpeg1 else 72) // rate + (data[pos + 2] >> 1 & 1)
        if not length:
            return
        yield pos
        pos += length


def side_fields(data, pos):
    """Bit offsets (from the side information's start) of the fields edited
    here: scfsi per channel (MPEG-1), and per granule and channel the
    window_switching flag, block_type and mixed_block_flag."""
    mpeg1 = (data[pos + 1] >> 3 & 3) == 3
    nch = 1 if data[pos + 3] >> 6 == 3 else 2
    bit = (9 + (5 if nch == 1 else 3)) if mpeg1 else (8 + nch)
    scfsi = []
    if mpeg1:
        for ch in range(nch):
            scfsi.append(bit)
            bit += 4
    grans = []
    for gr in range(2 if mpeg1 else 1):
        for ch in range(nch):
            ws = bit + 12 + 9 + 8 + (4 if mpeg1 else 9)
            grans.append({"sfc": ws - (4 if mpeg1 else 9), "sfc_bits": 4 if mpeg1 else 9,
                          "ws": ws, "block_type": ws + 1, "mixed": ws + 3})
            bit = ws + 1 + 22 + (3 if mpeg1 else 2)
    return scfsi, grans


def edit_side(data, edit):
    """Applies edit(bits, scfsi, granules) to the side information of every
    frame (an unprotected stream: no CRC follows the header)."""
    out = bytearray(data)
    for pos in frames(data):
        assert out[pos + 1] & 1, "protected stream"
        scfsi, grans = side_fields(out, pos)
        side = np.unpackbits(np.frombuffer(bytes(out[pos + 4:pos + 4 + 32]), dtype=np.uint8))
        edit(side, scfsi, grans)
        out[pos + 4:pos + 4 + 32] = np.packbits(side).tobytes()
    return bytes(out)


def field(bits, at, n):
    return int("".join(str(b) for b in bits[at:at + n]), 2)


def short_granules(data):
    count = [0]

    def look(bits, scfsi, grans):
        count[0] += sum(1 for g in grans if bits[g["ws"]] and field(bits, g["block_type"], 2) == 2)

    edit_side(data, look)
    return count[0]


SLEN1 = [0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4]
SLEN2 = [0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3]


def first_slen(bits, g):
    """The scale-factor length of the first band group (MPEG-1: slen1; MPEG-2
    outside the intensity right channel)."""
    sfc = field(bits, g["sfc"], g["sfc_bits"])
    if g["sfc_bits"] == 4:
        return SLEN1[sfc]
    if sfc < 400:
        return (sfc >> 4) // 5
    if sfc < 500:
        return ((sfc - 400) >> 2) // 5
    return (sfc - 500) // 3


def is_short(bits, g):
    return bits[g["ws"]] and field(bits, g["block_type"], 2) == 2


def make_mixed(stats):
    """Short-block granules whose first band group takes no scale-factor bits
    become mixed blocks: the mixed layout reads as many bits, so the stream
    stays valid, and the first two subbands become long blocks."""
    def edit(bits, scfsi, grans):
        for g in grans:
            if is_short(bits, g) and first_slen(bits, g) == 0:
                bits[g["mixed"]] = 1
                stats[0] += 1
    return edit


def make_scfsi(stats):
    """MPEG-1: in frames of long blocks, the band groups whose second-granule
    scale factors take no bits take the first granule's instead (still a valid
    stream)."""
    def edit(bits, scfsi, grans):
        nch = len(scfsi)
        for ch in range(nch):
            g0, g1 = grans[ch], grans[nch + ch]
            if is_short(bits, g0) or is_short(bits, g1):
                continue
            sfc = field(bits, g1["sfc"], 4)
            for grp in range(4):
                if (SLEN1 if grp < 2 else SLEN2)[sfc] == 0 and not bits[scfsi[ch] + grp]:
                    bits[scfsi[ch] + grp] = 1
                    stats[0] += 1
    return edit


def intensity(data, ext):
    """Mode extension `ext` (1: intensity, 3: with mid/side) in every joint
    stereo frame."""
    out = bytearray(data)
    for pos in frames(data):
        if out[pos + 3] >> 6 == 1:
            out[pos + 3] = (out[pos + 3] & 0xCF) | ext << 4
    return bytes(out)


def bench(out):
    os.makedirs(out, exist_ok=True)
    encode(out, "bench_44100_stereo_128", "music", 44100, 2, ["-m", "j", "-b", "128"], seconds=60.0, seed=11)
    encode(out, "bench_22050_mono_64", "music", 22050, 1, ["-m", "m", "-b", "64"], seconds=60.0, seed=12)


def main():
    if sys.argv[1] == "--bench":
        bench(sys.argv[2])
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    corpus = []
    kinds = ["tone", "sweep", "noise", "chord"]
    for i, rate in enumerate(RATES):
        low = rate < 32000
        kb = "64" if low else "128"
        k = kinds[i % 4]
        corpus.append(encode(out, "r%d_joint_cbr" % rate, k, rate, 2, ["-m", "j", "-b", kb], seed=i))
        corpus.append(encode(out, "r%d_mono_cbr" % rate, kinds[(i + 1) % 4], rate, 1, ["-m", "m", "-b", "32"], seed=i))
        corpus.append(encode(out, "r%d_stereo_vbr" % rate, kinds[(i + 2) % 4], rate, 2, ["-m", "s", "-V", "4"], seed=i))
        corpus.append(encode(out, "r%d_ms_cbr" % rate, kinds[(i + 3) % 4], rate, 2, ["-m", "f", "-b", kb], seed=i))
    corpus.append(encode(out, "crc_44100", "sweep", 44100, 2, ["-m", "j", "-b", "128", "-p"]))
    corpus.append(encode(out, "fullsine_44100", "fullsine", 44100, 2, ["-m", "s", "-b", "192"]))
    # Encoded at twice full scale: the decoded peaks lie far beyond 16 bits.
    corpus.append(encode(out, "overscale_44100", "fullsine", 44100, 2, ["-m", "s", "-b", "192", "--scale", "2"]))
    # Clicks: lame codes the transients with short blocks (its --allshort is
    # a developer switch that release builds ignore).
    for rate in (44100, 22050, 8000):
        corpus.append(encode(out, "clicks_%d" % rate, "clicks", rate, 2,
                             ["-m", "j", "-b", "128" if rate > 32000 else "64"], seed=rate))
    encode(out, "freeformat_44100", "tone", 44100, 2, ["-m", "j", "-b", "128", "--freeformat"])
    encode(out, "long_48000", "chord", 48000, 2, ["-m", "j", "-b", "128"], seconds=2.0)

    def read(name):
        with open(os.path.join(out, name), "rb") as f:
            return f.read()

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        return name

    for rate in (44100, 22050, 8000):
        assert short_granules(read("clicks_%d.mp3" % rate)) > 20, rate
    # Valid side-information variants: mixed blocks and shared scale factors
    # where the layout change takes no bits (each must change something).
    for src, name in (("clicks_44100", "mixed_44100"), ("clicks_22050", "mixed_22050"),
                      ("r48000_ms_cbr", "mixed_48000")):
        stats = [0]
        corpus.append(write(name + ".mp3", edit_side(read(src + ".mp3"), make_mixed(stats))))
        assert stats[0] > 0, name
    for src, name in (("r48000_mono_cbr", "scfsi_48000_mono"), ("r32000_joint_cbr", "scfsi_32000_joint"),
                      ("fullsine_44100", "scfsi_44100_sine")):
        stats = [0]
        corpus.append(write(name + ".mp3", edit_side(read(src + ".mp3"), make_scfsi(stats))))
        assert stats[0] > 0, name

    base = read("r44100_joint_cbr.mp3")
    # Junk of bytes that hold no sync (0x00..0x7F).
    rng = np.random.default_rng(7)
    junk = bytes(rng.integers(0, 0x80, 4097, dtype=np.uint8))
    corpus.append(write("junk4096.mp3", junk[:4096] + base))
    write("junk4097.mp3", junk + base)
    # A tag-like block with a false sync that passes every header check.
    fake = bytearray(junk[:600])
    fake[100:104] = base[:4]
    corpus.append(write("falsesync.mp3", bytes(fake) + base))
    # Cut in the middle (not at a frame start) and truncated.
    corpus.append(write("cut_mid.mp3", base[len(base) // 3:]))
    corpus.append(write("truncated.mp3", base[: len(base) * 2 // 3]))
    write("rateswitch.mp3", base + read("long_48000.mp3"))

    # Intensity stereo switched on in every joint frame of an MPEG-1 stream,
    # alone and with mid/side (the scale-factor layout stays as coded, so the
    # positions are the right channel's scale factors).
    joint = read("r32000_joint_cbr.mp3")
    corpus.append(write("intensity_32000.mp3", intensity(joint, 1)))
    corpus.append(write("intensity_ms_32000.mp3", intensity(joint, 3)))

    with open(os.path.join(out, "corpus.txt"), "w") as f:
        f.write("\n".join(corpus) + "\n")


if __name__ == "__main__":
    main()
