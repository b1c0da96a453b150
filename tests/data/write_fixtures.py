#!/usr/bin/env python3
"""Writes the stored-format fixtures of the tests, byte by byte, from the
format as docs/formats.md describes it: a language file, an install script
and an undo log. It shares nothing with the program's own writer, so a
wrong offset or a misspelled property in either shows up as a difference.

Run by hand from this folder after a deliberate format change, and commit
what it writes:

    python3 write_fixtures.py

Standard library only. The same objects are built in C++ by the tests that
load these files (tests/lang/fixture_test.cpp, tests/install/fixture_test.cpp);
keep both sides in step.
"""

import binascii
import struct
import zlib
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent

# --- the container -----------------------------------------------------------

SIG_FILE, SIG_LINK, SIG_GROUP, SIG_HEADER, SIG_END = b"XXFQ", b"XXNQ", b"XXGQ", b"XXHQ", b"XXEQ"
FIRST_LINK = 107


def crc(data):
    return binascii.crc32(data) & 0xFFFFFFFF


def name_area(text, size):
    raw = text.encode("utf-8")[:50]
    return (bytes([len(raw)]) + raw).ljust(size, b"\0")


class Container:
    """Records appended behind a file header; every record is preceded by a
    link to where the next link (or the end record) goes."""

    def __init__(self, kind=0, app_id=0, app_ver=0, name=""):
        body = struct.pack("<6I", 1, kind, app_id, app_ver, 0, 0) + name_area(name, 51)
        assert len(body) == 75
        self.out = bytearray(SIG_FILE + struct.pack("<I", crc(body)) + body + bytes(24))
        assert len(self.out) == FIRST_LINK

    def _linked(self, record):
        link_at = len(self.out)
        next_at = link_at + 16 + len(record)
        target = struct.pack("<q", next_at)
        self.out += SIG_LINK + struct.pack("<I", crc(target)) + target + record

    def group(self, group_id, name):
        # No group data: DataCRC 0, DataSize 0, no zlib stream.
        body = struct.pack("<II", 0, group_id) + name_area(name, 69) + struct.pack("<q", 0)
        assert len(body) == 85
        self._linked(SIG_GROUP + struct.pack("<I", crc(body)) + body)

    def header(self, group_id, kind, resources):
        """resources: (ID, uncompressed bytes) in table order; a negative ID
        is stored as a zlib stream (default level), an empty resource as
        nothing at all."""
        table, data = b"", b""
        for res_id, raw in resources:
            stored = zlib.compress(raw, 6) if res_id < 0 and raw else raw
            table += struct.pack("<Iiq", crc(raw) if raw else 0, res_id, len(stored))
            data += stored
        body = struct.pack("<IIIIHHq", crc(table), group_id, kind, 0, 0, len(resources), 0)
        assert len(body) == 28
        self._linked(SIG_HEADER + struct.pack("<I", crc(body)) + body + table + data)

    def bytes(self):
        return bytes(self.out) + SIG_END + bytes(12)


# --- the XML object document --------------------------------------------------

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\r\n'


def element(tag, attribute, value, children):
    head = f'<{tag} {attribute}="{escape(value, {chr(34): "&quot;"})}"'
    return head + "/>" if not children else head + ">" + "".join(children) + f"</{tag}>"


def p(name, text):
    """A property; empty text is an empty element (the writer leaves such
    properties out anyway, as they equal their default)."""
    return element("p", "name", name, [escape(text)] if text else [])


def o(name, *children):
    return element("o", "name", name, [c for c in children if c])


def i(name, *children):
    return element("i", "name", name, [c for c in children if c])


def document(class_name, *properties):
    """The wrapper: ObjClassName, then the object as `Obj`."""
    wrapper = o("", p("ObjClassName", class_name), o("Obj", *properties))
    return (DECLARATION + "<objects>" + wrapper + "</objects>\r\n").encode("utf-8")


def text(name, value):
    """A string property: written only when not empty."""
    return p(name, value) if value else ""


def number(name, value, default=None):
    """An ordinal property: written unless it equals its declared default."""
    return "" if value == default else p(name, str(value))


def boolean(name, value):
    return p(name, "True" if value else "False")


def data_index(entries, lg_id=0):
    """entries: (Name, LgID, Idx)."""
    items = [i(n, p("Name", n), number("LgID", lg, 0), p("Idx", str(idx))) for n, lg, idx in entries]
    return document("TXDataIndex", number("LgID", lg_id, 0), o("DataIndex", *items))


def stream_object(name, data_class="", size=0, extra=()):
    """A stream object's properties; its bytes never travel in the XML here."""
    return o(name, boolean("Compressed", False), text("DataClass", data_class),
             number("Size", size, 0), *extra)


