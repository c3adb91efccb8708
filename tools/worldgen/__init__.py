"""World and model test data: map files, their chunks, an independent
expander and the packs the realm serves."""

import os


def write_file(path, data):
    """Writes a generated file whole or not at all (a build stopped half way
    leaves no short file behind)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + '.tmp', 'wb') as f:
        f.write(data.encode() if isinstance(data, str) else data)
    os.replace(path + '.tmp', path)
