#!/usr/bin/env python3
"""Expected results of the driver compatibility lookup, written as a C++ include.

An implementation of its own of the compatibility rules, from the same tables
typed afresh, so that the C++ lookup is checked against a second reading:
run it after changing a rule (python3 gen_compat_vectors.py > compat_vectors.inc).
"""

def ver(text):
    a, b, c, d = (int(x) for x in text.split("."))
    return (a << 48) | (b << 32) | (c << 16) | d

ANY_END = ver("65535.65535.65535.65535")

VENDORS = {0x121A: (1, None), 0x3D3D: (2, "3dlabs"), 0x1002: (3, "ati"), 0x8086: (4, "intel"),
           0x102B: (5, "matrox"), 0x12D2: (6, "nvidia"), 0x10DE: (6, "nvidia"), 0x5333: (7, None),
           0x1039: (8, "sis"), 0x1023: (9, None)}

# (family, vendor, "ranges"), in table order.
FAMILIES = [
    (1, 0x121A, "0003-0004"), (2, 0x121A, "0005"), (3, 0x121A, "0007"), (4, 0x121A, "0009"),
    (5, 0x3D3D, "0004-0005 1004"), (6, 0x3D3D, "0007 0009 0100 0301 3D04-3D07"), (7, 0x3D3D, "000A"),
    (8, 0x1002, "4742-4750 4C47-4C54"), (9, 0x1002, "5041-5058 5245-534E 4C46"), (10, 0x1002, "4335-4337"),
    (11, 0x1002, "4337 4C59-4C5A"), (12, 0x1002, "4C57"), (13, 0x1002, "4237 4437 5159-515A CAB3"),
    (14, 0x1002, "5144"), (15, 0x1002, "5157"), (16, 0x1002, "4242 5148-5155"),
    (17, 0x1002, "4966-496F 4C64 4C66 4C67-4C6F"), (18, 0x1002, "514D-516D 5833-5838 7834"),
    (19, 0x1002, "5960-5964 5940-5942 5D44 5C41 5C43 5C61-5C63"), (20, 0x1002, "4150-4152"),
    (21, 0x1002, "4E44-4E45 4E64-4E65 4E50"), (22, 0x1002, "4148 4168 4E48-4E49 4E4A-4E4B 4E68-4E6B"),
    (23, 0x1002, "5B60 5B70 5B64 5B74"), (24, 0x1002, "3E50 3E70 3E54 3E74"),
    (25, 0x1002, "4A48-4A4E 4A68-4A6E 5548-5554 5568"), (26, 0x8086, "7800"), (27, 0x8086, "7120-712A"),
    (28, 0x8086, "1132"), (29, 0x8086, "2562"), (30, 0x8086, "2582 2782 2592 2792"),
    (31, 0x8086, "2772 2776 27A2 27A6 2972-2973"), (32, 0x8086, "29A2-29A3 2A02-2A03 2992-2993"),
    (33, 0x102B, "1000-1001"), (34, 0x102B, "0520-0521"), (35, 0x102B, "0525"), (36, 0x102B, "1525"),
    (37, 0x102B, "1527 2527"), (38, 0x12D2, "0018-0019"), (39, 0x10DE, "0020"),
    (40, 0x10DE, "0028-002D 00A0 002E-002F"), (41, 0x10DE, "0100-010F"),
    (42, 0x10DE, "0110-011F 0150-015F 0170-0173"), (45, 0x10DE, "0174-017C"), (42, 0x10DE, "0180-018F"),
    (43, 0x10DE, "0200-020F"), (44, 0x10DE, "0250-025F 0280-028F"), (46, 0x10DE, "0300-030F 0310-031F"),
    (47, 0x10DE, "0321-0324"), (46, 0x10DE, "0330-0338 0341-0343"), (48, 0x10DE, "031A-031B 0324-032C"),
    (49, 0x10DE, "014F 0221 00F3 0161-0162 0167 0164"), (50, 0x10DE, "00F1-00F2 0140-0148"),
    (51, 0x10DE, "0040-004E 00F0 00F9 00C0-00C1 00C2 00C8 00C9"), (52, 0x10DE, "0091-0092 0099"),
    (53, 0x5333, "8A20-8A21"), (54, 0x5333, "8A22-8A23 8C10-8C12"), (55, 0x5333, "9102"), (56, 0x1039, "6300"),
]

def ranges(text):
    for part in text.split():
        lo, _, hi = part.partition("-")
        yield int(lo, 16), int(hi or lo, 16)

VALUES = "13:1,0 14:1,0 15:1,0 16:1,1 17:1,1 19:1,1 20:1,1 21:1,1 22:1,1 23:1,1 24:1,1 25:2,2 26:0,0 27:0,0 " \
         "28:0,0 29:0,0 30:1,1 31:1,1 32:1,1 38:0,0 39:0,0 40:0,0 41:0,0 42:0,0 43:1,1 44:1,1 45:0,1 46:1,1 " \
         "47:0,1 48:0,1 49:1,1 50:2,2 51:2,2 52:2,2"

