#!/usr/bin/env python3
"""Expected template codes, written from the code layout independently of the
C++ codec: random valid records with their codes, and random and mutated
codes with what every decoder and the classifier make of them.

Usage: gen_templates.py CONST_DATA_FOLDER OUT.inc
"""
import base64
import csv
import random
import sys

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
SKILLS, ATTRIBS, PROFS, PVP_ITEMS, UNLOCKS = 3433, 51, 11, 340, 390


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        rows = [line for line in f if not line.startswith("#")]
    return list(csv.DictReader(rows, delimiter="\t"))


class Bits:
    """Least significant bit first, as the client's bit streams."""

    def __init__(self, data=b""):
        self.bits = []
        for b in data:
            self.bits += [(b >> i) & 1 for i in range(8)]
        self.pos = 0
        self.overrun = False

    def put(self, n, v):
        assert 0 <= v < (1 << n) or n == 0 and v == 0
        self.bits += [(v >> i) & 1 for i in range(n)]

    def get(self, n):
        v = 0
        for i in range(n):
            if self.pos < len(self.bits):
                v |= self.bits[self.pos] << i
                self.pos += 1
            else:
                self.overrun = True
        return v

    def to_bytes(self):
        out = bytearray()
        for k in range(0, len(self.bits), 8):
            out.append(sum(b << i for i, b in enumerate(self.bits[k:k + 8])))
        return bytes(out)


def text_to_bytes(text):
    w = Bits()
    for c in text:
        if c not in ALPHABET:
            break
        w.put(6, ALPHABET.index(c))
    return w.to_bytes()


def bytes_to_text(data):
    r = Bits(data)
    n = (len(data) * 8 + 5) // 6
    return "".join(ALPHABET[r.get(6)] for _ in range(n))


def check_alphabet():
    # Byte-aligned texts: the alphabet's indices as Python's base64 reads them
    # (most significant bit first) must be the ones the table above gives.
    rnd = random.Random(7)
    for _ in range(50):
        text = "".join(rnd.choice(ALPHABET) for _ in range(4 * rnd.randint(1, 8)))
        data = base64.b64decode(text)
        bits = "".join(f"{b:08b}" for b in data)
        indices = [int(bits[k:k + 6], 2) for k in range(0, len(bits), 6)]
        assert indices == [ALPHABET.index(c) for c in text]
        assert base64.b64encode(data).decode() == text


def bitlen(v):
    return v.bit_length()


def empty_skill():
    return {"profPrimary": 0, "profSecondary": 0, "attribCount": 0, "attrib": [0] * 12, "attribValue": [0] * 12,
            "skill": [0] * 8}


def empty_equip():
    return {"itemCount": 0, "item": [{"slot": 0, "pvpItemIndex": 0, "unlockCount": 0, "unlockId": [0] * 3,
                                      "dyeColor": 0} for _ in range(7)]}


def skill_words(r):
    return [r["profPrimary"], r["profSecondary"], r["attribCount"]] + r["attrib"] + r["attribValue"] + r["skill"]


def equip_words(r):
    w = [r["itemCount"]]
    for it in r["item"]:
        w += [it["slot"], it["pvpItemIndex"], it["unlockCount"]] + it["unlockId"] + [it["dyeColor"]]
    return w


class Tables:
    def __init__(self, folder):
        self.attrib_prof, self.attrib_primary = {}, {}
        for row in read_tsv(f"{folder}/attribute.tsv"):
            self.attrib_prof[int(row["id"])] = int(row["profession"])
            self.attrib_primary[int(row["id"])] = int(row["primary"]) & 1
        self.skill_prof, self.skill_avail = {}, {}
        for row in read_tsv(f"{folder}/skill.tsv"):
            self.skill_prof[int(row["id"])] = int(row["profession"])
            self.skill_avail[int(row["id"])] = int(row["skillKind"])


def encode_skill(r):
    w = Bits()
    w.put(4, 14)
    w.put(4, 0)
    n = bitlen(max(r["profPrimary"], r["profSecondary"], 1))
    pc = 0 if n < 5 else (n - 3) // 2
    w.put(2, pc)
    w.put(pc * 2 + 4, r["profPrimary"])
    w.put(pc * 2 + 4, r["profSecondary"])
    count = r["attribCount"]
    w.put(4, count)
    n = bitlen(max(r["attrib"][:count] + [1]))
    ac = 0 if n < 5 else n - 4
    w.put(4, ac)
    for i in range(count):
        w.put(ac + 4, r["attrib"][i])
        w.put(4, r["attribValue"][i])
    n = bitlen(max(r["skill"] + [1]))
    sc = 0 if n < 9 else n - 8
    w.put(4, sc)
    for s in r["skill"]:
        w.put(sc + 8, s)
    return bytes_to_text(w.to_bytes())


