#!/usr/bin/python3
"""Expected values of store browsing, computed with numpy from the rules:
the background scene's colour and opacity springs through scripted theme
changes (the clear colour's channels truncated and held to 0..255), the shop
page's slides and placements through a scripted run of selections, and the
details page's measured heights per product kind. A spring step is the
critically damped update with the cubic approximation of exp(-omega dt),
carried out in float32 in the order the rules give it. Writes
store_scene.inc beside this script:

    /usr/bin/python3 ov/ui/store/testdata/gen_store_scene.py   (Debian python3-numpy)
"""
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
F = np.float32


def f(x):
    t = "%.9g" % F(x)
    return t + ("f" if any(c in t for c in ".e") else ".0f")


def factor(omega, dt):
    x = F(omega * dt)
    return F(F(1.0) / F(F(F(F(1.0) + x) + F(F(0.5) * x) * x) + F(F(F(0.16666667) * x) * x) * x))


def step(value, target, velocity, t, dt):
    omega = F(F(2.0) / F(t))
    k = factor(omega, F(dt))
    d = F(value - target)
    tt = F(F(velocity + F(omega * d)) * F(dt))
    return F(target + F(F(d + tt) * k)), F(F(velocity - F(omega * tt)) * k)


def channel(v):
    v = float(v)
    if not v > 0:
        return 0
    return 255 if v >= 255 else int(np.floor(v))


# Product themes and the page theme's model per state.
THEMES = [((0, 6), (4, 16, 97), 0), ((27, 27), (4, 16, 97), 0), ((31, 36), (4, 16, 97), 0),
          ((43, 48), (4, 16, 97), 0), ((7, 13), (95, 66, 22), 1), ((28, 28), (95, 66, 22), 1),
          ((14, 15), (113, 63, 106), 3), ((29, 29), (113, 63, 106), 3), ((16, 17), (60, 25, 39), 2)]
STATE_MODELS = [0, 4, 0, 0, 0, 0, 0, 2, 0, 1, 4]


def theme(product, state):
    if state != 8:
        for (a, b), colour, model in THEMES:
            if a <= product <= b:
                return colour, model
    return (0, 0, 0), STATE_MODELS[state]


def scene_run(script, colour, cvel):
    colour = [F(c) for c in colour]
    cvel = [F(v) for v in cvel]
    opac = [F(0)] * 5
    ovel = [F(0)] * 5
    rows = []
    dips = 0
    for product, state, frames in script:
        target, model = theme(product, state)
        otarget = [F(1) if k == model else F(0) for k in range(5)]
        for _ in range(frames):
            omega = F(F(2.0) / F(1.0))
            k = factor(omega, F(1 / 60))
            for i in range(3):
                d = F(colour[i] - F(target[i]))
                tt = F(F(cvel[i] + F(omega * d)) * F(1 / 60))
                colour[i], cvel[i] = F(F(target[i]) + F(F(d + tt) * k)), F(F(cvel[i] - F(omega * tt)) * k)
            for m in range(5):
                opac[m], ovel[m] = step(opac[m], otarget[m], ovel[m], 0.25, 1 / 60)
            dips += any(float(c) < 0 for c in colour)
            rows.append((product, state, colour[:], [channel(c) for c in colour], opac[:],
                         [min(255, channel(F(F(o * F(0.4)) * F(255.0)))) for o in opac]))
    return rows, dips


# Theme changes from the scene's start: a themed product, another family, a
# page, the start page. The themes' targets are never below 0 and these
# springs never fall under them.
SCENE_SCRIPT = [(8, 9, 20), (16, 9, 30), (29, 10, 12), (100, 9, 45), (14, 9, 5), (100, 8, 40)]
# A spring thrown downwards (red at 20 falling at 200 a second) onto a black
# page: red dips below 0 and must draw 0, not wrap to 255.
DIP_SCRIPT = [(100, 8, 40)]