# vendor index, family, OS, from, below, flags; "-" is any.
RULES = """
3 8 - - - 0x8000
3 9 - - - 0x8000
6 38 - - - 0x20
6 - - - 6.0.0.0 0x4000
6 - - 4.13.1.1240 4.13.1.1241 0x100
6 - - 5.13.1.1240 5.13.1.1241 0x100
6 - - - 6.13.10.4072 0x800000
6 41 - - - 0x200000
6 42 - - - 0x200000
6 43 - - - 0x200000
6 43 - - - 0x400
6 41 - - - 0x1
6 42 - - - 0x1
6 43 - - - 0x1
6 44 - - - 0x1
6 - - - - 0x1000000
3 13 - - - 0x10
3 14 - - - 0x10
3 15 - - - 0x10
6 46 - 4.14.10.5664 4.14.10.5673 0x8
6 46 - 6.14.10.5664 6.14.10.5673 0x8
6 47 - 4.14.10.5664 4.14.10.5673 0x8
6 47 - 6.14.10.5664 6.14.10.5673 0x8
6 48 - 4.14.10.5664 4.14.10.5673 0x8
6 48 - 6.14.10.5664 6.14.10.5673 0x8
4 - - - - 0x80
6 - 2 - - 0x2
6 - 3 - - 0x2
3 13 - 4.14.10.6094 4.14.10.6497 0x40
3 13 - 6.14.10.6094 6.14.10.6497 0x40
3 10 - 4.14.10.6094 4.14.10.6497 0x40
3 10 - 6.14.10.6094 6.14.10.6497 0x40
4 27 - - - 0x1000
6 39 - - - 0x1000
6 40 - - - 0x1000
6 - - 4.14.10.5664 4.14.10.5673 0x200
6 - - 6.14.10.5664 6.14.10.5673 0x200
3 16 - - - 0x20000
3 17 - - - 0x20000
3 18 - - - 0x20000
3 19 - - - 0x20000
4 30 - - - 0x4000040
4 31 - - - 0x4000040
4 32 - - - 0x4000040
4 26 - - - 0x8000000
4 27 - - - 0x8000000
4 28 - - - 0x8000000
4 29 - - - 0x8000000
4 30 - - - 0x10000000
4 31 - - - 0x10000000
4 32 - - - 0x10000000
3 - 1 4.14.1.512 - 0x10800
3 - 2 4.14.1.512 - 0x10800
3 - 3 4.14.1.512 - 0x10800
- - 1 - - 0x10800
- - 2 - - 0x10800
- - 3 - - 0x10800
6 - 6 - - 0x2000
3 - - 4.14.10.0 4.14.10.9138 0x400000
3 - - 6.14.10.0 6.14.10.6476 0x400000
6 - - 4.14.10.0 4.14.10.6176 0x400000
6 - - 6.14.10.0 6.14.10.6177 0x400000
"""

def parse_rules():
    out = []
    for line in RULES.strip().splitlines():
        v, f, o, lo, hi, flags = line.split()
        out.append((0 if v == "-" else int(v), 0 if f == "-" else int(f), 0 if o == "-" else int(o),
                    0 if lo == "-" else ver(lo), ANY_END if hi == "-" else ver(hi), int(flags, 16)))
    assert len(out) == 62
    return out

RULE_LIST = parse_rules()

def lookup(hal, vendor, device, os, driver):
    if not hal:
        return 0, 0, (2, 2), None
    index, name = VENDORS.get(vendor, (0, None))
    family = 0
    for fam, fvendor, text in FAMILIES:
        if fvendor == vendor and any(lo <= device <= hi for lo, hi in ranges(text)):
            family = fam
            break
    flags = 0
    for rv, rf, ro, lo, hi, rflags in RULE_LIST:
        if rv in (0, index) and rf in (0, family) and ro in (0, os) and lo <= driver < hi:
            flags |= rflags
    flags |= 1
    values = (2, 2)
    for item in VALUES.split():
        fam, pair = item.split(":")
        if int(fam) == family:
            values = tuple(int(x) for x in pair.split(","))
    return flags, family, values, name

def cases():
    xp, typical = 5, ver("6.14.10.6000")
    for fam, vendor, text in FAMILIES:
        for lo, hi in ranges(text):
            for device in sorted({lo, hi}):
                yield True, vendor, device, xp, typical
    # Rule version bounds, one below and one above each end.
    for rv, rf, ro, lo, hi, _ in RULE_LIST:
        vendor = next((pci for pci, (i, _) in sorted(VENDORS.items()) if i == rv), 0x9999)
        device = 0xFFFF
        if rf:
            vendor, device = next((v, l) for f, v, t in FAMILIES if f == rf for l, _ in ranges(t))
        os = ro or xp
        for bound in (lo, hi):
            if bound in (0, ANY_END):
                continue
            for d in (bound - 1, bound, bound + 1):
                yield True, vendor, device, os, d
    # Every OS for a few vendors, and a device that is not a hardware one.
    for os in range(7):
        for vendor, device in ((0x10DE, 0x0324), (0x1002, 0x5144), (0x8086, 0x2582), (0x1234, 0x0001)):
            yield True, vendor, device, os, typical
    yield False, 0x10DE, 0x0324, xp, typical

def main():
    print("// Generated by gen_compat_vectors.py: {hardware, vendor, device, os, driver, flags, family, value 1,")
    print("// value 2, vendor name}.")
    for hal, vendor, device, os, driver in cases():
        flags, family, (a, b), name = lookup(hal, vendor, device, os, driver)
        text = 'L"%s"' % name if name else "nullptr"
        print("{%s, 0x%04X, 0x%04X, %d, 0x%016Xull, 0x%08X, %d, %d, %d, %s}," %
              ("true" if hal else "false", vendor, device, os, driver, flags, family, a, b, text))

main()
