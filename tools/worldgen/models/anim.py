"""The character views' art in the world pack: the health bar's texture
(95099), the target marker's (104587) and the blob shadow's (9087), as
plain DDS files (textures.py); and the animation set of the composite
skeletons (compositeparts.py), small and simple.

The animation set: one sequence for every name key of the 63 character
animations in the unarmed style (letter 'u', letter index 19), its id the
search key letterIndex + 23 x key - 0x20000000 (32-bit), sorted by id
after the skeleton's still sequence 0x51. The sequences share five
stretches of the skeleton's timeline (ticks of 10 us): the still pose
(0..1 s, sequence 0x51), an idle sway (2..4 s: the arms swing 4 degrees),
a wider sway (9..11 s: 8 degrees), a walk (7..8 s: legs 20 and arms 15
degrees) and a run (5..5.6 s: legs 35 and arms 30 degrees), the limbs
turning about the x axis at their shoulders and hips, left and right in
opposite phase. Walking and the turns play the walk; the runs, sprints,
swims and side steps the run; every other animation the idle sway, as do
the class fidgets (their six keys) and the five stances (their keys);
dying and dead (one key) a fall backward to lie on the back, and the
resurrection the getting up (its own stretches: fall_tracks(), the root
bone's turn and translation). The
walk's and the run's sequences carry the feet's event keys (2 for foot 0,
6 for foot 1, in ticks from the sequence's start) where each leg's swing
is at its peak: the character views' footsteps.

Beyond the unarmed style: the sword and shield style ('s') and the
two-handed style ('w') have their own calm and combat idles, walk, run and
first attack (the same stretches). Variants (sequences of one id side by
side, one picked at random): the first attack and the first class fidget
play the idle sway or the wider sway. Fallback rows (the agent view's
sequence fallback table, ov/agentview/avseq.cpp, holds the same rows): the
set leaves out the keys of the back diagonals, the combat run's
diagonals, the side steps and the sprint, which fall back to the back
step, the run's diagonals and the run, then the walk.
animation_lookups() works out every style's lookup of every animation
from the styles' fallback lists and these rows, for the tests.

The bar texture is 256 x 128, four rows of 32 texels; the bar's quads take
texels 2..254 across and 28 texels down from a row's texel 2. Its layer 0
reads row 2 for the filled part (a grey gradient: the bar takes the name
colour) and row 3 for the empty part (dark, half transparent); its layer 1
the frame, row 0 plain (dark) and row 1 highlighted (light). The marker is
a downward arrow, the blob a dark disc fading out to its rim.

Usage: python3 -m worldgen.models.anim OUT_DIR writes ID.dds for each;
python3 -m worldgen.models.anim --sequences FILE the animation set's
sequence ids and each animation's stretch as a C++ include (tests)."""
import os
import sys

import numpy as np

from . import textures

BAR_TEXTURE = 95099
MARKER_TEXTURE = 104587
BLOB_TEXTURE = 9087

# The name keys of the 63 character animations (none for the animations
# whose keys their callers choose).
ANIMATION_KEYS = [
    (0x33e48df5,), (0x33e48d3c,), (0x33e46f23,), (0x3712868a,), (0x372f7bdc,), (0x370d234d, 0x33e3fea7),
    (0x33e46e31,), (0x37128598,), (0x31b7057b,), (0x372f7cce,), (0x300025fb,), (0x370d243f,), (), (),
    (0x3001ce8e,), (0x30022d0d,), (0x33bbd495,), (0x365be353,), (0x337428c9,), (0x3712c1c2,), (0x372c6088,),
    (0x365bd0e4,), (0x37136d6f,), (0x372d0c35,), (0x365bea51,), (0x304ed229,), (0x304fef53,), (0x371386dc,),
    (0x372d25a2,), (0x35a3bf31, 0), (0x365bf223, 0x37316ac3), (0x36ff1a97,), (0x304fef10,), (0x35b1c59c,),
    (0x33d7112b, 0x300f0b66), (0x3712868a,), (0x30321b82,), (0x3158bd67,), (0x36557af2,), (0x3719e6e0,),
    (0x305ea15b,), (0x337c96c1,), (0x3001dcfe,), (0x3011e7b1,), (0x34d2901f,), (), (0x34249693,),
    (0x35621277,), (0x30398267,), (0x3160244c,), (0x305009be,), (0x3176aba3,), (0x37306e37, 0x30500ff1),
    (0x338019b5,), (0x36738a6d,), (0x338019b5, 0x36d2d133), (0x3001eff5,), (0x33e47bf0,),
    (0x33d7112b, 0x300f0b66), (), (), (0x30213bc4,), (0x30213bc4,)]
