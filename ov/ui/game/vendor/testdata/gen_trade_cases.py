#!/usr/bin/python3
"""The trade services' cases for vntrade_test.cpp, each rule written here
again from its description: the quote table walked over random events of both
trader panes, the price checks' batches, the traders' filters, the element
cache as plain lists per element, what a crafter can make and which stacks a
craft gives, trophy shares, the customizer's filter, the trainer's prices,
flags and cost parts, the reward points display and the features summary's
joining as a bracketed notation."""
import random
import sys

U32 = 2**32 - 1
rng = random.Random(139)

# ------------------------------------------------------------------ quotes
CANCEL, SEND, SHOW, ERROR, REMOVE_ROW, ENTRY_PRICE, RESET, SUCCESS = (1 << i for i in range(8))
STATES = ['none', 'idle', 'req', 'have', 'trans', 'gone']
EV_NEW, EV_RESET, EV_REQUEST, EV_QUOTE, EV_DEAL, EV_DONE, EV_REFUSED, EV_SELECT, EV_TAB, EV_DESTROY, \
    EV_REMOVED, EV_CHANGED = range(12)


class Pane:
    def __init__(self, kind):
        self.kind, self.state, self.item, self.price = kind, 'none', 0, 0

    def reset(self):
        if self.state == 'gone':
            return 0
        a = RESET
        if self.state in ('req', 'have'):
            a |= CANCEL
        self.state, self.item, self.price = 'idle', 0, 0
        return a

    def event(self, ev, a1, a2, a3):
        s = self.state
        if ev == EV_RESET or ev == EV_TAB:
            return self.reset()
        if ev == EV_REQUEST:
            if s == 'idle' and a1:
                self.state, self.item = 'req', a1
                return SEND
            return 0
        if ev == EV_QUOTE:
            if s == 'req' and a1 == self.item:
                self.state, self.price = 'have', a2
                return SHOW
            return 0
        if ev == EV_DEAL:
            if s == 'have':
                self.state = 'trans'
                return SEND
            return 0
        if ev == EV_DONE:
            return ENTRY_PRICE | self.reset() | SUCCESS if s == 'trans' else 0
        if ev == EV_REFUSED:
            if s not in ('req', 'trans'):
                return 0
            a = ERROR | (REMOVE_ROW if self.kind == 12 and a1 == 10 else 0)
            return a | self.reset()
        if ev == EV_SELECT:
            return 0 if s == 'trans' else self.reset()
        if ev == EV_DESTROY:
            if s == 'gone':
                return 0
            a = CANCEL if s in ('req', 'have') else 0
            self.state, self.item, self.price = 'gone', 0, 0
            return a
        if ev in (EV_REMOVED, EV_CHANGED):
            if not a1 or a1 != self.item:
                return 0
            if ev == EV_CHANGED and a2 >= max(a3, 1):
                return 0
            if s in ('req', 'have'):
                return self.reset()
            if s == 'trans':
                return self.reset() | SUCCESS
            return 0
        raise ValueError(ev)


