#!/usr/bin/env python3
"""Writes uiicon_trace.inc: a random trace of icon cache operations and what
the four caches must answer, worked out on a model of each cache as an
OrderedDict (least recently used first).

The trace fills the item cache with 54 icons and asks for a 55th, fills the
skill cache with 64 and asks for a 65th, asks for one PvP item in two
colours, then mixes lookups of all four caches with forgets and
invalidations of items; a shutdown empties everything, and the item cache
fills up and evicts again afterwards.

Each step: operation, arguments, whether the key was cached before (a hit;
for forget and invalidate: an entry was dropped), the key evicted (0: none)
and the cache's count afterwards. At checkpoints the whole order of every
cache is written, most recently used first.

Run: python3 gen_uiicon_trace.py > uiicon_trace.inc
"""
import random
from collections import OrderedDict

ITEM, PVP, UNLOCK, SKILL, FORGET, INVALIDATE, SHUTDOWN = range(7)
OP_NAMES = ["ITEM", "PVP", "UNLOCK", "SKILL", "FORGET", "INVALIDATE", "SHUTDOWN"]
CAPACITY = {ITEM: 54, PVP: 54, UNLOCK: 54, SKILL: 64}
CACHE_OF = {ITEM: ITEM, PVP: PVP, UNLOCK: UNLOCK, SKILL: SKILL, FORGET: ITEM, INVALIDATE: ITEM}
CACHE_INDEX = {ITEM: 0, PVP: 1, UNLOCK: 2, SKILL: 3}


class Lru:
    def __init__(self, capacity):
        self.capacity = capacity
        self.entries = OrderedDict()

    def get(self, key):
        if key in self.entries:
            self.entries.move_to_end(key)
            return True, 0
        evicted = 0
        if len(self.entries) == self.capacity:
            evicted, _ = self.entries.popitem(last=False)
        self.entries[key] = True
        return False, evicted

    def forget(self, key):
        return self.entries.pop(key, None) is not None

    def order(self):
        return list(reversed(self.entries))


def key_of(op, a, b):
    return a * 65536 + b if op == PVP else a


def main():
    rnd = random.Random(9177)
    caches = {c: Lru(n) for c, n in CAPACITY.items()}
    steps, checkpoints = [], []

    def run(op, a=0, b=0):
        if op == SHUTDOWN:
            for c in caches.values():
                c.entries.clear()
            steps.append((op, a, b, 0, 0, 0))
            return
        cache = caches[CACHE_OF[op]]
        key = key_of(op, a, b)
        if op in (FORGET, INVALIDATE):
            hit, evicted = cache.forget(key), 0
        else:
            hit, evicted = cache.get(key)
        steps.append((op, a, b, int(hit), evicted, len(cache.entries)))

    def checkpoint():
        checkpoints.append((len(steps), [caches[c].order() for c in (ITEM, PVP, UNLOCK, SKILL)]))

    items = rnd.sample(range(1, 1_000_000), 90)
    skills = rnd.sample(range(1, 3433), 100)
    # 54 items fill the cache; the 55th evicts the first. The second is asked
    # again first, so that it survives the next eviction.
    for item in items[:54]:
        run(ITEM, item)
    run(ITEM, items[1])
    run(ITEM, items[54])
    run(ITEM, items[55])
    checkpoint()
    for skill in skills[:65]:
        run(SKILL, skill)
    checkpoint()
    # One PvP item in two colours: two entries.
    run(PVP, 17, 0x0000)
    run(PVP, 17, 0x0154)
    run(PVP, 17, 0x0000)
    run(PVP, 18, 0)  # 18 x 340 + 0 would be 17 x 340 + 0x154
    checkpoint()

    pvp_colors = [0, 1, 0x0154, 0x7FFF, 0xFFFF]
    for i in range(1200):
        r = rnd.random()
        if r < 0.35:
            # Items: a hot set of 30 and a long tail.
            pool = items[:30] if rnd.random() < 0.6 else items
            run(ITEM, rnd.choice(pool))
        elif r < 0.42:
            run(FORGET, rnd.choice(items))
        elif r < 0.48:
            run(INVALIDATE, rnd.choice(items))
        elif r < 0.65:
            run(PVP, rnd.randrange(1, 340), rnd.choice(pvp_colors))
        elif r < 0.80:
            run(UNLOCK, rnd.randrange(1, 390))
        else:
            run(SKILL, rnd.choice(skills[:40] if rnd.random() < 0.5 else skills))
        if i % 200 == 199:
            checkpoint()
    run(SHUTDOWN)
    checkpoint()
    # After the shutdown the item cache fills to its capacity again.
    for item in items[30:85]:
        run(ITEM, item)
    checkpoint()

    print("// Written by gen_uiicon_trace.py; do not edit.")
    print("// clang-format off")
    print("enum : uint8_t { %s };" % ", ".join("TRACE_%s = %d" % (n, i) for i, n in enumerate(OP_NAMES)))
    print("struct IconTraceStep { uint8_t op; uint32_t a, b; uint8_t hit; uint32_t evicted, count; };")
    print("const IconTraceStep kIconTrace[] = {")
    for op, a, b, hit, ev, count in steps:
        print("  {TRACE_%s, %d, 0x%X, %d, %d, %d}," % (OP_NAMES[op], a, b, hit, ev, count))
    print("};")
    print("// Every cache's keys after the first `steps` steps, most recently used first.")
    print("struct IconTraceOrder { uint32_t steps; uint32_t count[4]; const uint32_t* keys[4]; };")
    for n, (at, orders) in enumerate(checkpoints):
        for c, order in enumerate(orders):
            body = ", ".join(str(k) for k in order) if order else "0"
            print("const uint32_t kIconOrder%d_%d[] = {%s};" % (n, c, body))
    print("const IconTraceOrder kIconTraceOrders[] = {")
    for n, (at, orders) in enumerate(checkpoints):
        print("  {%d, {%s}, {%s}}," % (at, ", ".join(str(len(o)) for o in orders),
                                       ", ".join("kIconOrder%d_%d" % (n, c) for c in range(4))))
    print("};")


if __name__ == "__main__":
    main()
