#!/usr/bin/python3
"""Item move cases for gmitemhelpers_test.cpp, from the rules: the request
each move, equip and unequip makes on a fixed world (the controlled agent
100 owning inventory 100, active heroes 201 and 202 with inventories 301
and 302), and the split dialog's count rules."""
import sys

CONTROLLED, OWN_INV = 100, 100
HEROES = {201: 301, 202: 302}
BAG_SLOTS, EQUIP_NONE = 21, 9

# id: (ownedBagSlot, bagItemCount, equipSlot, quantity, ownerInventory)
ITEMS = {
    1: (21, 0, 9, 1, 100),      # a sword in a bag
    2: (21, 0, 9, 5, 100),      # a stack of 5
    3: (2, 0, 9, 1, 100),       # an empty bag in bag slot 2
    4: (3, 4, 9, 1, 100),       # a bag holding 4 items
    5: (21, 0, 3, 1, 100),      # worn by the player in slot 3
    6: (21, 0, 4, 1, 301),      # worn by hero 201 in slot 4
    7: (21, 0, 5, 1, 999),      # worn by an inventory nobody controls
}


def inventory_agent(inv):
    if not inv:
        return 0
    if inv == OWN_INV:
        return CONTROLLED
    for agent, hinv in HEROES.items():
        if hinv == inv:
            return agent
    return 0


def unequip(agent, eslot, bag, slot):
    if agent == 0 or (agent != CONTROLLED and agent not in HEROES):
        return ''
    if bag != -1 and not 0 <= bag < BAG_SLOTS:
        return ''
    bid = 0 if bag == -1 else 1000 + bag  # the double: bag slot n holds bag 1000 + n
    if agent == CONTROLLED:
        return f'sound 91625|77 {eslot} {bid} {slot}'
    return f'sound 91625|78 {agent} {eslot} {bid} {slot}'


def move(item, bag, slot, qty):
    if item not in ITEMS or qty == 0 or bag >= BAG_SLOTS:
        return ''
    obs, count, eslot, total, inv = ITEMS[item]
    if obs != BAG_SLOTS and count:
        return ''
    if eslot == EQUIP_NONE:
        if obs != BAG_SLOTS:
            return f'123 {item} {bag} {slot}'
        if qty == total:
            return f'112 {item} {bag} {slot}'
        if qty < total:
            return f'115 {item} {qty} {bag} {slot}'
        return ''
    if qty != total:
        return ''
    return unequip(inventory_agent(inv), eslot, bag, slot)


def equip(item, agent):
    if not item or not agent:
        return ''
    if agent == CONTROLLED:
        return f'sound 91608|46 {item}'
    if agent in HEROES:
        return f'sound 91608|47 {agent} {item}'
    return ''


def parse_base0(text):
    t = text.lstrip(' \t')
    if t.startswith('-'):
        return None
    if t.startswith('+'):
        t = t[1:]
    base = 10
    if t[:2].lower() == '0x' and len(t) > 2 and t[2] in '0123456789abcdefABCDEF':
        base, t = 16, t[2:]
    elif t.startswith('0'):
        base = 8
    digits = ''
    for ch in t:
        if ch.lower() in '0123456789abcdef'[:base]:
            digits += ch
        else:
            break
    return int(digits, base) if digits else 0


def typed(text, count, mx):
    n = parse_base0(text)
    return count if n is None or n > mx else n


def spin(count, delta, mx):
    n = count + delta
    return count if n < 1 or n > mx else n


class Cart:
    """The trade cart's slots: adds, refusals, removal with compaction."""

    def __init__(self):
        self.slots, self.player_added, self.frozen, self.disabled = [], 0, 0, 0

    def add(self, item, count, qty, player):
        if not item or (player and self.disabled) or len(self.slots) >= 7:
            return 'refused'
        if player and any(i == item for i, _ in self.slots):
            return 'refused'
        if count == 0:
            if player and qty > 1:
                return 'split'
            count = qty
        if count == 0 or (player and count > qty):
            return 'refused'
        if player:
            self.player_added = 1
        self.slots.append((item, count))
        return 'added'

    def remove(self, i):
        if self.frozen or i >= len(self.slots):
            return 'kept'
        item, count = self.slots.pop(i)
        return f'removed {item}:{count}'

    def state(self):
        return ','.join(f'{i}:{c}' for i, c in self.slots) + f' p{self.player_added}'


