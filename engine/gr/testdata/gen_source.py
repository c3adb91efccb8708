"""Helpers of the generators that write C++ sources and test files into the
build tree: byte arrays as C initialisers, files replaced whole."""
import os


def c_bytes(data):
    """The bytes as rows of 16 hexadecimal initialisers."""
    rows = []
    for i in range(0, len(data), 16):
        rows.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    return "\n".join(rows)


def write(path, data, mode="w"):
    """Writes the file through a temporary one, so a reader never sees half."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", mode) as f:
        f.write(data)
    os.replace(path + ".tmp", path)