def quote_cases():
    rows = []
    named = [
        # a selection change while a quote is held cancels it
        (12, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 101, 40, 0), (EV_SELECT, 0, 0, 0)]),
        # a tab switch while requesting cancels
        (13, [(EV_REQUEST, 101, 0, 0), (EV_TAB, 0, 0, 0)]),
        # a deal in flight survives a selection change, then completes
        (12, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 101, 40, 0), (EV_DEAL, 0, 0, 0), (EV_SELECT, 0, 0, 0),
              (EV_DONE, 0, 0, 0)]),
        # closing with a quote: one cancel
        (12, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 101, 40, 0), (EV_DESTROY, 0, 0, 0), (EV_DESTROY, 0, 0, 0),
              (EV_TAB, 0, 0, 0)]),
        # reason 10 on the buy side removes the row; not on the sell side
        (12, [(EV_REQUEST, 102, 0, 0), (EV_REFUSED, 10, 0, 0)]),
        (13, [(EV_REQUEST, 102, 0, 0), (EV_REFUSED, 10, 0, 0)]),
        # a quote of another item is ignored
        (12, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 102, 40, 0), (EV_QUOTE, 101, 41, 0)]),
        # the sale emptied the stack; a stack below one trade unit; 0 units as 1
        (13, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 101, 9, 0), (EV_DEAL, 0, 0, 0), (EV_REMOVED, 101, 0, 0)]),
        (13, [(EV_REQUEST, 101, 0, 0), (EV_QUOTE, 101, 9, 0), (EV_DEAL, 0, 0, 0), (EV_CHANGED, 101, 9, 10)]),
        (13, [(EV_REQUEST, 101, 0, 0), (EV_CHANGED, 101, 1, 0), (EV_CHANGED, 101, 0, 0)]),
    ]
    seqs = list(named)
    for _ in range(300):
        kind = rng.choice([12, 13])
        evs = []
        for _ in range(rng.randint(1, 14)):
            ev = rng.choice([EV_RESET, EV_REQUEST, EV_REQUEST, EV_QUOTE, EV_QUOTE, EV_DEAL, EV_DEAL, EV_DONE,
                             EV_REFUSED, EV_SELECT, EV_TAB, EV_DESTROY, EV_REMOVED, EV_CHANGED])
            item = rng.choice([0, 101, 101, 102])
            evs.append((ev, rng.choice([3, 10]) if ev == EV_REFUSED else item, rng.randint(0, 30),
                        rng.choice([0, 1, 5, 10])))
        seqs.append((kind, evs))
    for kind, evs in seqs:
        p = Pane(kind)
        rows.append((EV_NEW, kind, 0, 0, p.reset(), STATES.index(p.state), 0, 0))
        for ev, a1, a2, a3 in evs:
            act = p.event(ev, a1, a2, a3)
            rows.append((ev, a1, a2, a3, act, STATES.index(p.state), p.item, p.price))
    return rows


def price_check_cases():
    rows = []
    for n in [0, 1, 15, 16, 17, 32, 33, 40, 64, 65, 100]:
        items = [1000 + i for i in range(n)]
        b = 0
        while items:
            batch = items[-16:]
            items = items[:-16]
            rows.append((n, b, len(batch), batch[0], batch[-1]))
            b += 1
    return rows


def accepts(trader, typ, flags, dye, kind):
    bound = flags & 0x100
    if trader == 10:
        return typ == 10 and not bound and dye not in (0, 1, 14)
    if trader == 11:
        return typ == 11 and not bound and bool(flags & 0x20)
    if trader in (14, 31):
        return typ == trader
    if trader == 257:
        return typ == 8 and kind == 0 and not flags & 0x800000
    if trader == 258:
        return typ == 11 and not bound and not flags & 0x20 and bool(flags & 0x20000)
    return False


def filter_cases():
    rows = []
    bits = [0x100, 0x20, 0x20000, 0x800000, 0x80000]
    for trader in [10, 11, 14, 31, 257, 258, 0, 8, 12, 256]:
        for _ in range(80):
            typ = rng.choice([8, 10, 11, 14, 31, 5])
            flags = sum(b for b in bits if rng.random() < 0.4)
            dye, kind = rng.choice([0, 1, 14, 2, 5]), rng.choice([0, 0, 1, 2])
            rows.append((trader, typ, flags, dye, kind, int(accepts(trader, typ, flags, dye, kind))))
    return rows