# --- the language file ---------------------------------------------------------

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def encode_word(value):
    return "".join(DIGITS[b // 36] + DIGITS[b % 36] for b in value.encode("utf-8"))


def language_file():
    words = [(0x00000001, "9"), (0x81004792, "OK"), (0x00000010, "Zwei#13#10Zeilen & €")]
    table = "".join(f"{key:08X}={encode_word(value)}\r\n" for key, value in words).encode("ascii")
    project = document("TXLgProject", p("Name", "English"), p("LgID", "9"), p("AppID", "111"),
                       p("AppVer", "510"), p("Author", "Velmora <lang> team"))
    logo = b"\x89PNG\r\n\x1a\n fixture"
    item = document("TXBI", p("Name", "logo"), stream_object("Data", ".png", len(logo)))
    c = Container(kind=100, app_id=111, app_ver=510, name="Language")
    c.group(1, "Language")
    c.header(1, 3, [(-3, project), (-6, data_index([("Words", 0, 2)])), (-2, table)])
    c.header(1, 4, [(-1, b""), (-4, item), (-6, data_index([("Data", 0, 3)])), (-2, logo)])
    return c.bytes()


# --- install scripts and undo logs ------------------------------------------------

def item_base(lg_id=0, section="isNone", is_undo=False, condition="[cdAlways]"):
    return [number("LgID", lg_id, 0), p("LogIdx", "0"), p("ErrorOptions", "eoIgnore"),
            p("Section", section), p("Component", "0"), boolean("IsUndo", is_undo),
            boolean("SaveUndo", False), p("Condition", condition)]


def design(top_image_size):
    return o("Design", p("TopColor1", "16711680"), p("TopColor2", "0"), p("FontColor", "16777215"),
             p("ShadowColor", "0"),
             stream_object("TopImage", ".png", top_image_size, [p("Width", "48"), p("Height", "16")]))


def app_items():
    ui_info = o("UIInfo", p("LgID", "9"),
                i("Publisher", p("Name", "Publisher"), p("Value", "Corvessa Ltd")),
                i("Publisher", p("LgID", "26"), p("Name", "Publisher"), p("Value", "Corvessa d.o.o.")))
    app = i("", boolean("optSaveLog", True), boolean("optCleanFolders", False),
            boolean("optRequired", True), boolean("optShowComponentsTitle", False),
            p("AppIdx", "0"), p("LogIdx", "0"), p("Title", "Corvessa"), p("Version", "5.1.0.7"),
            p("Folder", "<install>"), p("LaunchOperation", "open"),
            p("Launch", "<install>corvessa"), p("UILog", "<ui>corvessa.dat"), ui_info,
            o("TitleExtension"))
    return o("AppItems", app)


def custom_ui(top_image_size):
    return [design(top_image_size), app_items(), boolean("optAdminRequired", False),
            boolean("optSilent", False), boolean("optRestart", True)]


def script_root_header(c, root, lg_id, top_image):
    c.header(1, 3, [(-3, root), (-6, data_index([("TopImage", lg_id, 2)])), (-1001, top_image)])


def item_header(c, xml, content=None):
    if content is None:
        c.header(1, 4, [(-1, b""), (-3, xml), (-6, data_index([]))])
    else:
        c.header(1, 4, [(-1, b""), (-3, xml), (-6, data_index([("Data", 0, 3)])), (-2, content)])


TOP_IMAGE = b"\x89PNG top image of the fixture"
FILE_CONTENT = bytes(range(256)) * 40 + b"end of the installed file"


def install_script():
    root = document("TXInstall", *custom_ui(len(TOP_IMAGE)), p("LgIDs", "9\r\n26\r\n"),
                    p("Title", 'Corvessa "5" & more'), p("DefaultFolderName", "<pf>Corvessa"),
                    p("DefaultGroupName", "Corvessa"), p("UIExt", "Corvessa"),
                    boolean("optShowApps", False), boolean("optAppDemo", False),
                    boolean("optAppUpdate", False), boolean("optAppAddOn", False),
                    boolean("optShowCreateDesktopShortcut", True))
    folder = document("TXUIFolderItem", *item_base(section="isFolder"),
                      p("FolderName", "<install>data"))
    file_item = document("TXUIFileItem", *item_base(lg_id=9, section="isFile",
                                                    condition="[cdAlways,cdNotReinstall]"),
                         p("FileName", "<install>corvessa.bin"), p("Options", "optfIfNewer"),
                         stream_object("Data", ".bin", len(FILE_CONTENT)))
    reg = document("TXUIRegValItem", *item_base(section="isReg"), p("RootID", "2147483649"),
                   p("Options", "optrNone"), p("KeyName", "Software\\Maker\\Corvessa"),
                   p("ValueName", "Version"), p("Value", "5.1"), p("ValueType", "optrString"))
    c = Container()
    c.group(1, "Data")
    script_root_header(c, root, 0, TOP_IMAGE)
    item_header(c, folder)
    item_header(c, file_item, FILE_CONTENT)
    item_header(c, reg)
    return c.bytes()


def undo_log():
    root = document("TXUndo", *custom_ui(0), p("LgID", "9"))
    del_file = document("TXUIDelFileItem", *item_base(section="isFile", is_undo=True),
                        p("FileName", "/opt/corvessa/corvessa.bin"))
    del_value = document("TXUIDelRegValItem", *item_base(section="isReg", is_undo=True),
                         p("RootID", "2147483649"), p("Options", "optrNone"),
                         p("KeyName", "Software\\Maker\\Corvessa"), p("ValueName", "Version"))
    c = Container()
    c.group(1, "Data")
    script_root_header(c, root, 9, b"")
    item_header(c, del_file)
    item_header(c, del_value)
    return c.bytes()


def main():
    for name, data in [("english.xlg", language_file()), ("setup.dat", install_script()),
                       ("undo.dat", undo_log())]:
        (HERE / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
