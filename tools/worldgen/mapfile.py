"""Map files: chunk ids, map types, dependency lists, tagged fields and the
writers of whole files at each stage."""
import struct

from . import riff

RAW, STRIP, BLOAT = 0, 1, 2
DATA, DEPS = 0, 1

HEADER, EDITOR_OLD, TERRAIN, ZONES, PROPS, OBSOLETE1, WATER, MISSION, PATH, ENVIRONMENT, LOCATIONS, \
    OBSOLETE2, PARAMS, EDITOR, COLLISION, LIGHT, SHORE, SIGHT, SOUND, CUBEMAP, VISDATA, OCCLUDERS, \
    PATHENGINE = range(23)

KIND_NAMES = ['Header', 'Editor (old)', 'Terrain', 'Zones', 'Props', 'Obsolete (1)', 'Water', 'Mission', 'Path',
              'Environment', 'Locations', 'Obsolete (2)', 'Map Parameters', 'Editor', 'Collision', 'Light', 'Shore',
              'Sight', 'Sound', 'CubeMap', 'VisData', 'Occluders', 'PathEngine']
STAGE_NAMES = ['Raw', 'Stripped', 'Bloated']

CLIENT, EDIT, SERVER, EDIT_BLOATED = range(4)
CLIENT_LIST = [HEADER, PARAMS, PROPS, ZONES, COLLISION, CUBEMAP, TERRAIN, MISSION, WATER, PATH, ENVIRONMENT,
               LOCATIONS, LIGHT, SHORE, SIGHT, SOUND, VISDATA, OCCLUDERS, PATHENGINE]
EDIT_LIST = [HEADER, PARAMS, EDITOR_OLD, PROPS, ZONES, COLLISION, CUBEMAP, TERRAIN, MISSION, WATER, PATH,
             ENVIRONMENT, LOCATIONS, LIGHT, SHORE, SIGHT, SOUND, VISDATA, OCCLUDERS, PATHENGINE, EDITOR]
SERVER_LIST = [HEADER, PARAMS, PROPS, TERRAIN, MISSION, PATH, LOCATIONS, SIGHT, PATHENGINE]
MAP_TYPES = {CLIENT: (CLIENT_LIST, BLOAT, 3), EDIT: (EDIT_LIST, RAW, 1), SERVER: (SERVER_LIST, BLOAT, 1),
             EDIT_BLOATED: (EDIT_LIST, BLOAT, 1)}
CLIENT_RIFF_TYPE = 3

DEPS_SIGNATURE = 0x29939830
DEPS_SIGNATURE_OLD = 0x76981124


def chunk_id(kind, ctype, stage):
    return kind | ctype << 24 | stage << 28


def write_deps(names, signature=DEPS_SIGNATURE):
    out = bytearray(struct.pack('<IB', signature, 1))
    for name in names:
        out += name.encode('utf-16-le', 'surrogatepass') + b'\0\0'
    return bytes(out)


def field(stage, tag, payload):
    """One tagged field: a tag byte, and outside the stripped stage the
    payload's 32-bit length."""
    if stage == STRIP:
        return bytes([tag]) + payload
    return bytes([tag]) + struct.pack('<I', len(payload)) + payload


def write_map(stage, chunks, riff_type=CLIENT_RIFF_TYPE):
    """chunks: {kind: data bytes or (data bytes, [dependency names])}; written
    in the client's load order."""
    out = []
    order = CLIENT_LIST + [k for k in chunks if k not in CLIENT_LIST]
    for kind in order:
        if kind not in chunks:
            continue
        value = chunks[kind]
        data, deps = (value, None) if isinstance(value, (bytes, bytearray)) else value
        out.append((chunk_id(kind, DATA, stage), data))
        if deps is not None:
            out.append((chunk_id(kind, DEPS, stage), write_deps(deps)))
    return riff.write(riff_type, out)


def write_stripped(chunks):
    return write_map(STRIP, chunks)


def write_bloated(chunks):
    return write_map(BLOAT, chunks)


def write_raw(chunks):
    return write_map(RAW, chunks, riff_type=1)
