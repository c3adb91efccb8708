"""Records the named worlds' path checksums (chunks/pathcrc.py): writes the
world test data into a scratch folder, runs the host converter over its
maps (pathrecord of the host build: the client's conversion with the path
map builder) and writes the checksums it prints. The stripped path chunks
store them, so that the client's expansion of the world pack's maps is in
sync exactly when it builds the same path maps and obstacle grids.

Build the converter first: tools/build host pathrecord
Run: /usr/bin/python3 tools/worldgen/record_path_crc.py [HOST_BUILD_DIR] (Debian's Python with numpy)"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WORLDS = ['outpost', 'outpost_dest', 'coast', 'zones']


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'host')
    program = os.path.join(build, 'engine', 'map', 'pathrecord')
    if not os.access(program, os.X_OK):
        sys.exit('record_path_crc: no converter at %s (tools/build host pathrecord)' % program)
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, 'worldgen')
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')
        subprocess.run(['/usr/bin/python3', '-m', 'worldgen', data], cwd=os.path.join(ROOT, 'tools'), env=env,
                       check=True, stdout=subprocess.DEVNULL)
        out = subprocess.run([program, data] + WORLDS, cwd=scratch, check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    crcs = dict(re.findall(r'^(\w+) (0x[0-9a-f]{8})$', out, re.M))
    if sorted(crcs) != sorted(WORLDS):
        sys.exit('record_path_crc: the converter gave %r' % out)
    lines = ['"""The path chunks\' stored checksums of the named worlds, as the host',
             'converter built their path maps and obstacle grids (written by',
             'tools/worldgen/record_path_crc.py; run it again when a world\'s terrain,',
             'collision shapes, props, ground cover or start points change)."""',
             'RECORDED = {']
    lines += ["    '%s': %s," % (w, crcs[w]) for w in WORLDS]
    lines.append('}')
    with open(os.path.join(HERE, 'chunks', 'pathcrc.py'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print(out, end='')


if __name__ == '__main__':
    main()
