#!/usr/bin/env python3
"""Checks a signed file with python3-cryptography as an independent oracle:
content, then an RSA PKCS#1 v1.5 signature over its SHA-256 (256 bytes,
big-endian) and the magic "OvSg", under the public half of the project's
signing key read from net/services/signkey.inc. Exit status 0 when it
verifies, 1 when not."""
import os
import re
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding, rsa

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def read_numbers(path):
    text = open(path).read()
    out = {}
    for name, body in re.findall(r"(\w+)\[\d+\] = \{([^}]*)\}", text):
        data = bytes(int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]{2})", body))
        out[name] = int.from_bytes(data, "little")
    return out


def main():
    numbers = read_numbers(os.path.join(ROOT, "net", "services", "signkey.inc"))
    key = rsa.RSAPublicNumbers(numbers["kSignKeyExponent"], numbers["kSignKeyModulus"]).public_key()
    data = open(sys.argv[1], "rb").read()
    if len(data) < 260 or data[-4:] != b"OvSg":
        return 1
    content, signature = data[:-260], data[-260:-4]
    try:
        key.verify(signature, content, padding.PKCS1v15(), hashes.SHA256())
    except Exception:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