CART_SCENARIOS = [
    # eight items: the eighth is refused
    [('add', 10 + k, 1, 1, 1) for k in range(8)],
    # a stack of 5 asks for a count; 2 confirmed adds 2; the same item again is refused
    [('add', 20, 0, 5, 1), ('add', 20, 2, 5, 1), ('add', 20, 1, 5, 1), ('add', 21, 0, 1, 1)],
    # a partner's stack is taken whole (no split dialog over it)
    [('add', 30, 0, 5, 0), ('add', 31, 3, 9, 0), ('add', 30, 0, 5, 0)],
    # the split answered after the cart was disabled, a stack gone, a count above it
    [('add', 40, 0, 5, 1), ('disable', 1), ('add', 40, 2, 5, 1), ('disable', 0), ('add', 40, 2, 0, 1),
     ('add', 40, 6, 5, 1), ('add', 40, 0, 0, 0), ('add', 0, 1, 1, 0)],
    # removing the second of four moves the third and fourth down; frozen keeps them
    [('add', 50, 1, 1, 1), ('add', 51, 2, 2, 0), ('add', 52, 3, 3, 0), ('add', 53, 4, 9, 1), ('rm', 1),
     ('freeze', 1), ('rm', 0), ('freeze', 0), ('rm', 2), ('rm', 2), ('rm', 5), ('rm', 0), ('rm', 0), ('rm', 0)],
]


def cart_cases(L):
    L.append('const CartStep kCartSteps[] = {')
    for n, sc in enumerate(CART_SCENARIOS):
        cart = Cart()
        for op in sc:
            kind = op[0]
            if kind == 'add':
                r = cart.add(*op[1:])
                a = op[1:]
            elif kind == 'rm':
                r = cart.remove(op[1])
                a = (op[1], 0, 0, 0)
            else:
                setattr(cart, 'frozen' if kind == 'freeze' else 'disabled', op[1])
                r = ''
                a = (op[1], 0, 0, 0)
            L.append(f'  {{{n}, "{kind}", {a[0]}u, {a[1]}u, {a[2]}u, {a[3]}, "{r}", "{cart.state()}"}},')
    L.append('};')


def doll_flags(controlled, kind, f, mflags, override):
    flags = 0
    if controlled and kind == 0:
        for bit, hide in enumerate((0x2, 0x8, 0x20, 0x80)):
            if not f & hide:
                flags |= 1 << bit
    elif controlled and kind == 1:
        for bit, hide in enumerate((0x1, 0x4, 0x10, 0x40)):
            if not f & hide:
                flags |= 1 << bit
        if mflags & 0x40000 and not mflags & 0x40000000:
            flags |= 0xC
    if override:
        flags = (flags & ~1) | 0xC
    return flags


def drop_answer(kind, controlled, inv, hero, equippable, mask, wmax):
    if kind == 4:
        return 5 if controlled and wmax else 0
    if kind != 5 or not inv or not equippable or mask & ~0x1FF:
        return 0
    return 6 if not (mask & 0x1FC) or not hero else 0


