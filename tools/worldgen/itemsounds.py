"""The dropped items' sounds in the world pack: for each item type's row of
the item views, the sound of an item landing (a low chime) and of one
picked up (a click). The sound files are the engine's: MP3 with the trim
header, mono 22.05 kHz, written by engine/sound/testdata/gen_sounddata.py
(which needs lame).

pack_files() gives [(file id, bytes)] by file id."""
import os
import sys

# (drop, pick-up) by item type row of the item views.
ROWS = [(91602, 91603), (91612, 91613), (91617, 91618), (91626, 91627), (91604, 91605), (91619, 91620),
        (91606, 91611), (91607, 91614)]
DROP_SECONDS, PICK_UP_SECONDS = 0.3, 0.15


def _sound_module():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'engine', 'sound',
                                    'testdata'))
    import gen_sounddata  # noqa: E402
    return gen_sounddata


def ids():
    """The sound files' ids in pack order."""
    return sorted(i for row in ROWS for i in row)


def pack_files():
    g = _sound_module()
    drop, _ = g.sound_file(g.signal('chime_low', 22050, DROP_SECONDS, 1), 22050, 64, True)
    pick_up, _ = g.sound_file(g.signal('click', 22050, PICK_UP_SECONDS, 1), 22050, 64, True)
    files = [(d, drop) for d, _ in ROWS] + [(p, pick_up) for _, p in ROWS]
    return sorted(files)
