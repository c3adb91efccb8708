#!/usr/bin/env python3
"""Decodes every stream of the corpus list with libmpg123 (through ctypes),
as the host test's oracle does: gapless decoding off, float output. For the
builds whose tests cannot link libmpg123 (the Windows ones, run under Wine).

Usage: gen_mp3_ref.py CORPUSDIR OUTDIR
Writes OUTDIR/NAME.ref for each NAME of CORPUSDIR/corpus.txt: four int32
(frames with PCM, rate, channels, sample count), then the float32 samples,
little-endian."""
import ctypes
import ctypes.util
import os
import struct
import sys

MPG123_ADD_FLAGS = 2
MPG123_REMOVE_FLAGS = 12
MPG123_QUIET = 0x20
MPG123_GAPLESS = 0x40
MPG123_FORCE_FLOAT = 0x400
MPG123_OK = 0
MPG123_NEW_FORMAT = -11


def load():
    lib = ctypes.CDLL(ctypes.util.find_library("mpg123") or "libmpg123.so.0")
    lib.mpg123_new.restype = ctypes.c_void_p
    lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
    lib.mpg123_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_double]
    lib.mpg123_open_feed.argtypes = [ctypes.c_void_p]
    lib.mpg123_feed.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.mpg123_decode_frame.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int64),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                                        ctypes.POINTER(ctypes.c_size_t)]
    lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    lib.mpg123_delete.argtypes = [ctypes.c_void_p]
    lib.mpg123_init()
    return lib


def decode(lib, data):
    err = ctypes.c_int(0)
    h = lib.mpg123_new(None, ctypes.byref(err))
    assert h, err.value
    lib.mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0)
    lib.mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0)
    lib.mpg123_open_feed(h)
    lib.mpg123_feed(h, data, len(data))
    frames, rate, channels, pcm = 0, ctypes.c_long(0), ctypes.c_int(0), bytearray()
    num = ctypes.c_int64(0)
    audio = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_size_t(0)
    while True:
        r = lib.mpg123_decode_frame(h, ctypes.byref(num), ctypes.byref(audio), ctypes.byref(size))
        if r == MPG123_NEW_FORMAT:
            enc = ctypes.c_int(0)
            lib.mpg123_getformat(h, ctypes.byref(rate), ctypes.byref(channels), ctypes.byref(enc))
            continue
        if r != MPG123_OK:
            break
        if size.value:
            frames += 1
            pcm += ctypes.string_at(audio, size.value)
    lib.mpg123_delete(h)
    return frames, rate.value, channels.value, bytes(pcm)


def main():
    corpus, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    lib = load()
    with open(os.path.join(corpus, "corpus.txt")) as f:
        names = [n for n in f.read().split("\n") if n]
    for name in names:
        with open(os.path.join(corpus, name), "rb") as f:
            frames, rate, channels, pcm = decode(lib, f.read())
        with open(os.path.join(out, name + ".ref"), "wb") as f:
            f.write(struct.pack("<4i", frames, rate, channels, len(pcm) // 4))
            f.write(pcm)


if __name__ == "__main__":
    main()