def encode_equip(r):
    w = Bits()
    w.put(4, 15)
    w.put(4, 0)
    w.put(4, 9)
    w.put(4, 9)
    w.put(3, r["itemCount"])
    for it in r["item"][:r["itemCount"]]:
        w.put(3, it["slot"])
        w.put(9, it["pvpItemIndex"])
        w.put(2, it["unlockCount"])
        w.put(4, it["dyeColor"])
        for u in it["unlockId"][:it["unlockCount"]]:
            w.put(9, u)
    return bytes_to_text(w.to_bytes())


def decode_skill_fields(t, rd):
    r = empty_skill()
    valid = True
    width = rd.get(2) * 2 + 4
    r["profPrimary"], r["profSecondary"] = rd.get(width), rd.get(width)
    if not (1 <= r["profPrimary"] <= 10 and r["profSecondary"] <= 10):
        valid = False
    r["attribCount"] = rd.get(4)
    if r["attribCount"] >= 12:
        valid = False
    width = rd.get(4) + 4
    for i in range(min(r["attribCount"], 12)):
        a, rank = rd.get(width), rd.get(4)
        r["attrib"][i], r["attribValue"][i] = a, rank
        if rank > 12 or a >= ATTRIBS:
            valid = False
        if valid:
            p = t.attrib_prof[a]
            if p == 11 or p not in (r["profPrimary"], r["profSecondary"]):
                valid = False
            elif t.attrib_primary[a] and p != r["profPrimary"]:
                valid = False
    width = rd.get(4) + 8
    for i in range(8):
        s = rd.get(width)
        r["skill"][i] = s
        if s == 0:
            continue
        if s >= SKILLS or t.skill_avail[s] != 1 or t.skill_prof[s] not in (0, r["profPrimary"], r["profSecondary"]):
            valid = False
    return valid and not rd.overrun, r


def decode_equip_fields(rd):
    r = empty_equip()
    valid = True
    pw, uw = rd.get(4), rd.get(4)
    r["itemCount"] = rd.get(3)
    for it in r["item"][:r["itemCount"]]:
        it["slot"], it["pvpItemIndex"], it["unlockCount"], it["dyeColor"] = rd.get(3), rd.get(pw), rd.get(2), rd.get(4)
        if not (it["pvpItemIndex"] < PVP_ITEMS and it["slot"] < 9 and it["unlockCount"] <= 3 and it["dyeColor"] < 14
                and it["dyeColor"] != 1):
            valid = False
        for u in range(it["unlockCount"]):
            it["unlockId"][u] = rd.get(uw)
            if it["unlockId"][u] >= UNLOCKS:
                valid = False
    return valid and not rd.overrun, r


def header(rd):
    t = rd.get(4)
    if t in (14, 15):
        v = rd.get(4)
        return t, v
    return t, None


def expect(t, code):
    """(classify, skill ok, skill record, equip ok, equip record) of a code."""
    data = text_to_bytes(code)
    rd = Bits(data)
    kind, v = header(rd)
    if kind in (14, 15) and v != 0:
        cls = 2
    elif kind == 15 or kind == 1:
        ok, _ = decode_equip_fields(rd)
        cls = 1 if ok else 2
    else:
        ok, _ = decode_skill_fields(t, rd)
        cls = 0 if ok else 2
    rd = Bits(data)
    kind, v = header(rd)
    sok, srec = (False, empty_skill())
    if kind != 15 and not (kind == 14 and v != 0):
        sok, srec = decode_skill_fields(t, rd)
    rd = Bits(data)
    kind, v = header(rd)
    eok, erec = (False, empty_equip())
    if kind != 14 and not (kind == 15 and v != 0):
        eok, erec = decode_equip_fields(rd)
    return cls, sok, (srec if sok else empty_skill()), eok, (erec if eok else empty_equip())