WALK_ANIMATIONS = (17, 31, 32)
RUN_ANIMATIONS = range(18, 31)
UNARMED_LETTER_INDEX = 19
STILL_SEQUENCE = 0x51

# Stretches of the timeline: (start, end) ticks, the legs' and the arms'
# swing in degrees.
TICKS = 100000   # a second
STILL = (0, TICKS, 0.0, 0.0)
IDLE = (2 * TICKS, 4 * TICKS, 0.0, 4.0)
RUN = (5 * TICKS, 5 * TICKS + 60000, 35.0, 30.0)
WALK = (7 * TICKS, 8 * TICKS, 20.0, 15.0)
IDLE_WIDE = (9 * TICKS, 11 * TICKS, 0.0, 8.0)
STRETCHES = (STILL, IDLE, RUN, WALK, IDLE_WIDE)

ROW = 32      # texels a row of the bar texture
INSET = 2     # the quads' first texel across and down a row
SPAN = 28     # texels down a row the quads take


def _bar():
    img = np.zeros((128, 256, 4), np.float64)
    x0, x1 = INSET, 256 - INSET
    y = np.arange(SPAN, dtype=np.float64) / (SPAN - 1)

    def band(row):
        top = row * ROW + INSET
        return img[top:top + SPAN, x0:x1]

    for row, edge in ((0, (40, 36, 32)), (1, (255, 236, 160))):
        b = band(row)
        b[:2, :, :3] = b[-2:, :, :3] = edge
        b[:, :2, :3] = b[:, -2:, :3] = edge
        b[:2, :, 3] = b[-2:, :, 3] = 255
        b[:, :2, 3] = b[:, -2:, 3] = 255
    fill = band(2)
    shade = 255 * (1.0 - 0.35 * np.abs(y - 0.35))
    fill[..., :3] = shade[:, None, None]
    fill[..., 3] = 255
    empty = band(3)
    empty[..., :3] = 24
    empty[..., 3] = 128
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def _marker():
    size = 64
    y, x = np.mgrid[0:size, 0:size].astype(np.float64) + 0.5
    # A triangle pointing down: full width at the top, its tip at the bottom.
    half = (size - y) * 0.5
    inside = (np.abs(x - size / 2) <= half) & (y >= 4) & (y <= size - 4)
    img = np.zeros((size, size, 4), np.float64)
    img[..., :3] = 255
    img[..., 3] = np.where(inside, 255, 0)
    return img.astype(np.uint8)


def _blob():
    size = 64
    y, x = np.mgrid[0:size, 0:size].astype(np.float64) + 0.5
    r = np.hypot(x - size / 2, y - size / 2) / (size / 2)
    img = np.zeros((size, size, 4), np.float64)
    img[..., 3] = 192 * np.clip(1.0 - r, 0.0, 1.0) ** 0.75
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def search_key(key, letter_index=UNARMED_LETTER_INDEX):
    return (letter_index + 23 * key - 0x20000000) & 0xFFFFFFFF


def angle_code(degrees):
    """The stored rotation code of an angle (code 32768 is 0; a turn is
    65536 codes)."""
    return int(round(32768 + degrees / 360.0 * 65536)) & 0xFFFF


