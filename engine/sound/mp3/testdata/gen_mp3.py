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
    encode(out, "freeformat_44100", "tone", 44100, 2, ["-m", "j", "-b", "128", "--freeformat"])
    encode(out, "long_48000", "chord", 48000, 2, ["-m", "j", "-b", "128"], seconds=2.0)

    def read(name):
        with open(os.path.join(out, name), "rb") as f:
            return f.read()

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        return name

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

    with open(os.path.join(out, "corpus.txt"), "w") as f:
        f.write("\n".join(corpus) + "\n")


if __name__ == "__main__":
    main()
