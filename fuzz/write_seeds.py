#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets that start from text or from
real files of the repository (the others' seeds were merged from runs).
Run from anywhere after a format change, and commit what it writes:

    python3 fuzz/write_seeds.py

Standard library only. A seed is a small valid input: the fuzzer learns the
format from it and mutates from there.
"""

import shutil
import struct
import zlib
from pathlib import Path

FUZZ = Path(__file__).resolve().parent
ROOT = FUZZ.parent
ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def corpus(folder, target):
    path = FUZZ / folder / "corpus" / target
    path.mkdir(parents=True, exist_ok=True)
    return path


def write(folder, target, seeds):
    out = corpus(folder, target)
    for name, data in seeds.items():
        (out / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def copy(folder, target, files):
    out = corpus(folder, target)
    for name, source in files.items():
        shutil.copyfile(source, out / name)


def xml_documents(container):
    """The XML document (resource -3) of every header of a container, in
    file order, read from the records as docs/formats.md lays them out."""
    data = container.read_bytes()
    documents = []
    at = data.find(b"XXHQ")
    while at >= 0:
        count = struct.unpack_from("<H", data, at + 8 + 18)[0]
        table, stored = at + 36, at + 36 + 16 * count
        for i in range(count):
            _, res_id, size = struct.unpack_from("<Iiq", data, table + 16 * i)
            if res_id == -3:
                documents.append(zlib.decompress(data[stored:stored + size]))
            stored += size
        at = data.find(b"XXHQ", stored)
    return documents


def digit_text(text, radix):
    """Every UTF-16 code unit of the text as one group of digits."""
    width = 2 if radix >= 16 else -(-32 // radix)
    raw = text.encode("utf-16-le")
    groups = []
    for i in range(0, len(raw), 2):
        value = raw[i] | raw[i + 1] << 8
        group = ""
        for _ in range(width):
            group = ALPHABET[value % radix] + group
            value //= radix
        groups.append(group)
    return "".join(groups)


PAYLOAD = (
    "<title><en>Corvessa</en><hr>Corvessa</hr></title>"
    "<msg>Welcome#13#10to the setup</msg><link>https://corvessa.example/</link>"
    "<version>5.3</version><base_search>http://h/search.dat</base_search>"
    "<base_files>http://h/base.dat;http://h/lang.dat</base_files><files>http://h/extra.dat</files>"
)


def main():
    versions = FUZZ / "host" / "corpus" / "file_version_fuzzer"
    copy("host", "fuzz_pe_version", {n: versions / n for n in ("pe32", "pe64", "pe_noversion")})
    copy("host", "fuzz_elf_version", {n: versions / n for n in ("elf0", "elf1", "elf2", "elf3")})
    write("host", "fuzz_params", {
        "restart": 'setup -mode:t -lg:9 -d:"/home/user/My Programs/App"',
        "mixed": 'setup.exe /LG=26 "-d:C:\\Program Files\\App" bare -x:"a""b" --flag\t-Z',
        "pieces": "setup\0-mode:t\0-lg=9\0/d:\"/opt/app\"\0",
    })
    copy("host", "fuzz_reg_import", {"maker-utf16.reg": ROOT / "tests" / "tools" / "data" / "maker-utf16.reg"})
    write("host", "fuzz_reg_import", {
        "types-utf8.reg": "\ufeffWindows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Maker\\App]\r\n@=\"default\"\r\n\"Path\"=\"C:\\\\App\"\r\n"
        "\"Runs\"=dword:0000002a\r\n\"Bytes\"=hex:01,02,ff\r\n\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n\"Gone\"=-\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n",
    })
    write("host", "fuzz_ini", {
        "plain": "Options\nLanguage\n 26 \n; settings\n[Options]\nLanguage=9\nFolder = /opt/app \n\n[Other]\nx=1\n",
        "crlf-bom": "other\nKEY\nvalue\n\ufeff[OTHER]\r\nkey=value\r\n[Options]\r\n",
        "empty": "New\nkey\nv\n",
    })
    write("net", "fuzz_envelope", {
        "text": f"<cgi_status><code>1</code><format>0</format></cgi_status>\n<cgi_data>{PAYLOAD}</cgi_data>\n",
        "digits": "<cgi_status><code>1</code><format>1</format></cgi_status>\n"
        f"<cgi_data>{digit_text(PAYLOAD, 25)}</cgi_data>\n",
        "nodata": "<cgi_status><code>2</code></cgi_status>\n",
        "refused": "<cgi_status><code>3</code></cgi_status>\n",
    })
    write("net", "fuzz_digits", {
        "radix25": chr(23) + digit_text("setup.example.com\r\nČ", 25),
        "radix8": chr(6) + digit_text("servers.example", 8),
        "radix2": chr(0) + digit_text("ab", 2) + " \r\n",
    })
    data = ROOT / "tests" / "data"
    copy("install", "fuzz_script", {"setup.dat": data / "setup.dat", "undo.dat": data / "undo.dat"})
    root, *items = xml_documents(data / "setup.dat")
    write("install", "fuzz_script", {"root.xml": root, **{f"item{n}.xml": x for n, x in enumerate(items, 1)}})
    write("app", "fuzz_setup_options", {
        "headless": "--headless\0--yes\0--mode\0advanced\0--folder\0/tmp/app\0--components\0a, 2\0",
        "restart": "-mode:t\0-lg:9\0-d:\"/opt/app\"\0--headless\0--lang\x0026\0--server\0https://h/s",
        "bad": "--mode\0sideways\0",
    })
    copy("tools", "fuzz_serve_answer", {"demo": ROOT / "app" / "demo" / "answer"})
    write("tools", "fuzz_serve_answer", {
        "digits": "path = /setup\nstatus = 1\nformat = 1\ntitle = App\ntitle.hr = Aplikacija\n"
        "files = {base}/{app}-{ver}.dat\n",
        "refused": "# no\nstatus = 3\n",
    })
    write("tools", "fuzz_pack_manifest", {
        "script": '[script]\nTitle = "App"\nLgIDs = [9, 26]\nDefaultFolderName = \'<pf>App\\\'\n'
        "[script.Design]\nTopColor1 = 0x00663311\n[[script.AppItems]]\nTitle = \"App\"\n"
        "Version = \"1.2.3.4\"\noptSaveLog = true\n",
        "items": '[[items]]\nclass = "TXUIFileItem"\nFileName = \'<install>data.bin\'\nData = "data.bin"\n'
        '[[items]]\ndir = "tree"\nOptions = "optfIfNewer"\n',
        "bad": '[[items]]\nclass = "TXNothing"\n',
    })


if __name__ == "__main__":
    main()