def doll_cases(L):
    L.append('const DollFlagCase kDollFlags[] = {')
    for controlled in (1, 0):
        for kind in (0, 1, 2):
            for f in (0, 0x55, 0xAA, 0xFF, 0x3):
                for mflags in (0, 0x40000, 0x40040000):
                    for override in (0, 1):
                        L.append(f'  {{{controlled}, {kind}u, 0x{f:x}u, 0x{mflags:x}u, {override}, '
                                 f'0x{doll_flags(controlled, kind, f, mflags, override):x}u}},')
    L.append('};')
    L.append('const DropCase kDrops[] = {')
    for kind in (4, 5, 3):
        for controlled, inv, hero in ((1, 1, 0), (0, 1, 1), (0, 0, 0), (0, 1, 0)):
            for equippable, mask in ((1, 0x1), (1, 0x3), (1, 0x10), (0, 0x1), (1, 0x200), (1, 0xFFFFFFFF)):
                for wmax in (0, 500):
                    a = drop_answer(kind, controlled, inv, hero, equippable, mask, wmax)
                    L.append(f'  {{{kind}u, {controlled}, {inv}, {hero}, {equippable}, 0x{mask:x}u, {wmax}u, {a}u}},')
    L.append('};')


def figure(controlled, fixed, hero, data, pet, model):
    if controlled:
        return 1
    if fixed:
        return 2
    if hero:
        return 3 if data else 0
    if pet:
        return 4
    return 5 if model else 0


def figures(L):
    L.append('const FigureCase kFigures[] = {')
    for bits in range(64):
        b = [(bits >> k) & 1 for k in range(6)]
        L.append('  {' + ', '.join(map(str, b)) + f', {figure(*b)}u}},')
    L.append('};')


def professions(L):
    L.append('const ProfessionCase kProfessions[] = {')
    for p, sec, lvl in ((3, 5, 20), (3, 0, 20), (0, 0, 7), (0, 0, -1), (3, 5, -1), (0, 4, 2), (6, 0, -9)):
        if lvl < -1:
            lvl2 = -1
        else:
            lvl2 = lvl
        if sec:
            t = (826, p, sec)
        elif p:
            t = (825, p, 0)
        else:
            t = (705 if lvl2 >= 0 else 1, 0, 0)
        L.append(f'  {{{p}u, {sec}u, {lvl}, {t[0]}u, {t[1]}u, {t[2]}u, {lvl2}}},')
    L.append('};')


class Roster:
    def __init__(self):
        self.agents, self.selected = [], 0

    def add(self, a):
        if not a or a >= 0x1000000 or a in self.agents or len(self.agents) >= 32:
            return 0
        self.agents.append(a)
        return 1

    def remove(self, a, controlled):
        if not a or a not in self.agents:
            return 0
        self.agents.remove(a)
        if self.selected == a:
            self.selected = controlled if controlled in self.agents else 0
        return 1

    def build(self, player, heroes):
        sel = self.selected
        self.agents, self.selected = [], 0
        if player:
            self.add(player)
        for h in heroes:
            self.add(h)
        self.selected = sel if sel and sel in self.agents else player

    def select(self, a):
        if self.selected == a:
            return 0
        r = int(self.selected != 0)
        self.selected = a
        return r

    def state(self):
        places = len(self.agents) + (0 if len(self.agents) >= 8 else 8 - len(self.agents))
        return ','.join(map(str, self.agents)) + f' sel{self.selected} places{places}'


ROSTER_SCENARIOS = [
    # three heroes: four dolls and four placeholders; the selected hero leaves
    [('build', 100, (201, 202, 203)), ('select', 202), ('select', 202), ('leave', 202, 100), ('leave', 202, 100)],
    # nine agents leave no placeholder; a hero reported twice and ids out of range are ignored
    [('build', 100, (201, 202, 203, 204, 205, 206, 207, 208)), ('join', 203), ('join', 0x1000000), ('join', 0),
     ('join', 0xFFFFFFFF)],
    # no controlled agent yet (observing): no selection until one exists
    [('build', 0, ()), ('join', 201), ('select', 201), ('build', 100, (201,)), ('leave', 201, 100)],
    # a rebuild without the selected hero selects the player
    [('build', 100, (201, 202)), ('select', 201), ('build', 100, (202,)), ('join', 209), ('leave', 100, 100)],
]


