#!/usr/bin/env python3
"""Makes the sound engine's test data and the program's UI and game sounds.

Signals are synthesised with numpy, encoded by lame and wrapped, where asked,
in the sound files' 11-byte header: b"AMP", the count of sample frames to drop
at the start and the count to drop at the end (32-bit little endian). The
counts come from lame's own tag (the encoder delay and padding, 12 bits each)
plus the decoder's delay of 529 frames, so that a decoder that trims them gets
back exactly the frames that went in; the tag frame itself is left out of the
file.

Usage: gen_sounddata.py OUTDIR
Writes OUTDIR/NAME.mp3 for each case, OUTDIR/NAME.raw (the 16-bit input the
encoder was given, interleaved) for the trimmed ones, and OUTDIR/sounddata.txt:
one line per case "name bytes header delay padding frames channels rate
streams" (header 0/1; frames: the input's sample frames; streams: 1 when the
file is larger than 256 KiB).

As a module: sound_files() gives the UI and game sounds and the category profile as (archive id,
bytes), which ov/ui/testdata/gen_uidata.py packs for the realm.
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

DECODER_DELAY = 529
STREAM_MIN = 0x40000

# name, seconds, rate, channels, kbit/s, header, signal
CASES = [
    ('short_hdr', 3.0, 22050, 1, 64, True, 'chord'),
    ('short_nohdr', 3.0, 22050, 1, 64, False, 'chord'),
    ('stereo_hdr', 2.0, 44100, 2, 128, True, 'stereo'),
    ('loop_hdr', 19.0, 44100, 2, 128, True, 'stereo'),
    ('loop_nohdr', 19.0, 44100, 2, 128, False, 'stereo'),
    ('loop_zero', 19.0, 44100, 2, 128, 'zero', 'stereo'),
    ('long_mono', 40.0, 22050, 1, 64, True, 'chord'),
]

# The UI and game sounds by archive id: (seconds, signal).
SOUNDS = {
    91632: (0.15, 'click'),     # UI button
    134907: (0.4, 'chime'),     # window open
    134909: (0.3, 'chime_low'),  # window close
    144759: (0.25, 'click'),    # UI select
    152357: (0.6, 'chime'),     # whisper from a new partner
    175322: (0.5, 'chime_low'),  # notification
    144773: (0.4, 'chime'),     # a notice arrives
    175324: (0.1, 'click'),     # highlight, name edit
    175326: (0.3, 'chime_low'),  # fade
    175328: (0.12, 'click'),    # click
    175330: (0.2, 'chime'),     # select, toggle
    96693: (3.0, 'chime_low'),  # pregame ambience
}


def signal(kind, rate, seconds, channels):
    n = int(round(rate * seconds))
    t = np.arange(n) / rate
    if kind == 'chord':
        x = sum(0.2 * np.sin(2 * np.pi * f * t) for f in (261.6, 329.6, 392.0))
        x = x[:, None]
    elif kind == 'stereo':
        # Channels of their own pitch: a channel swap or a half-frame shift shows.
        left = 0.5 * np.sin(2 * np.pi * 440.0 * t)
        right = 0.4 * np.sin(2 * np.pi * 660.0 * t + 0.3)
        x = np.stack([left, right], axis=1)
    elif kind == 'click':
        x = (0.6 * np.sin(2 * np.pi * 1200.0 * t) * np.exp(-t * 40))[:, None]
    elif kind.startswith('chime'):
        f = 660.0 if kind == 'chime' else 440.0
        x = (0.4 * (np.sin(2 * np.pi * f * t) + 0.5 * np.sin(2 * np.pi * 1.5 * f * t)) * np.exp(-t * 6))[:, None]
    else:
        raise ValueError(kind)
    if channels == 2 and x.shape[1] == 1:
        x = np.concatenate([x, x], axis=1)
    return np.clip(np.round(x * 32767), -32768, 32767).astype('<i2')


def frame_length(h):
    """The byte length of the Layer III frame whose header is h (4 bytes)."""
    version = (h[1] >> 3) & 3  # 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    bitrate_index = h[2] >> 4
    rate_index = (h[2] >> 2) & 3
    padding = (h[2] >> 1) & 1
    if version == 3:
        kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320][bitrate_index]
        rate = [44100, 48000, 32000][rate_index]
        return 144000 * kbps // rate + padding
    kbps = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160][bitrate_index]
    rate = [22050, 24000, 16000][rate_index] // (2 if version == 0 else 1)
    return 72000 * kbps // rate + padding


def encode(pcm, rate, kbps):
    """lame's stream without its tag frame, and the tag's delay and padding."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'in.wav')
        mp3 = os.path.join(tmp, 'out.mp3')
        with wave.open(wav, 'wb') as w:
            w.setnchannels(pcm.shape[1])
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(pcm.tobytes())
        mode = 'm' if pcm.shape[1] == 1 else 's'
        subprocess.run(['lame', '--quiet', '--cbr', '-b', str(kbps), '-m', mode, '--resample', str(rate / 1000),
                        wav, mp3], check=True)
        data = open(mp3, 'rb').read()
    if data[:3] == b'ID3':
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        data = data[10 + size:]
    assert data[0] == 0xFF and (data[1] & 0xE0) == 0xE0, 'no frame at the start'
    first = frame_length(data[:4])
    tag = data[:first]
    at = tag.find(b'LAME')
    assert (b'Info' in tag or b'Xing' in tag) and at > 0, 'no lame tag'
    packed = tag[at + 21:at + 24]
    delay = (packed[0] << 4) | (packed[1] >> 4)
    padding = ((packed[1] & 15) << 8) | packed[2]
    return data[first:], delay, padding