def random_skill(t, rnd):
    r = empty_skill()
    r["profPrimary"] = rnd.randint(1, 10)
    r["profSecondary"] = rnd.choice([0, rnd.randint(1, 10)])
    profs = {r["profPrimary"], r["profSecondary"]}
    attribs = [a for a, p in t.attrib_prof.items()
               if p in profs and p != 11 and (not t.attrib_primary[a] or p == r["profPrimary"])]
    chosen = rnd.sample(attribs, rnd.randint(0, min(len(attribs), 11)))
    r["attribCount"] = len(chosen)
    for i, a in enumerate(chosen):
        r["attrib"][i], r["attribValue"][i] = a, rnd.randint(0, 12)
    skills = [s for s in range(1, SKILLS) if t.skill_avail[s] == 1 and t.skill_prof[s] in profs | {0}]
    for i in range(8):
        r["skill"][i] = rnd.choice([0, rnd.choice(skills), rnd.choice(skills)])
    return r


def random_equip(rnd):
    r = empty_equip()
    r["itemCount"] = rnd.randint(0, 7)
    for it in r["item"][:r["itemCount"]]:
        it["slot"] = rnd.randint(0, 7)
        it["pvpItemIndex"] = rnd.randint(0, PVP_ITEMS - 1)
        it["unlockCount"] = rnd.randint(0, 3)
        it["unlockId"][:it["unlockCount"]] = [rnd.randint(0, UNLOCKS - 1) for _ in range(it["unlockCount"])]
        it["dyeColor"] = rnd.choice([0] + list(range(2, 14)))
    return r


def mutate(code, rnd):
    c = list(code)
    for _ in range(rnd.randint(1, 3)):
        op = rnd.randint(0, 3)
        if op == 0 and c:
            c[rnd.randrange(len(c))] = rnd.choice(ALPHABET)
        elif op == 1 and c:
            del c[rnd.randrange(len(c)):]
        elif op == 2:
            c.insert(rnd.randint(0, len(c)), rnd.choice(ALPHABET + "=-. "))
        elif c:
            i = rnd.randrange(len(c))
            v = ALPHABET.index(c[i]) if c[i] in ALPHABET else 0
            c[i] = ALPHABET[v ^ (1 << rnd.randint(0, 5))]
    return "".join(c)


def words(ws):
    return "{" + ", ".join(str(w) for w in ws) + "}"


def main():
    folder, out = sys.argv[1], sys.argv[2]
    check_alphabet()
    t = Tables(folder)
    rnd = random.Random(111)
    lines = ["// Generated by gen_templates.py: do not edit."]
    lines.append("struct TemplateRoundTrip { const char* code; uint32_t words[50]; };")
    lines.append("const TemplateRoundTrip kSkillRoundTrips[] = {")
    codes = []
    for _ in range(150):
        r = random_skill(t, rnd)
        code = encode_skill(r)
        assert expect(t, code)[:3] == (0, True, r), code
        codes.append(code)
        lines.append(f'  {{"{code}", {words(skill_words(r))}}},')
    lines.append("};")
    lines.append("const TemplateRoundTrip kEquipRoundTrips[] = {")
    for _ in range(150):
        r = random_equip(rnd)
        code = encode_equip(r)
        assert expect(t, code)[0] == 1 and expect(t, code)[3:] == (True, r), code
        codes.append(code)
        lines.append(f'  {{"{code}", {words(equip_words(r))}}},')
    lines.append("};")
    # Random and mutated codes, the older headers among them.
    cases = []
    for _ in range(600):
        cases.append(mutate(rnd.choice(codes), rnd))
    for _ in range(200):
        cases.append("".join(rnd.choice(ALPHABET) for _ in range(rnd.randint(0, 40))))
    for i, code in enumerate(codes[:20] + codes[150:170]):
        # Older forms: a 4-bit kind (1 for equipment, any other value below
        # 14 for skills; equipment also under another value) and no version.
        bits = Bits(text_to_bytes(code)).bits[8:]
        w = Bits()
        w.put(4, rnd.choice([0, 2, 5, 13]) if i < 20 else (1 if i % 2 else rnd.choice([0, 3, 13])))
        w.bits += bits
        cases.append(bytes_to_text(w.to_bytes()))
    lines.append("struct TemplateDecodeCase { const char* code; uint32_t classify; bool skillOk; uint32_t skill[35]; "
                 "bool equipOk; uint32_t equip[50]; };")
    lines.append("const TemplateDecodeCase kDecodeCases[] = {")
    for code in cases:
        cls, sok, srec, eok, erec = expect(t, code)
        lines.append(f'  {{"{code}", {cls}, {str(sok).lower()}, {words(skill_words(srec))}, {str(eok).lower()}, '
                     f'{words(equip_words(erec))}}},')
    lines.append("};")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