def quantity_cases():
    rows = []
    for q in [0, 1, 2, 7, 9, 10, 11, 20, 25, 250]:
        for u in [0, 1, 2, 10, 25]:
            uu = u or 1
            rows.append((q, u, int(uu > 1 or q // uu > 1), q // uu, 0xFFFFEAB8 if q >= uu else 0xFFFC423B))
    return rows


# ------------------------------------------------------------------ element cache
OP_ITEM, OP_BUILD, OP_ADD, OP_CHANGE, OP_REMOVE, OP_FREE = range(6)
CACHE_ELEMENTS = [0, 3, 9, 40]


class ElementCache:
    def __init__(self):
        self.chains = {e: [] for e in range(41)}

    def where(self, item):
        for e, chain in self.chains.items():
            for i, (iid, _) in enumerate(chain):
                if iid == item:
                    return e, i
        return None

    def insert(self, item, element, qty):
        if not item or element > 40 or self.where(item):
            return False
        chain = self.chains[element]
        at = 0
        while at < len(chain) and chain[at][1] <= qty:
            at += 1
        chain.insert(at, (item, qty))
        return True

    def changed(self, item, typ, element, qty, full):
        if typ != 11 or not full:
            return False
        w = self.where(item)
        if not w:
            return self.insert(item, element, qty)
        e, i = w
        if self.chains[e][i][1] == qty:
            return False
        del self.chains[e][i]
        self.insert(item, e, qty)
        return True

    def removed(self, item):
        w = self.where(item)
        if not w:
            return False
        del self.chains[w[0]][w[1]]
        return True


def cache_cases():
    ops, checks = [], []
    for seq in range(120):
        cache = ElementCache()
        pool = list(range(1, 15))
        n = rng.randint(0, 10)
        for _ in range(n):
            it = (rng.choice(pool), rng.choice([11, 11, 11, 5]), rng.choice(CACHE_ELEMENTS + [41, 77]),
                  rng.choice([1, 1, 2, 5, 10, 10, 40, 250]))
            ops.append((seq, OP_ITEM, it[0], it[1], it[2], it[3], 1, 0))
            if it[1] == 11:
                cache.insert(it[0], it[2], it[3])
        ops.append((seq, OP_BUILD, 0, 0, 0, 0, 0, 0))
        snapshot(checks, seq, len(ops) - 1, cache)
        for _ in range(rng.randint(1, 12)):
            op = rng.choice([OP_ADD, OP_CHANGE, OP_CHANGE, OP_REMOVE])
            item, typ = rng.choice(pool), rng.choice([11, 11, 11, 5])
            element, qty, full = rng.choice(CACHE_ELEMENTS + [41]), rng.choice([1, 2, 5, 10, 40]), rng.random() < 0.8
            w = cache.where(item)
            if w and op == OP_CHANGE and rng.random() < 0.8:
                element = w[0]  # a change keeps the element, mostly
            if op == OP_ADD:
                ch = typ == 11 and cache.insert(item, element, qty)
            elif op == OP_CHANGE:
                ch = cache.changed(item, typ, element, qty, full)
            else:
                ch = cache.removed(item)
            ops.append((seq, op, item, typ, element, qty, int(full), int(ch)))
            snapshot(checks, seq, len(ops) - 1, cache)
        ops.append((seq, OP_FREE, 0, 0, 0, 0, 0, 0))
    return ops, checks


def snapshot(checks, seq, op_index, cache):
    for e in CACHE_ELEMENTS:
        chain = cache.chains[e]
        ids = [i for i, _ in chain] + [0] * (16 - len(chain))
        checks.append((op_index, e, sum(q for _, q in chain), len(chain), ids[:16]))


# ------------------------------------------------------------------ crafting
def largest(formula, scale, gold, sp, totals, flags):
    if formula is None:
        return 0
    gpi, spi, costs = formula
    most = U32
    if gpi:
        most = gold // gpi
    if spi:
        most = min(most, sp // spi)
    for element, amount in costs:
        if element > 40 or scale * amount == 0:
            continue
        most = min(most, totals.get(element, 0) // (scale * amount))
    cap = 1 if flags & 2 else 250 if flags & 0x80000 else 10
    return min(most, cap)


def craft_cases():
    rows = [
        # the named caps: 30 allowed by materials, non-stackable 10, flag 2 1, stackable 250 of plenty
        ((0, 0, [(9, 1)]), 1, 0, 0, {9: 30}, 0),
        ((0, 0, [(9, 1)]), 1, 0, 0, {9: 30}, 2),
        ((0, 0, [(9, 1)]), 1, 0, 0, {9: 0}, 2),
        ((0, 0, [(9, 1)]), 1, 0, 0, {9: 1000}, 0x80000),
        # a scale of 0 sets no limit; an element of 41 is skipped; no formula
        ((0, 0, [(9, 5)]), 0, 0, 0, {9: 0}, 0x80000),
        ((10, 0, [(41, 5), (0, 2)]), 3, 100, 0, {0: 12}, 0x80000),
        (None, 1, 1000, 10, {9: 100}, 0x80000),
        # skill points and gold
        ((100, 2, [(9, 1)]), 1, 350, 5, {9: 100}, 0x80000),
        ((100, 2, [(9, 1)]), 1, 350, 1, {9: 100}, 0x80000),
    ]
    for _ in range(300):
        costs = [(rng.choice([0, 3, 9, 40, 41, 60]), rng.choice([0, 1, 2, 5, 25])) for _ in range(rng.randint(1, 4))]
        formula = (rng.choice([0, 0, 1, 10, 250]), rng.choice([0, 0, 1, 3]), costs)
        totals = {e: rng.choice([0, 1, 5, 24, 25, 100, 5000]) for e in [0, 3, 9, 40]}
        rows.append((formula, rng.choice([0, 1, 1, 2, 7]), rng.choice([0, 9, 100, 100000]), rng.choice([0, 1, 2, 30]),
                     totals, rng.choice([0, 2, 0x80000, 0x80002])))
    out = []
    for formula, scale, gold, sp, totals, flags in rows:
        f = formula if formula else (0, 0, [])
        costs = f[2] + [(0, 0)] * (4 - len(f[2]))
        out.append((int(formula is not None), f[0], f[1], len(f[2]), [c for cost in costs for c in cost], scale, gold,
                    sp, [totals.get(e, 0) for e in [0, 3, 9, 40]], flags, largest(formula, scale, gold, sp, totals,
                                                                                     flags)))
    return out


def give_cases():
    """Stacks per element (ids in order of building), a formula, scale and
    quantity; the expected give list, or None for more than 16 stacks."""
    named = [
        ({9: [5, 10, 40]}, [(9, 25)], 1, 1),
        ({9: [1] * 20}, [(9, 20)], 1, 1),
        ({9: [1] * 16}, [(9, 16)], 1, 1),
        ({9: [40, 5, 10, 5]}, [(9, 5)], 1, 2),
        ({0: [3, 3], 9: [2, 8]}, [(0, 1), (9, 3)], 2, 1),
    ]
    cases = list(named)
    for _ in range(200):
        stacks = {e: [rng.choice([1, 2, 5, 10, 40, 250]) for _ in range(rng.randint(0, 9))] for e in [0, 9, 40]}
        costs = [(rng.choice([0, 9, 40, 41]), rng.choice([0, 1, 3, 25])) for _ in range(rng.randint(1, 4))]
        cases.append((stacks, costs, rng.choice([0, 1, 2]), rng.choice([1, 2, 5])))
    rows, stack_rows = [], []
    for seq, (stacks, costs, scale, q) in enumerate(cases):
        ids = {}
        next_id = 1
        for e in sorted(stacks):
            for qty in stacks[e]:
                stack_rows.append((seq, next_id, e, qty))
                ids.setdefault(e, []).append((next_id, qty))
                next_id += 1
        give = []
        for e, amount in costs:
            need = scale * q * amount
            if need == 0 or e > 40:
                continue
            chain = sorted(ids.get(e, []), key=lambda s: s[1])  # stable: ties in building order
            taken = 0
            for iid, qty in chain:
                if taken >= need:
                    break
                give.append(iid)
                taken += qty
        ok = len(give) <= 16
        cs = costs + [(0, 0)] * (4 - len(costs))
        rows.append((seq, len(costs), [c for cost in cs for c in cost], scale, q, int(ok),
                     len(give) if ok else 0, (give if ok else []) + [0] * (16 - (len(give) if ok else 0))))
    return rows, stack_rows


# ------------------------------------------------------------------ collector
def shares(needed, qtys):
    order = sorted(range(len(qtys)), key=lambda i: qtys[i])
    out = []
    for i in order:
        if not needed:
            break
        s = min(qtys[i], needed)
        if s:
            out.append((i, s))
            needed -= s
    return out


def trophy_cases():
    rows = [(10, [7, 2, 5]), (5, [5]), (3, [1, 1, 1, 1]), (0, [4]), (4, [2, 0, 2])]
    for _ in range(150):
        qtys = [rng.randint(0, 20) for _ in range(rng.randint(1, 8))]
        rows.append((rng.randint(0, sum(qtys)), qtys))
    out = []
    for needed, qtys in rows:
        remaining = needed
        for q in qtys:
            remaining -= min(q, remaining)
        sh = shares(needed, qtys)
        ids = [100 + 3 * i for i in range(len(qtys))]
        out.append((needed, len(qtys), qtys + [0] * (8 - len(qtys)), remaining, len(sh),
                    [ids[i] for i, _ in sh] + [0] * (8 - len(sh)), [s for _, s in sh] + [0] * (8 - len(sh))))
    return out


# ------------------------------------------------------------------ customizer, trainer
def customize_cases():
    rows = []
    for flags in [0, 0x2000000, 0x2000080, 0x80, 0x2080000]:
        for quantity in [1, 2]:
            for customized in [0, 1]:
                for has in [0, 1]:
                    for gold, fee in [(100, 50), (10, 50), (50, 50)]:
                        sellable = quantity == 1 and not customized and not flags & 0x80
                        shown = bool(flags & 0x2000000) and (customized or sellable)
                        can = has and gold >= fee and sellable
                        rows.append((flags, quantity, customized, has, gold, fee, int(sellable), int(shown), int(can),
                                     0xFFA0A0A0 if customized else 0xFFF0F0F0))
    return rows


PRICES = [50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 250, 300, 350, 400, 475, 550, 625, 700, 800, 900, 1000]


def skill_cases():
    prices = []
    for s14, s13 in [(4, 0), (25, 0), (30, 5), (0, 0), (20, 0), (21, 0), (3, 7), (U32, 0)]:
        index = s14 - s13 if s13 <= s14 else 0
        prices.append((s14, s13, index, PRICES[min(index, len(PRICES) - 1)]))
    flags = []
    for stock in [0, 1, 7]:
        for learned in [0, 1]:
            for sf in [0, 0x10, 0x400000]:
                flags.append((stock, learned, sf, (4 if stock else 0) | (3 if learned and not sf & 0x10 else 0)))
    variants = []
    for skill in [5, 3432, 3433, 9000]:
        for pvp in [0, 1]:
            for variant in [3433, 77, 9000]:
                for sf in [0, 0x400000]:
                    listed = 0 if skill >= 3433 else (variant if pvp and variant < 3433 and not sf & 0x400000 else skill)
                    req = variant if variant < 3433 and sf & 0x400000 else skill
                    variants.append((skill, pvp, variant, sf, listed, req))
    accept = []
    for sel in [0, 1]:
        for pend in [0, 1]:
            for ef in [0, 3, 4, 7, 2]:
                for gold, cost in [(100, 90), (89, 90)]:
                    for sp in [0, 1]:
                        accept.append((sel, pend, ef, gold, cost, sp,
                                       int(sel and not pend and not ef & 2 and gold >= cost and sp != 0)))
    costs = []
    for g, s in [(90, 1), (90, 0), (0, 0), (1000, 3)]:
        for warn in [0, 1]:
            for gold in [0, 89, 90, 5000]:
                for sp in [0, 1, 3]:
                    costs.append((g, s, warn, gold, sp, int(s > 0), int(bool(warn and s > 0 and sp < s)),
                                  int(bool(warn and gold < g)), int(sp >= s and gold >= g)))
    return prices, flags, variants, accept, costs


# ------------------------------------------------------------------ unlocks
def category_feature(cat, st):
    return {0: 0 if st[0] else 1, 1: 2 if st[2] else 1, 2: 3, 3: 4}.get(cat, 5)


def reward_cases():
    rows = []
    for mask in range(32):
        st = [(mask >> i & 1) * (i + 2) for i in range(5)]
        for cat in range(6):
            for show in [0, 1]:
                for colour in [0, 1]:
                    for cost, points in [(100, 50), (50, 100), (0, 0), (100, 0)]:
                        feature = category_feature(cat, st)
                        free = feature < 5 and st[feature] != 0
                        single = cat in (2, 3)
                        if show:
                            t = (1070, points, 5, 0xFFFC423B if colour and points == 0 else 0xFFFFEAB8, 0)
                        else:
                            if cat >= 4:
                                tid, num, feat, afford = 3, 0, 5, False
                            elif free:
                                tid, num, feat, afford = (1080 if single else 1074), 1, feature, True
                            else:
                                tid, num, feat, afford = (1081 if single else 1075), cost, 5, points >= cost
                            t = (tid, num, feat, 0xFFFC423B if colour and not afford else 0xFFFFEAB8, int(afford))
                        rows.append((mask, cat, show, colour, cost, points) + t)
    return rows


def summary_cases():
    rows = []
    for mask in range(32):
        st = [mask >> i & 1 for i in range(5)]
        for cat in range(5):
            feature = category_feature(cat, st)
            owned = [u for u in (4, 3, 2, 1, 0) if st[u]]
            entries = ['E%d%s' % (u, 'q' if u == feature else '') for u in owned]

            def join(es):
                if len(es) == 0:
                    return '3'
                if len(es) == 1:
                    return es[0]
                if len(es) == 2:
                    return '1067(%s,%s)' % (es[0], es[1])
                if len(es) == 3:
                    return '1068(%s,1069(%s,%s))' % (es[0], es[1], es[2])
                return '1068(%s,%s)' % (es[0], join(es[1:]))
            rows.append((mask, cat, int(not owned), '1066(%s)' % join(entries)))
    return rows


# ------------------------------------------------------------------ output
def c(v):
    if isinstance(v, (list, tuple)):
        return '{' + ', '.join(c(x) for x in v) + '}'
    if isinstance(v, str):
        return '"%s"' % v
    return '%du' % v if v >= 0 else str(v)


def table(f, ctype, name, rows):
    f.write('const %s %s[] = {\n' % (ctype, name))
    for r in rows:
        f.write('    %s,\n' % c(r))
    f.write('};\n')


def main(out):
    cache_ops, cache_checks = cache_cases()
    give, stacks = give_cases()
    prices, flags, variants, accept, costs = skill_cases()
    with open(out, 'w') as f:
        f.write('// Generated by gen_trade_cases.py.\n')
        table(f, 'QuoteRow', 'kQuoteRows', quote_cases())
        table(f, 'PriceCheckRow', 'kPriceCheckRows', price_check_cases())
        table(f, 'FilterRow', 'kFilterRows', filter_cases())
        table(f, 'QuantityRow', 'kQuantityRows', quantity_cases())
        table(f, 'CacheOp', 'kCacheOps', cache_ops)
        table(f, 'CacheCheck', 'kCacheChecks', cache_checks)
        table(f, 'CraftRow', 'kCraftRows', craft_cases())
        table(f, 'GiveRow', 'kGiveRows', give)
        table(f, 'StackRow', 'kStackRows', stacks)
        table(f, 'TrophyRow', 'kTrophyRows', trophy_cases())
        table(f, 'CustomizeRow', 'kCustomizeRows', customize_cases())
        table(f, 'PriceRow', 'kSkillPriceRows', prices)
        table(f, 'SkillFlagsRow', 'kSkillFlagsRows', flags)
        table(f, 'VariantRow', 'kVariantRows', variants)
        table(f, 'AcceptRow', 'kAcceptRows', accept)
        table(f, 'CostRow', 'kCostRows', costs)
        table(f, 'RewardRow', 'kRewardRows', reward_cases())
        table(f, 'SummaryRow', 'kSummaryRows', summary_cases())


if __name__ == '__main__':
    main(sys.argv[1])
