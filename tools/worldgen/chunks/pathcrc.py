"""The path chunks' stored checksums of the named worlds, as the host
converter built their path maps and obstacle grids (written by
tools/worldgen/record_path_crc.py; run it again when a world's terrain,
collision shapes, props, ground cover or start points change)."""
RECORDED = {
    'outpost': 0x453e3874,
    'outpost_dest': 0x64200a64,
    'coast': 0xd1d6e25f,
    'zones': 0x17cf8ef7,
}