def roster_cases(L):
    L.append('const RosterStep kRosterSteps[] = {')
    for n, sc in enumerate(ROSTER_SCENARIOS):
        r = Roster()
        for op in sc:
            kind = op[0]
            heroes = ''
            if kind == 'build':
                r.build(op[1], op[2])
                res, a, b = 1, op[1], 0
                heroes = ' '.join(map(str, op[2]))
            elif kind == 'select':
                res, a, b = r.select(op[1]), op[1], 0
            elif kind == 'join':
                res, a, b = r.add(op[1]), op[1], 0
            else:
                res, a, b = r.remove(op[1], op[2]), op[1], op[2]
            L.append(f'  {{{n}, "{kind}", {a}u, {b}u, "{heroes}", {res}, "{r.state()}"}},')
    L.append('};')
    L.append('const WidthCase kWidths[] = {')
    for avail, places in ((360, 8), (400, 8), (200, 8), (0, 8), (-20, 8), (100, 0), (90, 9), (1000, 1)):
        w = 0 if avail <= 0 or not places else min(avail // places, 45)
        L.append(f'  {{{avail}, {places}u, {w}u}},')
    L.append('};')


def main(out):
    L = ['// Generated by gen_items.py.']
    L.append('const MoveCase kMoves[] = {')
    for item in (1, 2, 3, 4, 5, 6, 7, 8, 0):
        for bag, slot, qty in ((0, 255, 1), (1, 4, 5), (2, 0, 2), (-1 & 0xFFFFFFFF, 0, 1), (21, 0, 1), (0, 3, 0),
                               (3, 2, 6)):
            L.append(f'  {{{item}u, {bag}u, {slot}u, {qty}u, "{move(item, bag, slot, qty)}"}},')
    L.append('};')
    L.append('const EquipCase kEquips[] = {')
    for item, agent in ((1, 100), (1, 201), (1, 202), (1, 203), (1, 0), (0, 100), (6, 77)):
        L.append(f'  {{{item}u, {agent}u, "{equip(item, agent)}"}},')
    L.append('};')
    L.append('const UnequipCase kUnequips[] = {')
    for agent, eslot, bag, slot in ((100, 3, 0, 5), (100, 2, -1, 0), (202, 6, 1, 2), (203, 6, 1, 2), (0, 1, 0, 0),
                                   (100, 3, 21, 0), (100, 3, -2, 0), (202, 1, 20, 3)):
        L.append(f'  {{{agent}u, {eslot}u, {bag}, {slot}u, "{unequip(agent, eslot, bag, slot)}"}},')
    L.append('};')
    L.append('const InventoryCase kInventories[] = {')
    for inv in (0, 100, 301, 302, 303):
        L.append(f'  {{{inv}u, {inventory_agent(inv)}u}},')
    L.append('};')
    L.append('const SplitTypeCase kSplitTyped[] = {')
    for text, count, mx in (('0x10', 1, 20), ('16', 3, 20), ('21', 3, 20), ('20', 3, 20), ('0', 3, 20),
                            ('', 3, 20), ('010', 1, 20), ('08', 1, 20), ('0x', 4, 20), ('-1', 4, 20),
                            ('abc', 4, 20), (' 7', 4, 20), ('0X1f', 2, 31), ('99999999999999999999', 2, 5),
                            ('4294967297', 2, 5), ('5', 1, 5)):
        L.append(f'  {{L"{text}", {count}u, {mx}u, {typed(text, count, mx)}u}},')
    L.append('};')
    L.append('const SplitSpinCase kSplitSpin[] = {')
    for count, delta, mx in ((1, -1, 2), (1, 1, 2), (2, 1, 2), (2, -1, 2), (0, 1, 5), (5, 1, 5), (3, -1, 5)):
        L.append(f'  {{{count}u, {delta}, {mx}u, {spin(count, delta, mx)}u}},')
    L.append('};')
    cart_cases(L)
    doll_cases(L)
    professions(L)
    figures(L)
    roster_cases(L)
    with open(out, 'w') as f:
        f.write('\n'.join(L) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
