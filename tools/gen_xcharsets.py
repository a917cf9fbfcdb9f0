#!/usr/bin/python3
"""Lists the X character sets (CHARSET_REGISTRY-CHARSET_ENCODING pairs) of
the fonts the Debian 12 xfonts packages install, as their font names give
them.

Sources (public, Debian 12 "bookworm"): the packages named in PACKAGES (every
xfonts-* package of the release), fetched with `apt-get download` and
unpacked with `dpkg-deb -x`. X clients know a font's set by its XLFD name
(the FONT property of a PCF file, the FONT line of a BDF file, the names a
fonts.dir or fonts.scale file lists): its last two fields. A font whose name
is not a well-formed XLFD name of fifteen fields has the set of its
CHARSET_REGISTRY and CHARSET_ENCODING properties. Where a font's properties
name another set than its XLFD name (or none), that pair is listed too, with
the XLFD pair it yields to.

Two steps:
  gen_xcharsets.py --fetch [DEBS]
                              downloads the packages into a scratch folder
                              (or takes their .deb files from the folder
                              DEBS) and writes
                              tests/data/formats/xcharsets/packages.txt:
                              one line per package and set, "package
                              registry encoding fonts file" (the font-name
                              pair, how many of the package's fonts have it,
                              and the first of them); for fonts whose
                              properties name another set, or none, two more
                              fields "property-registry property-encoding"
                              (empty for none); sorted; then the second step
  gen_xcharsets.py [OUT]      reads packages.txt and writes (under OUT, the
                              repository root by default)
                              tests/data/formats/xcharsets/charsets.txt: one
                              line per font-name set, "registry encoding
                              fonts package file" (all fonts of the set, and
                              the first package and font that has it), and
                              tests/data/formats/xcharsets/yields.txt: one
                              line per properties' set and the font-name set
                              it yields to, "property-registry
                              property-encoding registry encoding fonts
                              package file"; both sorted by the sets without
                              regard to case, as X compares them; a set
                              spelled two ways is listed once, in the
                              spelling of its first package. Fields are
                              separated by tabs.

The second step needs nothing beyond the committed package list, so that a
test can run it again and compare.

Run with /usr/bin/python3 from the repository root.
"""
import gzip
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = os.path.join('tests', 'data', 'formats', 'xcharsets')
FONTS = os.path.join(FOLDER, 'packages.txt')
CHARSETS = os.path.join(FOLDER, 'charsets.txt')
YIELDS = os.path.join(FOLDER, 'yields.txt')

PACKAGES = """
xfonts-100dpi xfonts-100dpi-transcoded xfonts-75dpi xfonts-75dpi-transcoded
xfonts-a12k12 xfonts-ayu xfonts-baekmuk xfonts-base xfonts-biznet-100dpi
xfonts-biznet-75dpi xfonts-biznet-base xfonts-cronyx-100dpi xfonts-cronyx-75dpi
xfonts-cronyx-cp1251-100dpi xfonts-cronyx-cp1251-75dpi xfonts-cronyx-cp1251-misc
xfonts-cronyx-isocyr-100dpi xfonts-cronyx-isocyr-75dpi xfonts-cronyx-isocyr-misc
xfonts-cronyx-koi8r-100dpi xfonts-cronyx-koi8r-75dpi xfonts-cronyx-koi8r-misc
xfonts-cronyx-koi8u-100dpi xfonts-cronyx-koi8u-75dpi xfonts-cronyx-koi8u-misc
xfonts-cronyx-misc xfonts-efont-unicode xfonts-efont-unicode-ib xfonts-encodings
xfonts-intl-arabic xfonts-intl-asian xfonts-intl-chinese xfonts-intl-chinese-big
xfonts-intl-european xfonts-intl-japanese xfonts-intl-japanese-big
xfonts-intl-phonetic xfonts-jisx0213 xfonts-jmk xfonts-kaname xfonts-kapl
xfonts-kappa20 xfonts-libdockapp xfonts-marumoji xfonts-mona xfonts-mplus
xfonts-scalable xfonts-shinonome xfonts-terminus xfonts-terminus-dos
xfonts-terminus-oblique xfonts-thai xfonts-thai-etl xfonts-thai-manop
xfonts-thai-nectec xfonts-thai-poonlap xfonts-thai-vor xfonts-tipa
xfonts-traditional xfonts-unifont xfonts-utils xfonts-wqy xfonts-x3270-misc
""".split()


def pcf_properties(data):
    """The string properties of a PCF file."""
    out = {}
    if len(data) < 8 or data[:4] != b'\x01fcp':
        return out
    count = struct.unpack_from('<I', data, 4)[0]
    for i in range(min(count, 64)):
        kind, fmt, size, offset = struct.unpack_from('<IIII', data, 8 + 16 * i)
        if kind != 1:
            continue
        fmt = struct.unpack_from('<I', data, offset)[0]
        order = '>' if fmt & 4 else '<'
        n = struct.unpack_from(order + 'I', data, offset + 4)[0]
        records = offset + 8
        pool_at = records + 9 * n + ((4 - (n & 3)) if n & 3 else 0) + 4
        pool = data[pool_at:]

        def text(at):
            return pool[at:pool.index(b'\0', at)].decode('latin-1')

        for k in range(n):
            name_at, is_string, value = struct.unpack_from(order + 'IBI', data, records + 9 * k)
            if is_string:
                out[text(name_at)] = text(value)
    return out


