#!/usr/bin/python3
"""Lists the X character sets (CHARSET_REGISTRY-CHARSET_ENCODING pairs) that
the Debian 12 xfonts packages install.

Sources (public, Debian 12 "bookworm"): the packages named in PACKAGES (every
xfonts-* package of the release), fetched with `apt-get download` and
unpacked with `dpkg-deb -x`. Each font a package installs has the set that
the program's readers take: its CHARSET_REGISTRY and CHARSET_ENCODING
properties, else the last two fields of its XLFD name (the FONT property of
a PCF file, the FONT line of a BDF file, the names a fonts.scale file lists).

Two steps:
  gen_xcharsets.py --fetch    downloads the packages into a scratch folder and
                              writes tests/data/formats/xcharsets/packages.txt:
                              one line per package and set, "package
                              registry encoding fonts file" (how many of the
                              package's fonts have the set, and the first of
                              them), sorted; then the second step
  gen_xcharsets.py [OUT]      reads packages.txt and writes (under OUT, the
                              repository root by default)
                              tests/data/formats/xcharsets/charsets.txt: one
                              line per set, "registry encoding fonts package
                              file" (all fonts of the set, and the first
                              package and font that has it), sorted by the
                              set without regard to case, as X compares them;
                              a set spelled two ways is listed once, in the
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


def pair_of(properties):
    """The font's set: its CHARSET_REGISTRY and CHARSET_ENCODING properties,
    else the last two of the fifteen fields of its XLFD name (as the readers
    take it); None for none."""
    registry = properties.get('CHARSET_REGISTRY', '')
    encoding = properties.get('CHARSET_ENCODING', '')
    if registry or encoding:
        return registry, encoding
    fields = properties.get('FONT', '').split('-')
    if len(fields) != 15 or not fields[13] or not fields[14] or '*' in fields[13:]:
        return None
    return fields[13], fields[14]


def fonts_of(package, root):
    """(file, (registry, encoding)) of each font a package unpacked at root
    installs."""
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
                pair = pair_of(pcf_properties(data) if base.endswith('.pcf') else bdf_properties(data))
                if pair:
                    out.append((rel, pair))
            elif f == 'fonts.scale' or f.endswith('.scale'):
                with open(path, encoding='latin-1') as h:
                    lines = h.read().splitlines()[1:]
                for line in lines:
                    parts = line.split(None, 1)
                    pair = pair_of({'FONT': parts[1].strip()}) if len(parts) == 2 else None
                    if pair:
                        out.append((rel + ':' + parts[0], pair))
    return out


def fetch():
    lines = []
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(['apt-get', 'download'] + PACKAGES, cwd=scratch, check=True,
                       stdout=subprocess.DEVNULL)
        for deb in sorted(os.listdir(scratch)):
            if not deb.endswith('.deb'):
                continue
            package = deb.split('_')[0]
            root = os.path.join(scratch, package)
            subprocess.run(['dpkg-deb', '-x', os.path.join(scratch, deb), root], check=True)
            found = {}
            for rel, pair in sorted(fonts_of(package, root)):
                found.setdefault(pair, []).append(rel)
            for pair, files in found.items():
                lines.append('%s\t%s\t%s\t%d\t%s' % (package, pair[0], pair[1], len(files), files[0]))
    write(os.path.join(ROOT, FONTS), ''.join(l + '\n' for l in sorted(lines)))


def generate(out_root):
    pairs = {}
    with open(os.path.join(ROOT, FONTS), encoding='latin-1') as f:
        for line in f:
            package, registry, encoding, count, rel = line.rstrip('\n').split('\t')
            key = (registry.upper(), encoding.upper())
            if key not in pairs:
                pairs[key] = [registry, encoding, 0, package, rel]
            pairs[key][2] += int(count)
    text = ''.join('%s\t%s\t%d\t%s\t%s\n' % tuple(v) for _, v in sorted(pairs.items()))
    write(os.path.join(out_root, CHARSETS), text)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='latin-1', newline='\n') as f:
        f.write(text)


def main():
    args = sys.argv[1:]
    if args == ['--fetch']:
        fetch()
        generate(ROOT)
    else:
        generate(args[0] if args else ROOT)


if __name__ == '__main__':
    main()