# The category profile: every uncategorised sound takes [default], so it
# must be there (without it such sounds would have a limit of 0).
CATEGORY_FILE_ID = 175192
CATEGORY_PROFILE = (b'[default]\r\nVolume=0\r\nMinSounds=8\r\nMaxSounds=16\r\n'
                    b'[ui]\r\nMinSounds=4\r\nMaxSounds=8\r\n')


def sound_file(pcm, rate, kbps, header):
    """The file's bytes and the header's counts (None without a header)."""
    body, delay, padding = encode(pcm, rate, kbps)
    if header is False:
        return body, None
    if header == 'zero':
        counts = (0, 0)
    else:
        counts = (delay + DECODER_DELAY, padding - DECODER_DELAY)
    return b'AMP' + struct.pack('<II', *counts) + body, counts


def sound_files():
    """The UI and game sounds as (archive id, bytes): mono 22.05 kHz with the header."""
    files = []
    for base, (seconds, kind) in sorted(SOUNDS.items()):
        data, _ = sound_file(signal(kind, 22050, seconds, 1), 22050, 64, True)
        files.append((base, data))
    files.append((CATEGORY_FILE_ID, CATEGORY_PROFILE))
    return files


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    for name, seconds, rate, channels, kbps, header, kind in CASES:
        pcm = signal(kind, rate, seconds, channels)
        data, counts = sound_file(pcm, rate, kbps, header)
        with open(os.path.join(out, name + '.mp3'), 'wb') as f:
            f.write(data)
        with open(os.path.join(out, name + '.raw'), 'wb') as f:
            f.write(pcm.tobytes())
        delay, padding = counts if counts else (0, 0)
        lines.append(f'{name} {len(data)} {int(counts is not None)} {delay} {padding} {pcm.shape[0]} '
                     f'{channels} {rate} {int(len(data) > STREAM_MIN)}')
    with open(os.path.join(out, 'sounddata.txt.tmp'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(os.path.join(out, 'sounddata.txt.tmp'), os.path.join(out, 'sounddata.txt'))


if __name__ == '__main__':
    main()