def bdf_properties(data):
    """The FONT line and the string properties of a BDF file."""
    out = {}
    for line in data.split(b'\n'):
        line = line.rstrip(b'\r').decode('latin-1')
        if line.startswith('CHARS'):
            break
        key, _, value = line.partition(' ')
        value = value.strip()
        if key == 'FONT':
            out[key] = value
        elif len(value) >= 2 and value[0] == '"' and value[-1] == '"':
            out[key] = value[1:-1].replace('""', '"')
    return out


def xlfd_pair(name):
    """The last two of the fifteen fields of a well-formed XLFD name; None
    when the name is not one or leaves them empty or wild."""
    fields = name.split('-')
    if len(fields) != 15 or not fields[13] or not fields[14] or '*' in fields[13:]:
        return None
    return fields[13], fields[14]


def pairs_of(properties):
    """(the font-name pair, the properties' pair when it differs) of a font:
    the set of its XLFD name, else the one of its properties; None for a
    font that names none."""
    declared = (properties.get('CHARSET_REGISTRY', ''), properties.get('CHARSET_ENCODING', ''))
    named = xlfd_pair(properties.get('FONT', ''))
    if not named:
        return (declared, None) if declared != ('', '') else None
    if (declared[0].upper(), declared[1].upper()) == (named[0].upper(), named[1].upper()):
        return named, None
    return named, declared


def fonts_of(package, root):
    """(file, font-name pair, properties' pair or None) of each font a
    package unpacked at root installs."""
    out = []
    for folder, _, files in os.walk(root):
        for f in sorted(files):
            path = os.path.join(folder, f)
            rel = '/' + os.path.relpath(path, root)
            if rel.startswith('/usr/share/doc/'):
                continue
            base = f[:-3] if f.endswith('.gz') else f
            if base.endswith('.pcf') or base.endswith('.bdf'):
                opener = gzip.open if f.endswith('.gz') else open
                with opener(path, 'rb') as h:
                    data = h.read()
                pairs = pairs_of(pcf_properties(data) if base.endswith('.pcf') else bdf_properties(data))
                if pairs:
                    out.append((rel,) + pairs)
            elif f in ('fonts.scale', 'fonts.dir') or f.endswith('.scale'):
                with open(path, encoding='latin-1') as h:
                    lines = h.read().splitlines()[1:]
                for line in lines:
                    parts = line.split(None, 1)
                    pair = xlfd_pair(parts[1].strip()) if len(parts) == 2 else None
                    if pair:
                        out.append((rel + ':' + parts[0], pair, None))
    return out


def fetch(debs=None):
    lines = []
    with tempfile.TemporaryDirectory() as scratch:
        if debs:
            folder = debs
        else:
            folder = scratch
            subprocess.run(['apt-get', 'download'] + PACKAGES, cwd=scratch, check=True,
                           stdout=subprocess.DEVNULL)
        for deb in sorted(os.listdir(folder)):
            package = deb.split('_')[0]
            if not deb.endswith('.deb') or package not in PACKAGES:
                continue
            root = os.path.join(scratch, package)
            subprocess.run(['dpkg-deb', '-x', os.path.join(folder, deb), root], check=True)
            found = {}
            for rel, pair, declared in sorted(fonts_of(package, root), key=lambda f: f[0]):
                found.setdefault((pair, declared), []).append(rel)
            for (pair, declared), files in found.items():
                line = '%s\t%s\t%s\t%d\t%s' % (package, pair[0], pair[1], len(files), files[0])
                if declared:
                    line += '\t%s\t%s' % declared
                lines.append(line)
    write(os.path.join(ROOT, FONTS), ''.join(l + '\n' for l in sorted(lines)))


def generate(out_root):
    pairs = {}
    yields = {}
    with open(os.path.join(ROOT, FONTS), encoding='latin-1') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            package, registry, encoding, count, rel = fields[:5]
            key = (registry.upper(), encoding.upper())
            if key not in pairs:
                pairs[key] = [registry, encoding, 0, package, rel]
            pairs[key][2] += int(count)
            if len(fields) == 7:
                declared = fields[5:]
                ykey = (declared[0].upper(), declared[1].upper()) + key
                if ykey not in yields:
                    yields[ykey] = declared + [registry, encoding, 0, package, rel]
                yields[ykey][4] += int(count)
    write(os.path.join(out_root, CHARSETS), ''.join('%s\t%s\t%d\t%s\t%s\n' % tuple(v)
                                                    for _, v in sorted(pairs.items())))
    write(os.path.join(out_root, YIELDS), ''.join('%s\t%s\t%s\t%s\t%d\t%s\t%s\n' % tuple(v)
                                                  for _, v in sorted(yields.items())))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='latin-1', newline='\n') as f:
        f.write(text)


def main():
    args = sys.argv[1:]
    if args[:1] == ['--fetch']:
        fetch(args[1] if len(args) > 1 else None)
        generate(ROOT)
    else:
        generate(args[0] if args else ROOT)


if __name__ == '__main__':
    main()
