"""What the generators of a module's built-in materials share: the C++
tables of material images and shader programs the product links, and the
rows of the layers the tests expect the graphics layer to read from them.

The callers put engine/gr/testdata and engine/gr/dx9/shbin/testdata on the
import path."""
import gen_matfile as mf
from gen_shasm import assemble, tokens_bytes
from gen_source import c_bytes


def byte_array(name, data):
    """The lines of a static byte array named k<name>."""
    return ["static const uint8_t k%s[%d] = {" % (name, len(data)), c_bytes(data), "};"]


def images_table(struct, table, count, images):
    """The image arrays and the table of (size, bytes) over them, from
    (enum name, image bytes) pairs in table order."""
    out = []
    for name, data in images:
        out += byte_array(name, data)
    out += ["const %s %s[%s] = {" % (struct, table, count)]
    out += ["    {sizeof(k%s), k%s}," % (name, name) for name, _ in images]
    out += ["};", ""]
    return out


def programs_table(struct, table, count, programs):
    """The assembled programs, their constant names and the table of (kind,
    size, tokens, constant count, constant names), from (enum name, kind,
    source, constant names) in table order."""
    out = []
    for name, kind, source, consts in programs:
        out += byte_array(name, tokens_bytes(assemble(source)))
        if consts:
            out += ["static const char* const k%sNames[] = {%s};" % (name, ", ".join('"%s"' % c for c in consts))]
    out += ["const %s %s[%s] = {" % (struct, table, count)]
    for name, kind, source, consts in programs:
        names = "k%sNames" % name if consts else "nullptr"
        out += ["    {%d, sizeof(k%s), k%s, %d, %s}," % (kind, name, name, len(consts), names)]
    out += ["};", ""]
    return out


def padded(values, width, form=str):
    """The values padded with zeros to width, formed and joined."""
    return ", ".join(form(v) for v in list(values) + [0] * (width - len(values)))


def expect_row(width, name, ops, flags, arrays, tail):
    """A row of expected layers: the layer count, the layer operations and
    flags the graphics layer makes of the file's, each further per-layer
    array as it is (all padded to width), then the trailing fields."""
    fields = ["%d" % len(ops), "{%s}" % padded(ops, width, lambda o: str(mf.layer_op(o))),
              "{%s}" % padded(flags, width, lambda f: "0x%X" % mf.layer_flags(f))]
    fields += ["{%s}" % padded(a, width) for a in arrays]
    fields += ["%d" % t for t in tail]
    return "    {%s},  // %s" % (", ".join(fields), name)
