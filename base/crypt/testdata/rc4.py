"""A plain RC4, independent of the C++ code, for the generators of test
vectors (imported by scripts in other folders by path)."""


def keystream(key, n):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for _ in range(n):
        i = (i + 1) & 255
        j = (j + s[i]) & 255
        s[i], s[j] = s[j], s[i]
        out.append(s[(s[i] + s[j]) & 255])
    return bytes(out)


def rc4(key, data):
    return bytes(b ^ k for b, k in zip(data, keystream(key, len(data))))