def limb_tracks(limbs):
    """{bone: rotation keys [(ticks, (x, y, z codes))]} over the stretches:
    limbs is [(bone, 'leg' or 'arm', phase +1 or -1)]. Each stretch begins
    and ends straight; a swing peaks at a quarter and three quarters."""
    out = {}
    for bone, kind, phase in limbs:
        keys = []
        for start, end, leg, arm in sorted(STRETCHES):
            swing = (leg if kind == 'leg' else arm) * phase
            span = end - start
            for at, sign in ((0, 0), (span // 4, 1), (3 * span // 4, -1), (span, 0)):
                keys.append((start + at, (angle_code(swing * sign), 32768, 32768)))
        out[bone] = keys
    return out


# The class fidgets' and the stances' sequences: their keys are the ids.
FIDGET_KEYS = (0x3036F616, 0x313AC9D1, 0x358F8A7B, 0x48A1B171, 0x5E4178FF, 0xBEC590C6)
STANCE_KEYS = (0xB0C99972, 0xD5AA4667, 0x592F606E, 0x3597DD74, 0x34EEBC0B)

# The skeleton's sequence keys [(ticks from the sequence's start, value)]:
# the still pose's two, then the walk's and the run's foot events.
FOOT_EVENTS = {WALK: ((TICKS // 4, 2), (3 * TICKS // 4, 6)),
               RUN: ((3 * TICKS // 20, 2), (9 * TICKS // 20, 6))}
KEY_TIMES = [(0, 0), (TICKS, 0)] + list(FOOT_EVENTS[WALK]) + list(FOOT_EVENTS[RUN])
_KEY_RANGE = {STILL: (0, 0), IDLE: (0, 0), WALK: (2, 4), RUN: (4, 6), IDLE_WIDE: (0, 0)}

# The animation styles' letters (style 0..11) and each style's fallback
# list (the styles tried first, in order); letter positions count in an
# alphabet without j, v and z.
STYLE_LETTERS = 'uswhbtprcdya'
STYLE_FALLBACKS = ((0, 1, 9, 5, 3, 4, 8, 7), (1, 9, 5, 0, 3, 4, 8, 7), (2, 1, 9, 5, 0, 3, 4, 7),
                   (3, 4, 2, 1, 9, 0, 8, 7), (4, 1, 2, 9, 0, 3, 8, 7), (5, 1, 7, 8, 0, 4, 3, 9),
                   (6, 3, 4, 0, 1, 8, 7, 9), (7, 1, 2, 8, 9, 0, 4, 3), (8, 7, 1, 2, 9, 0, 3, 4),
                   (9, 1, 2, 5, 0, 3, 8, 4), (10, 3, 8, 2, 1, 0, 7, 9), (11, 5, 1, 8, 2, 7, 3, 9))
ALPHABET = 'abcdefghiklmnopqrstuwxy'
# The animation whose first attempt takes its exact style only.
EXACT_STYLE_ANIMATIONS = (44,)

# Sequence fallback rows {id: (first fallback, second fallback)} (None:
# none): the three every set has, then the rows of the keys this set
# leaves out.
FALLBACK_ROWS = {
    0x337C96C1: (0x3712868A, None), 0x33E47BF0: (None, None), 0x365BD0E4: (0x365BEA51, 0x365BE353),
    0x3712C1C2: (0x337428C9, 0x365BE353),  # back right: back, walk
    0x372C6088: (0x337428C9, 0x365BE353),  # back left
    0x37136D6F: (0x371386DC, 0x365BEA51),  # combat run right: run right, run
    0x372D0C35: (0x372D25A2, 0x365BEA51),  # combat run left
    0x304ED229: (0x365BEA51, 0x365BE353),  # side steps: run, walk
    0x304FEF53: (0x365BEA51, 0x365BE353),
    0x365BF223: (0x365BEA51, 0x365BE353),  # sprint
}
LEFT_OUT = (0x3712C1C2, 0x372C6088, 0x37136D6F, 0x372D0C35, 0x304ED229, 0x304FEF53, 0x365BF223)
# The other styles' animations.
STYLED = {'s': (2, 3, 17, 24, 41), 'w': (2, 3, 17, 24, 41)}
# Variants: {(key, letter): stretches, in file order}.
VARIANTS = {(0x337C96C1, 'u'): (IDLE, IDLE_WIDE), (0x3036F616, None): (IDLE, IDLE_WIDE)}


def letter_index(letter):
    return ALPHABET.index(letter)


def _stretch_of(animation):
    if animation in DEATH_STRETCHES:
        return DEATH_STRETCHES[animation]
    return WALK if animation in WALK_ANIMATIONS else RUN if animation in RUN_ANIMATIONS else IDLE


def _set():
    """[(sequence id, stretch)] of the set, variants side by side."""
    out = {}
    for animation, keys in enumerate(ANIMATION_KEYS):
        for key in keys:
            if key and key not in LEFT_OUT:
                out.setdefault(search_key(key), [_stretch_of(animation)])
    for letter, animations in STYLED.items():
        for animation in animations:
            key = ANIMATION_KEYS[animation][0]
            out.setdefault(search_key(key, letter_index(letter)), [_stretch_of(animation)])
    for key in FIDGET_KEYS + STANCE_KEYS:
        assert key not in out
        out[key] = [IDLE]
    for (key, letter), stretches in VARIANTS.items():
        sid = key if letter is None else search_key(key, letter_index(letter))
        assert sid in out
        out[sid] = list(stretches)
    return [(sid, st) for sid in sorted(out) for st in out[sid]]


def sequences():
    """The skeleton's sequences sorted by id: the still one, then the
    set's (a key several animations name once, variants side by side), the
    walk's and the run's with their foot events (KEY_TIMES)."""
    out = [{'id': STILL_SEQUENCE, 'start': STILL[0], 'end': STILL[1], 'first': 0, 'last': 1, 'loop': 0,
            'value': 1.0}]
    for sid, stretch in _set():
        first, last = _KEY_RANGE[stretch]
        out.append({'id': sid, 'start': stretch[0], 'end': stretch[1], 'first': first, 'last': last, 'loop': 0,
                    'value': 1.0})
    assert out[1]['id'] > STILL_SEQUENCE
    return out


def animation_lookups():
    """[(style, animation, sequence id, first index, variants)] of every
    style and animation (id 0 and index -1: none found): the name keys in
    turn, each with its fallbacks (attempt 0 the key itself, then the
    row's), each through the style's fallback list and then every other
    style; an animation of EXACT_STYLE_ANIMATIONS takes its key itself in
    its own style only."""
    seqs = sequences()
    first = {}
    for i, q in enumerate(seqs):
        first.setdefault(q['id'], i)
    count = {sid: sum(1 for q in seqs if q['id'] == sid) for sid in first}
    out = []
    for style in range(len(STYLE_LETTERS)):
        for animation, keys in enumerate(ANIMATION_KEYS):
            found = None
            for name_key in keys:
                for attempt in range(3):
                    if attempt == 0:
                        key = name_key
                    else:
                        key = FALLBACK_ROWS.get(name_key, (None, None))[attempt - 1]
                    if key is None:
                        continue
                    order = list(STYLE_FALLBACKS[style])
                    if attempt == 0 and animation in EXACT_STYLE_ANIMATIONS:
                        order = [style]
                    else:
                        order += [t for t in range(len(STYLE_LETTERS)) if t not in order]
                    for t in order:
                        sid = search_key(key, letter_index(STYLE_LETTERS[t]))
                        if sid in first:
                            found = sid
                            break
                    if found is not None:
                        break
                if found is not None:
                    break
            if found is None:
                out.append((style, animation, 0, -1, 0))
            else:
                out.append((style, animation, found, first[found], count[found]))
    return out


def texture_files():
    """[(file id, DDS bytes)] in pack order."""
    return [(BAR_TEXTURE, textures.dds(_bar(), b'DXT3')),
            (MARKER_TEXTURE, textures.dds(_marker(), b'DXT3')),
            (BLOB_TEXTURE, textures.dds(_blob(), b'DXT3'))]


STRETCH_NAMES = {STILL: 'still', IDLE: 'idle', WALK: 'walk', RUN: 'run', IDLE_WIDE: 'wide'}


def sequences_inc():
    """A C++ include for the tests: the skeleton's sequences in file order
    with the stretch each plays (kAnimSetSequences: {id, stretch};
    stretches 0 idle, 1 walk, 2 run, 3 still, 4 dying, 5 getting up, 6 the
    wider sway), every style's lookup of every animation (kAnimSetLookups:
    {style, animation, id, first index, variants}; id 0 and index -1 when
    none is found) and the fallback rows (kAnimSetFallbacks: {id, first, second}, 0xFFFFFFFF
    for none)."""
    kinds = {'idle': 0, 'walk': 1, 'run': 2, 'still': 3, 'wide': 6}
    names = {st[:2]: n for st, n in STRETCH_NAMES.items()}
    kinds.update(DEATH_KINDS)
    seqs = ', '.join('{0x%08Xu, %d}' % (q['id'], kinds[names[(q['start'], q['end'])]]) for q in sequences())
    lookups = ', '.join('{%d, %d, 0x%08Xu, %d, %d}' % row for row in animation_lookups())
    none = 0xFFFFFFFF
    rows = ', '.join('{0x%08Xu, 0x%08Xu, 0x%08Xu}' % (k, a if a is not None else none, b if b is not None else none)
                     for k, (a, b) in sorted(FALLBACK_ROWS.items()))
    return ('static const uint32_t kAnimSetSequences[][2] = {%s};\n'
            'static const int64_t kAnimSetLookups[][5] = {%s};\n'
            'static const uint32_t kAnimSetFallbacks[][3] = {%s};\n' % (seqs, lookups, rows)).encode()


# Death and resurrection, far past the other stretches on the timeline
# (the limbs lie straight there): the fall (dying, 62, plays it once; dead,
# 61, of the same key, starts it at its end and holds) and the getting up
# (resurrection, 34; the timed effect's end, 58, shares its keys). In the
# tests' include their stretches are 4 and 5.
DYING = (20 * TICKS, 21 * TICKS, 0.0, 0.0)
GETUP = (22 * TICKS, 23 * TICKS, 0.0, 0.0)
DEATH_STRETCHES = {34: GETUP, 61: DYING, 62: DYING}
DEATH_KINDS = {'dying': 4, 'getup': 5}
_KEY_RANGE.update({DYING: (0, 0), GETUP: (0, 0)})
STRETCH_NAMES.update({DYING: 'dying', GETUP: 'getup'})
# The root's turn about x over a fall or a rise: the first FALL ticks of
# the stretch, keys every eighth (the rest of it lies or stands).
FALL = 80000
BACK = 5.0      # the body's depth behind its axis: the back lies on the ground
ROOT_PIVOT_HEIGHT = 36.0


def fall_tracks():
    """The root bone's keys {'t': [(ticks, (x, y, z))], 'r': [(ticks,
    codes)]}: standing, but for the dying's fall backward over the heels
    (the turn growing as in a free fall) to lie on the back, head behind
    where the character stood, still to the stretch's end, and the getting
    up, the way back (eased at both ends). The turn about x by a sends the
    head (above the pivot) to -y; the translation keeps the heels where
    they stood and lifts the axis by the back's depth as the body lies
    down (negative z is up)."""
    def pose(degrees):
        a = np.radians(degrees)
        h = ROOT_PIVOT_HEIGHT
        return ((0.0, float(-h * np.sin(a)), float(h * (1 - np.cos(a)) - BACK * np.sin(a))),
                (angle_code(degrees), 32768, 32768))
    keys = [(0, pose(0.0))]
    for (start, end, _, _), turn in ((DYING, lambda u: 90.0 * u * u),
                                     (GETUP, lambda u: 90.0 * (1 - u * u * (3 - 2 * u)))):
        keys += [(start + FALL * i // 8, pose(turn(i / 8.0))) for i in range(9)] + [(end, pose(turn(1.0)))]
    return {'t': [(t, p[0]) for t, p in keys], 'r': [(t, p[1]) for t, p in keys]}


def main(argv):
    if len(argv) == 3 and argv[1] == '--sequences':
        with open(argv[2], 'wb') as f:
            f.write(sequences_inc())
        return
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for fid, data in texture_files():
        with open(os.path.join(out_dir, '%d.dds' % fid), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv)
