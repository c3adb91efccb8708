#!/usr/bin/python3
"""A model of the download tracker: fraction, speed, status and change word
for recorded progress sequences, written out as expected test outputs.

A progress record is (received of the current file, its size, downloadIndex,
localIndex, bloatIndex, totalFileCount, totalReceived, preparing).

usage: dntrack_expect.py OUTPUT.inc
"""
import sys

M32 = 0xFFFFFFFF


class Tracker:
    def __init__(self, flags, base, now):
        self.flags, self.base = flags, base
        self.last_bloat, self.last_time = base[4], now
        self.fast = self.accounted = self.fraction = 0
        self.samples = [[0, 0] for _ in range(8)]
        self.newest, self.next = 7, 0

    def fraction_at(self, p, now):
        cur, size, dl, local, bloat, total, recv, prep = p
        b = self.base
        if self.flags & 1 or prep:
            return self.fraction
        if bloat == total or self.fraction >= 4096:
            self.fraction = 4096
            return 4096
        net = max(recv - b[6], 0)
        n = (dl - local) - (b[2] - b[3])
        avg = 15360
        if n > 0:
            avg = max(net - cur, 0) // n
            if n < 32:
                avg = ((avg - 15360) * n + 491520) >> 5
        inflight = 1 if dl < total and size else 0
        left = max(total - dl - inflight, 0)
        ticks = ((now - self.last_time) & M32) // 10
        if bloat >= self.last_bloat and ticks < bloat - self.last_bloat:
            self.fast += bloat - self.last_bloat - ticks
        self.last_bloat, self.last_time = bloat, now
        done = max(bloat - self.fast - b[4], 0)
        span = max(total - bloat, 0) + done
        cap = 4096 if span == 0 else ((done + 1) * 4096 + span // 2) // span
        future = left * avg + (131072 if left > 0 else 0) + size
        f, acc = self.fraction, self.accounted
        while f < 4095 and f < cap:
            quota = max(net - acc - f + future - cur + 4094, 0) // (4095 - f)
            if net - acc < quota:
                break
            f += 1
            acc += quota
        self.fraction, self.accounted = f, acc
        return f

    def status_at(self, state, p, now):
        g = self.fraction_at(p, now)
        percent = (g * 100) >> 12
        recv = max(p[6] - self.base[6], 0)
        if recv > self.samples[self.newest][0]:
            self.samples[self.next] = [recv, now]
            self.newest, self.next = self.next, (self.next + 1) % 8
        T = B = k = 0
        i = self.next
        while i % 8 != self.newest:
            older, newer = self.samples[i % 8], self.samples[(i + 1) % 8]
            i += 1
            if not older[0]:
                continue
            T += (newer[1] - older[1]) & M32
            B += max(newer[0] - older[0], 0)
            k += 1
        speed = 0
        if k:
            age = (now - self.samples[self.newest][1]) & M32
            if 2 * T // k < age:
                T += age - 2 * T // k
            speed = (B * 1000 + T // 2) // T if T else 0
        nbytes, sp, files = 0, 0, -1
        if state in (2, 3):
            nbytes, sp = recv, speed
            if p[5] != p[2]:
                status = 2
            elif p[5] != p[4]:
                status = 3
            else:
                status = 4 if g == 4096 else 0
            if not (self.flags & 1) and not p[7]:
                files = max(p[5] - p[4], 0)
        elif state == 4:
            status = 5
        else:
            status = 0
        change = (status * 0x400000 + ((g * 819200) & 0xFE000000) + nbytes + sp + files) & M32
        return [change, percent, g, status, nbytes, sp, files]


def seq(flags, base, steps):
    """steps: (time, state, progress)."""
    return flags, base, steps


def sequences():
    zero = (0, 0, 0, 0, 0, 40, 0, 0)
    # 40 files of 20,000 bytes downloading then expanding slowly.
    steady = []
    t, recv, dl, bloat = 1000, 0, 0, 0
    for i in range(60):
        t += 250
        if dl < 40:
            recv += 20000 // 2
            if i % 2:
                dl += 1
        elif bloat < 40:
            bloat += 2
        cur = 0 if i % 2 else 10000
        steady.append((t, 2, (cur, 20000 if dl < 40 else 0, dl, 0, bloat, 40, recv, 0)))
    yield seq(0, zero, steady)
    # Before any file: the 15,360-byte average.
    yield seq(0, zero, [(1000 + 100 * i, 2, (5000 * i, 60000, 0, 0, 0, 40, 5000 * i, 0)) for i in range(1, 12)])
    # All downloaded, expansion lags: status 3 and the cap holds the fraction.
    yield seq(0, zero, [(2000 + 500 * i, 2, (0, 0, 40, 0, i, 40, 800000, 0)) for i in range(0, 12)])
    # Fast expansions (present data): many files finish within a few ms.
    yield seq(0, zero, [(3000 + 2 * i, 2, (0, 0, 10 * i, 10 * i, 10 * i, 400, 0, 0)) for i in range(0, 12)] +
              [(3100 + 300 * i, 2, (1000, 50000, 110 + i, 110, 110 + i, 400, 40000 * i, 0)) for i in range(1, 10)])
    # Stalled transfer: no new samples, the speed decays with the newest sample's age.
    stall = [(4000 + 200 * i, 2, (0, 30000, i, 0, 0, 20, 30000 * i, 0)) for i in range(1, 8)]
    stall += [(5400 + 1000 * i, 2, (0, 30000, 7, 0, 0, 20, 210000, 0)) for i in range(1, 8)]
    yield seq(0, zero, stall)
    # Wait bit: the fraction stays, files left -1.
    yield seq(1, zero, [(6000 + 100 * i, 2, (0, 0, i, 0, i, 20, 10000 * i, 0)) for i in range(1, 6)])
    # Counters read apart: downloadIndex already equals the total while a
    # file is still reported in flight; a failure and a lookup state.
    yield seq(0, zero, [(7000, 2, (500, 1000, 20, 0, 5, 20, 400000, 0)), (7100, 4, (0, 0, 20, 0, 5, 20, 400000, 0)),
                        (7200, 0, (0, 0, 20, 0, 5, 20, 400000, 0)), (7300, 3, (0, 0, 20, 0, 20, 20, 410000, 0))])
    # Preparing, then a baseline taken midway.
    yield seq(0, (0, 0, 5, 2, 5, 30, 90000, 0),
              [(8000, 2, (0, 0, 5, 2, 5, 30, 90000, 1)), (8300, 2, (4000, 8000, 6, 2, 6, 30, 100000, 0)),
               (8600, 2, (0, 8000, 8, 2, 7, 30, 130000, 0))])


def connect_bar(e):
    """The install window's connecting bar after e ms: steps that take c / 4096
    ms each (c from 4000, growing by c / 1024), until the time left is
    below one step's share."""
    i, c = 0, 4000
    while i < 4096:
        e = max(e - c // 4096, 0)
        i += 1
        c += c // 1024
        if e * 4096 // c == 0:
            break
    return i


def main():
    out = ["// Generated by dntrack_expect.py: do not edit.",
           "struct TrackStep { uint32_t now, state; uint32_t p[8]; uint32_t want[7]; };",
           "struct TrackSeq { uint32_t flags; uint32_t base[8]; std::vector<TrackStep> steps; };",
           "static const TrackSeq kTrackSeqs[] = {"]
    for flags, base, steps in sequences():
        tr = Tracker(flags, base, steps[0][0] - 100)
        rows = []
        for now, state, p in steps:
            want = tr.status_at(state, p, now)
            want[6] &= M32
            rows.append("{%d, %d, {%s}, {%s}}" % (now, state, ",".join(map(str, p)), ",".join("%du" % w for w in want)))
        out.append("  {%d, {%s}, {%s}}," % (flags, ",".join(map(str, base)), ",\n   ".join(rows)))
    out.append("};")
    times = [0, 1, 2, 5, 50, 100, 500, 749, 750, 2000, 10000, 60000, 10 ** 6]
    out.append("static const uint32_t kConnectBar[][2] = {%s};" %
               ", ".join("{%d, %d}" % (e, connect_bar(e)) for e in times))
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