def shop_run():
    # ('c', category) or ('p', product) then frames of 1/60 s; nothing listed.
    W, H = 1024.0, 768.0
    script = [('c', 0, 5), ('p', 7, 10), ('p', 8, 12), ('p', 8, 3), ('p', 9, 20), ('c', 1, 8), ('p', -1, 15)]
    page, category, product = 2, -1, None
    a = [F(0), F(0), F(0)]  # value, target, velocity
    b = [F(0), F(0), F(0)]
    c = [F(0), F(0), F(0)]
    rows = []
    for kind, value, frames in script:
        if kind == 'c' and value != category:
            category = value
            c[1] = F(0)  # nothing is listed: the grid stays out
        if kind == 'p' and value != product:
            product = value
            if page == 2:
                a[1], b[1], page = F(1), F(0), 1
            else:
                a[1], b[1], page = F(0), F(1), 2
        for _ in range(frames):
            for s, t in ((a, 0.25), (b, 0.25), (c, 0.125)):
                s[0], s[2] = step(s[0], s[1], s[2], t, 1 / 60)
            w, h = W - 290 - 50, 300.0
            rows.append((page, a[0], b[0], F(F(330 * c[0]) - 340), F((1 - a[0]) * W + 315),
                         F((1 - b[0]) * W + 315), H - h - 25))
    return rows


def details_cases():
    # kind, m, description, picture, add, refusal, extra heights and shown flags
    cases = [(0, 7, 120, 0, 30, 0, [30, 18, 24, 128, 128], [0, 0, 1, 0, 0]),
             (0, 6, 200, 0, 28, [0, 0, 0, 0, 0][0], [28, 36, 22, 128, 128], [1, 1, 0, 1, 0]),
             (1, 7, 90, 128, 30, 0, [30, 18, 24, 128, 128], [0, 0, 1, 0, 0]),
             (1, 8, 150, 200, 32, 0, [32, 40, 24, 128, 128], [0, 1, 0, 1, 1]),
             (3, 7, 110, 128, 30, 48, [30, 48, 24, 128, 128], [0, 1, 1, 0, 0]),
             (3, 7, 110, 128, 30, 12, [30, 12, 24, 128, 128], [1, 1, 0, 0, 0])]
    out = []
    for kind, m, desc, pic, add, refusal, extra, shown in cases:
        if kind == 1:
            h = m + desc + pic + m + add + m
        elif kind == 3:
            h = 3 * m + 25 + desc + max(add, refusal) + m
        else:
            h = m + desc + add + m
        for i in range(5):
            if kind == 3 and i == 1:
                continue
            if shown[i]:
                h += extra[i] + m
        out.append((kind, m, desc, pic, add, refusal, extra, shown, h))
    return out


def main():
    lines = ["// Written by gen_store_scene.py; do not edit.", ""]
    lines.append("// {product, state, colour[3], channels[3], opacity[5], opacity bytes[5]} per 1/60 s frame")
    runs = [("kSceneRun", scene_run(SCENE_SCRIPT, (1, 0, 0), (0, 0, 0))),
            ("kSceneDipRun", scene_run(DIP_SCRIPT, (20, 0, 0), (-200, 0, 0)))]
    assert runs[0][1][1] == 0 and runs[1][1][1] > 0
    for name, (rows, _) in runs:
      lines.append("const StoreSceneCase %s[] = {" % name)
      for product, state, colour, chans, opac, obytes in rows:
        lines.append("    {%d, %d, {%s}, {%s}, {%s}, {%s}}," % (
            product, state, ", ".join(f(c) for c in colour), ", ".join(str(c) for c in chans),
            ", ".join(f(o) for o in opac), ", ".join(str(o) for o in obytes)))
      lines.append("};")
    lines.append("")
    lines.append("// {page, spring A, spring B, grid x, page 1 x, page 2 x, pages' y} per 1/60 s frame")
    lines.append("const StoreShopCase kShopRun[] = {")
    for page, a, b, gx, x1, x2, y in shop_run():
        lines.append("    {%d, %s, %s, %s, %s, %s, %s}," % (page, f(a), f(b), f(gx), f(x1), f(x2), f(y)))
    lines.append("};")
    lines.append("")
    lines.append("// {kind, m, description, picture, add, refusal, extra[5], shown[5], height}")
    lines.append("const StoreDetailsCase kDetailsCases[] = {")
    for kind, m, desc, pic, add, refusal, extra, shown, h in details_cases():
        lines.append("    {%d, %d, %d, %d, %d, %d, {%s}, {%s}, %d}," % (
            kind, m, desc, pic, add, refusal, ", ".join(str(e) for e in extra),
            ", ".join("true" if s else "false" for s in shown), h))
    lines.append("};")
    with open(os.path.join(HERE, "store_scene.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
