#!/usr/bin/python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/.

The seeds are the tests' own fixtures (the files, frames and texts the unit tests use), laid out
the way each target reads its input. Targets that split their input with libFuzzer's
FuzzedDataProvider take whole numbers from the end of the input and byte runs from the front;
Provider below builds inputs in that layout. Needs protoc and openssl (both in
scripts/install-deps.sh). Run it again after changing a target's input layout.
"""

import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")
HEADER = b"<!--servercfg-->"
SCRIPT_KEY = b"ov5cr1pt"


class Provider:
    """Builds an input for FuzzedDataProvider: front runs are read from the start, numbers from
    the end (the last number added is the first read from the end, so they are stored reversed)."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()

    def bytes(self, data):
        self.front += data
        return self

    def byte(self, value):  # ConsumeIntegral<uint8_t>, ConsumeBool, ranges up to 256 values
        self.back.insert(0, value & 0xFF)
        return self

    def int32(self, value):  # ConsumeIntegral<int>: most significant byte read first
        for b in struct.pack(">i", value):
            self.byte(b)
        return self

    def string(self, text):  # ConsumeRandomLengthString: a backslash doubles, "\\" + other ends it
        self.front += text.replace(b"\\", b"\\\\") + b"\\x"
        return self

    def data(self):
        return bytes(self.front + self.back)


def entry(name, compress=zipfile.ZIP_DEFLATED):
    """A zip entry with a fixed time, so that the seeds come out the same on every run."""
    info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
    info.compress_type = compress
    return info


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def frames(*parts):
    out = b""
    for kind, payload in parts:
        out += struct.pack(">HH", len(payload) + 4, kind) + payload
    return out


def frame_cutter():
    # One delivery of two frames and the start of a third; a byte-by-byte delivery; a bad length;
    # a frame repeated until the buffer must compact.
    stream = frames((1136, b""), (7, b"hello")) + b"\x00"
    p = Provider().bytes(stream).byte(1).byte(len(stream))
    write("frame_cutter", "two-and-a-part", p.data())
    p = Provider()
    for b in frames((3, b"abc")):
        p.bytes(bytes([b])).byte(1).byte(1)
    write("frame_cutter", "byte-by-byte", p.data())
    bad = frames((9, b"x")) + b"\x00\x02\x00\x01"
    write("frame_cutter", "bad-length", Provider().bytes(bad).byte(1).byte(len(bad)).data())
    big = frames((2, b"y" * 251))
    write("frame_cutter", "repeated", Provider().bytes(big).byte(1).byte(len(big)).byte(0).byte(255).byte(0).byte(255).byte(0).byte(255).data())


def binary_formatter():
    def seed(name, big, ops, stream):
        program = Provider()
        for op, count in ops:
            program.byte(op).byte(1).byte(count + 1)  # op, "small count", count in [-1, 40]
        prog = program.data()
        write("binary_formatter", name, Provider().bytes(prog + stream).byte(int(big)).byte(len(prog)).data())

    # The numbers of the byte-order test, a string, characters, lists and dictionaries.
    seed("numbers-big", True, [(6, 0), (14, 0), (4, 0), (11, 0)],
         b"\x00\x00\x01\x02" + b"\x00\x03abc" + b"\xff\xfe" + struct.pack(">d", 2.5))
    seed("numbers-little", False, [(6, 0), (14, 0), (9, 0), (10, 0)],
         b"\x02\x01\x00\x00" + b"\x03\x00abc" + struct.pack("<Qf", 2**63, -1.5))
    seed("chars", True, [(12, 0), (13, 2), (3, 0)], b"\x00\x02a\xc3\xa9" + "中x".encode() + b"\xe2\x82\xac")
    seed("lists", False, [(16, 0), (22, 0), (27, 0), (26, 0)],
         b"\x02\x00\x01\x02" + b"\x01\x00\x07\x00\x00\x00" + b"\x02\x00\x01\x00a\x00\x00"
         + b"\x01\x00" + struct.pack("<f", 0.5))
    seed("dictionaries", True, [(28, 0), (29, 0), (15, 0)],
         b"\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02" + b"\x00\x01\x00\x01k\x00\x01v" + b"\x00\x04aGk=")
    seed("fixed-counts", False, [(17, 3), (21, 2), (31, 0), (0, 0)], b"abc\x01\x00\x02\x00z")


def bundle_reader():
    manifest = {
        "format": "ovbundle", "version": 1, "name": "ui/test.bundle",
        "objects": [
            {"type": "texture", "name": "skin", "width": 2, "height": 2, "pixels": "skin.raw"},
            {"type": "sprite", "name": "icon", "texture": "skin", "rect": [0, 0, 2, 2], "pivot": [0.5, 0.5]},
            {"type": "material", "name": "mat", "shader": "Custom/Diffuse", "floats": {"_Cutoff": 0.5},
             "colors": {"_Color": [1, 0, 0, 1]}, "textures": {"_MainTex": "skin"}},
            {"type": "shader", "name": "Custom/Diffuse"},
            {"type": "animation", "name": "run", "length": 1.5, "wrapMode": "Loop",
             "events": [{"time": 0.5, "function": "OnStep", "int": 2}]},
            {"type": "audio", "name": "hit", "length": 0.25, "channels": 1},
            {"type": "text", "name": "notes", "file": "notes.txt"},
            {"type": "font", "name": "main", "fontSize": 14, "fontNames": ["Arial"]},
            {"type": "prefab", "name": "hero", "root": {
                "name": "hero", "layer": 5, "position": [1, 2, 3], "rotation": [0, 0, 0, 1],
                "components": [{"type": "Marker", "fields": {"value": 7, "texture": {"$ref": "skin"}}}],
                "children": [{"name": "arm", "children": [{"name": "hand", "active": False}]}]}},
        ],
        "scenes": [{"name": "start", "roots": [{"name": "camera"}]}],
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry("manifest.json"), json.dumps(manifest, separators=(",", ":")))
        z.writestr(entry("skin.raw"), bytes(range(16)))
        z.writestr(entry("notes.txt"), "line one\nline two\n")
    write("bundle_reader", "every-kind", out.getvalue())
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        z.writestr(entry("manifest.json", zipfile.ZIP_STORED), '{"format":"ovbundle","version":1,"objects":[{"type":"prefab","name":"p",'
                   '"root":{"name":"p","children":[{"name":"c","layer":40}]}}]}')
    write("bundle_reader", "bad-layer", out.getvalue())


def update_configs():
    write("update_localinfo", "three-elements",
          b"<root>\n  <local><version>1</version></local>\n  <local16><version>16</version></local16>\n"
          b"  <local7><version>7</version></local7>\n</root>")
    write("update_localinfo", "addresses",
          b"\xef\xbb\xbf<root><local>\n<ServerlistURL>http://localhost:8080/cfg</ServerlistURL>\n"
          b"<AnnouncementURL>http://cdn.example/ann</AnnouncementURL>\n"
          b"<UpdateInfoURL1>http://localhost/upd</UpdateInfoURL1>\n<version>12</version>\n"
          b"<IsBigVersion>1</IsBigVersion>\n</local></root>")
    write("update_localinfo", "numbered",
          b"<root><local><version>3</version>"
          b"<UpdateInfoURL_1>http://localhost/a</UpdateInfoURL_1><ServerlistURL_1>http://a/s</ServerlistURL_1>"
          b"<AnnouncementURL_1>http://a/n</AnnouncementURL_1>"
          b"<UpdateInfoURL_2>http://b/u</UpdateInfoURL_2><ServerlistURL_2>http://b/s</ServerlistURL_2>"
          b"<AnnouncementURL_2>http://b/n</AnnouncementURL_2></local></root>")
    write("update_localinfo", "utf16", "<root><local><version>4</version></local></root>".encode("utf-16"))
    write("update_serverlist", "review-and-splash",
          HEADER + b'<table><splashskip androidwork="1" ioswork="0" winwork="1"/>\n'
          b'<iosreview value="1"/><androidreview value="0"/><other value="1"/></table>')
    write("update_serverlist", "upper-header", b"<!--SERVERCFG--><table/>")
    write("update_updateinfo", "package",
          HEADER + b"<update><version>5</version>\n<PatchName>plain.zip</PatchName>"
          b"<PatchURL>http://localhost/plain.zip</PatchURL><MD5>AAAA</MD5>\n"
          b"<PatchName_chs>chs.zip</PatchName_chs><PatchURL_chs>http://cdn/chs.zip</PatchURL_chs>"
          b"<MD5_chs>BBBB</MD5_chs>\n</update>")
    write("update_updateinfo", "climbing-name", HEADER + b"<update><PatchName>../x.zip</PatchName></update>")


def internal_config():
    write("internal_config", "every-element",
          b'\xef\xbb\xbf<?xml version="1.0" encoding="utf-8"?>\n<internal>\n'
          b'  <Preload><a name="ui/ui.bundle" loadtype="3"/></Preload>\n'
          b'  <Persistent><b name="effect/hit.prefab" count="4"/></Persistent>\n'
          b'  <Grass PushForce="1.5" BackFactor="0.25" TotalTime="2" RoleRadius="0.75" SpeedFactor="3">\n'
          b'    <GrassMove0 DistanceRate="0"/><GrassMove1 DistanceRate="0.5"/><GrassMove2 DistanceRate="1"/>\n'
          b'  </Grass>\n  <CameraNonlinear CallbackTime="0.3"/>\n  <FlySpeed Up="4" Down="6"/>\n'
          b'  <LongPressCD Time="0.8"/>\n  <Volume Player="80" Boss="100" Other="25"/>\n'
          b'  <PinScale Factor="0.02"/>\n  <ChooseRole SwipeFactor="0.05"/>\n'
          b'  <DropItem MinStayTime="1.5" StepLength="0.25" StepCount="5"/>\n'
          b'  <RimColor><RimColorParam0 Color="1" Power="2" Intensity="3" ShadowCoef="4"/></RimColor>\n'
          b'  <Joystick DragBaseRadius="120"/>\n  <Shadow Bias="0.1"/>\n  <HitFly StandUpTime="0.7"/>\n'
          b'  <SceneDark ChangeTime="1.25" AmbientColorR="0.1" AmbientColorG="0.2" AmbientColorB="0.3"/>\n'
          b'  <Dof MinStartParam="0.6"/>\n  <HurtShake CoolDown="0.4"/>\n'
          b'  <TestPlatform TestPlatformId="107"/>\n  <CameraLimit MaxPitch="60" MinPitch="-10"/>\n'
          b'  <WindowReleaseDefaultScreenResolution>\n'
          b'    <ScreenResolution1 Width="1280" Height="720" Priority="2" Name="HD"/>\n'
          b'    <ScreenResolution2 Width="1920" Height="1080" Priority="1" Name="Full HD"/>\n'
          b'  </WindowReleaseDefaultScreenResolution>\n  <Unknown Value="1"/><shadow Bias="9"/>\n</internal>\n')
    write("internal_config", "bad-numbers",
          b'<internal><LongPressCD/><DropItem MinStayTime="" StepCount="x"/><SceneDark ChangeTime="2"/>'
          b'<Grass PushForce="1e40"/></internal>')


def keycode_config():
    write("keycode_config", "bindings", b"97 98\r\n30 31\r\n32 33\r\n30 34\r\n+9 -10\r\n")
    write("keycode_config", "odd-lines",
          b"\r\n1 2 3\r\n4  5\r\na b\r\n6 x\r\n7 8\r\n2147483648 1\r\n2147483647 -2147483648\r\n20 21\n22 23\r24 25")


def language_config():
    languages = [("chs", "1"), ("en", "3"), ("fr", "2")]
    matches = [("chs", "zh-cn;zh"), ("en", "en;en-us"), ("fr", "fr;fr-fr")]
    x = ('<?xml version="1.0" encoding="utf-8"?>\n<language enable="1" enablemultiplanguage="1" '
         'majorlanguage="chs" enableLuaEncrypt="0">\n  <SysLanguage>\n')
    for name, priority in languages:
        x += f'    <LanguageName name="{name}" priority="{priority}"/>\n'
    x += "  </SysLanguage>\n  <LanguageMatch>\n"
    for name, codes in matches:
        x += f'    <Match name="{name}" matchstr="{codes}" titletext="title-{name}" confirmtext="ok-{name}"/>\n'
    x += "  </LanguageMatch>\n</language>\n"
    write("language_config", "three-languages", b"\x00" + x.encode())
    write("language_config", "single-language",
          b'\x00<language enable="1" enablemultiplanguage="0" majorlanguage="en"/>')
    write("language_config", "resources",
          b'\x01<language><MultipleLanguageResources><Bundle path="ui/a.bundle"/><Bundle path="ui/b.bundle"/>'
          b"</MultipleLanguageResources></language>")


def unzip():
    def archive(entries):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in entries:
                z.writestr(entry(name), data)
        return out.getvalue()

    write("unzip", "package", archive([("gameconfig/", b""), ("gameconfig/localinfo.xml", b"<root/>"),
                                       ("ui/ui.bundle", b"bundle bytes"), ("top.txt", b"x")]))
    # Names next to the ones that must be refused: into the link, and climbing.
    write("unzip", "near-the-link", archive([("link", b""), ("linked/f", b"y"), ("a/../b", b"z")]))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        info = entry("sym", zipfile.ZIP_STORED)
        info.create_system = 3
        info.external_attr = (0o120777 << 16)
        z.writestr(info, "../outside")
    write("unzip", "symlink-entry", out.getvalue())


def lua_struct():
    # Formats of the struct tests: (format, data to unpack) and (format, values to pack).
    # A small number is kind 1 of Number(), a value in [-300, 300] read as two bytes.
    def number(p, v):
        p.byte(1).byte((v + 300) >> 8).byte((v + 300) & 0xFF)

    def unpack(name, fmt, data, position=None):
        p = Provider().string(fmt).byte(1)  # unpack
        if position is None:
            p.byte(0)
        else:
            number(p.byte(1), position)
        write("lua_struct", name, p.bytes(data).data())

    def pack(name, fmt, values):
        p = Provider().string(fmt).byte(0)  # pack
        for v in values:
            if isinstance(v, bytes):
                p.byte(0).string(v)
            else:
                number(p.byte(1), v)
        write("lua_struct", name, p.data())

    unpack("unpack-ints", b">I2i2", b"\x01\x02\xff\xfe")
    unpack("unpack-string", b"s", b"hi\x00rest")
    unpack("unpack-counted", b"Bc0", b"\x03abcd")
    unpack("unpack-at", b">I2", b"xx\x00\x07", position=3)
    unpack("unpack-aligned", b"!4>bI4d", b"\x01\x00\x00\x00\x00\x00\x00\x02" + b"\x00" * 8)
    pack("pack-mixed", b">bBhH", [-1, 255, -2, 200])
    pack("pack-wide", b">i10I8", [-1, 100])
    pack("pack-strings", b"c3sc0", [b"abcdef", b"ab", b"xyz"])
    pack("pack-padded", b"!2>bxI4f", [1, 2, 1])


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, **kw).stdout


PROTO2 = """syntax = "proto2";
package game;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Item {
  optional int32 id = 1;
  optional string name = 2;
}
message Player {
  required int32 id = 1;
  optional string name = 2 [default = "nobody"];
  optional int64 gold = 3;
  optional uint64 big = 4;
  optional sint32 delta = 5;
  optional bool online = 6;
  optional double ratio = 7;
  optional float speed = 8;
  optional Color color = 9;
  repeated int32 scores = 10;
  repeated Item items = 11;
  optional bytes blob = 12;
  map<string, int32> stats = 13;
  oneof contact { string email = 14; int32 phone = 15; }
  optional fixed64 stamp = 16;
  repeated int32 packed = 17 [packed = true];
  optional Player friend = 18;
}
"""

PROTO3 = """syntax = "proto3";
package game3;
enum Mode { MODE_NONE = 0; MODE_FAST = 1; }
message Settings {
  int32 level = 1;
  string title = 2;
  Mode mode = 3;
  optional int32 explicit_value = 4;
  repeated string tags = 5;
  map<int64, Settings> children = 6;
  sfixed32 s32 = 7;
  sint64 s64 = 8;
}
"""


def lua_pb():
    with tempfile.TemporaryDirectory() as d:
        for name, text in (("game.proto", PROTO2), ("game3.proto", PROTO3)):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        run(["protoc", "-I" + d, "--include_imports", "--descriptor_set_out=" + os.path.join(d, "set.pb"),
             "game.proto", "game3.proto"])
        with open(os.path.join(d, "set.pb"), "rb") as f:
            write("lua_pb", "descriptor-set", b"\x00" + f.read())

        def encode(kind, text):
            return run(["protoc", "-I" + d, "--encode=" + kind, "game.proto", "game3.proto"], input=text.encode())

        # Type index: (first byte >> 1) % 3 over game.Player, game.Item, game3.Settings.
        write("lua_pb", "player", b"\x01" + encode(
            "game.Player", 'id: 7 name: "hero" gold: -5 big: 18446744073709551615 delta: -3 online: true '
            'ratio: 0.25 speed: 1.5 color: BLUE scores: [1, 2] items { id: 1 name: "a" } blob: "\\001\\002" '
            'stats { key: "hp" value: 10 } email: "a@b" stamp: 99 packed: [4, 5, 6] friend { id: 8 }'))
        write("lua_pb", "item", b"\x03" + encode("game.Item", 'id: 2 name: "sword"'))
        write("lua_pb", "settings", b"\x05" + encode(
            "game3.Settings", 'level: 3 title: "t" mode: MODE_FAST explicit_value: 0 tags: ["x", "y"] '
            'children { key: -1 value { level: 1 } } s32: -2 s64: -9000000000'))


def script_decrypt():
    key = SCRIPT_KEY.hex()
    for name, text in (("chunk", b"return 1\n"), ("empty", b""), ("block", b"local t = {}\n")):
        data = run(["openssl", "enc", "-des-cbc", "-K", key, "-iv", key, "-provider", "legacy", "-provider",
                    "default"], input=text)
        write("script_decrypt", name, data)


def text_format():
    # The numbers from the end (int64 and uint64: 8 bytes each, a double: 9, a float: 5), the
    # string argument, the composite flag, then the format text.
    def seed(name, composite, fmt):
        p = Provider().string(b"text")
        for _ in range(8 + 8 + 9 + 5):
            p.byte(0x5A)
        p.byte(int(composite))
        write("text_format", name, p.bytes(fmt).data())

    seed("composite", True, b"[{0,6:F1}] [{1,-6:X4}] {2:N1} {{x}} {3:E2} {4} {5} {6}")
    seed("alignment", True, b"[{0,8:N1}] [{2,-10}] {7:R}")
    for i, fmt in enumerate((b"D4", b"X8", b"F2", b"N0", b"E", b"G17", b"P0", b"C", b"R", b"B8")):
        seed("standard-" + fmt.decode(), False, fmt)
    for i, fmt in enumerate((b"0.00", b"#,##0", b"0.###E+000", b"0.0;-0.0;zero", b"#,##0,K", b"0 'eggs'", b"00%")):
        seed("custom-%d" % i, False, fmt)


def number_parse():
    for i, text in enumerate((b"1,000.5", b"  -12  ", b"+7\x00\x00", b"Infinity", b"-Infinity", b"NaN",
                              b"1e308", b"4e-320", b"2147483648", b"-9223372036854775808", b".5", b"5.",
                              b"1.7976931348623157E+308", b"0x10")):
        write("number_parse", "text-%d" % i, text + b"\x00" * 14)  # a double and a float from the end


def effect_data():
    """Binary effect configuration files: records with and without a shake block and sub-effects,
    a 200-byte path (a two-byte length), a cut file and an XML form."""
    def string(text):
        b = text.encode()
        n, out = len(b), bytearray()
        while n >= 0x80:
            out.append(n & 0x7F | 0x80)
            n >>= 7
        out.append(n)
        return bytes(out) + b

    def sub(path, sound=""):
        return (bytes([2, 1, 9]) + string("") + string("hp") + bytes([0, 1]) + struct.pack("<f", 2) + string(path) +
                b"\x01" + string(sound) + struct.pack("<ff", 1.5, 0.25) + b"\x00" + struct.pack("<8f", 0, 3, 0, 0.5, 0, 1,
                0.2, 0.1) + b"\x03" + string("") + b"\x01" + struct.pack("<f", 1) + b"\x00\x01")

    def record(rid, life, flags, shake, subs):
        out = struct.pack("<if", rid, life) + bytes(flags) + (b"\x01" + shake if shake else b"\x00")
        return out + bytes([len(subs)]) + b"".join(subs)

    shake = b"\x02" + struct.pack("<10f", 1.5, 0.2, 10, 2, 0.3, 0.1, 0, 8, 0, 0)
    whole = struct.pack("<i", 3) + record(1, 0, [1, 0, 2, 0, 1], None, [sub("effect/fire.bundle", "a b")]) + \
        record(2, 2.5, [0, 0, 0, 1, 0], shake, []) + record(3, 1, [0] * 5, shake, [sub("p" * 200), sub("")])
    write("effect_data", "whole", whole)
    write("effect_data", "cut", whole[:-9])
    write("effect_data", "empty", struct.pack("<i", 0))
    write("effect_data", "xml", b"<r><Effect><ID>5</ID><Life>0</Life><Instance><Life>2</Life>"
                                b"<AddColor>255 128 0</AddColor><CasterBindType>muzzle</CasterBindType></Instance>"
                                b"<CameraShake><Type>Normal</Type></CameraShake></Effect></r>")
def floormap_json():
    # The fixtures of the floor map's JSON tests: a map with every record kind, a one-cell map, and
    # a map a little larger whose channel covers cells of its edge.
    write("floormap_json", "every-record", json.dumps({
        "mapSizeX": 2, "mapSizeY": 2, "mapMaskTables": [1, 65, 129, 2], "mapHeightTables": [0, 0.5, -1.25, 3],
        "mapChannels": [{"designID": 7, "worldX": 1, "worldY": 2, "sizeX": 3, "sizeY": 4, "channelDefOpen": 1,
                         "channelFunction": 5}, None],
        "mapCarriers": [{"designID": 9, "carrierDefOpen": 0, "animeLength": 2.5,
                         "mapCarrierDocks": [{"designID": 1, "worldX": 0, "worldY": 0, "sizeX": 1, "sizeY": 1,
                                              "dockStartTime": 0, "dockEndTime": 1.5}]}],
        "mapLadders": None}, indent=1).encode())
    write("floormap_json", "one-cell", b'{"mapSizeX": 1, "mapSizeY": 1, "mapMaskTables": [1], "mapHeightTables": [0]}')
    masks = [1, 1, 2, 2, 65, 4, 8, 129, 1, 32, 1, 2]
    write("floormap_json", "slopes-and-ladders", json.dumps({
        "mapSizeX": 4, "mapSizeY": 3, "mapMaskTables": masks,
        "mapHeightTables": [0, 0.25, 0.5, 0.75, 0, 1, 1.5, 2, -1, 0, 0.1, 0.2],
        "mapChannels": [{"designID": 3, "worldX": -1, "worldY": 1, "sizeX": 2, "sizeY": 9, "channelDefOpen": 0,
                         "channelFunction": 2}],
        "mapLadders": [{"designID": 4, "lowX": 0, "lowY": 0, "highX": 3, "highY": 2, "defOpen": 1}, None],
        "mapCarriers": []}).encode())


def player_scripts():
    # The input scripts of the player's tests (keys, clicks, a drag, a tap, axes) and the native
    # scripts of the example and the native side's tests (answers by class, method and frame,
    # failures, messages in frame order).
    write("player_scripts", "input-keys-mouse-touch", b"""{"frames": [
  {"frame": 100, "keys_down": ["W", 97], "axes": {"Horizontal": -1, "Mouse ScrollWheel": 0.5}},
  {"frame": 120, "mouse": {"x": 640, "y": 360, "down": true}},
  {"frame": 121, "mouse": {"x": 700, "y": 300}},
  {"frame": 122, "mouse": {"up": true}},
  {"frame": 130, "mouse": {"x": 640, "y": 360, "down": true, "up": true}, "keys_up": ["W"]},
  {"frame": 140, "touches": [{"id": 0, "phase": "Began", "x": 640, "y": 360}]},
  {"frame": 141, "touches": [{"id": 0, "phase": "Ended", "x": 640, "y": 360}], "keys_up": ["A"]},
  {"frame": 5000, "keys_down": ["Escape"]}
]}""")
    write("player_scripts", "input-same-frame", b"""{"frames": [
  {"frame": 3, "touches": [{"id": 1, "phase": "Began", "x": 10, "y": 20}, {"id": 2, "phase": "Began", "x": 5, "y": 5}]},
  {"frame": 2, "keys_down": [330], "mouse": {"down": [1, 2]}},
  {"frame": 3, "keys_up": ["Mouse1"], "mouse": {"up": 2}, "axes": {"Mouse X": 3}},
  {"frame": 4, "touches": [{"id": 1, "phase": "Moved", "x": 11, "y": 21}, {"id": 2, "phase": "Canceled", "x": 5, "y": 5}]},
  {"frame": 4, "touches": [{"id": 2, "phase": "Began", "x": 6, "y": 6}]},
  {"frame": 6, "touches": [{"id": 1, "phase": "Stationary", "x": 11, "y": 21}]}
]}""".replace(b"330", b"329"))
    with open(os.path.join(ROOT, "..", "examples", "native", "android-boot.json"), "rb") as f:
        write("player_scripts", "native-android-boot", f.read())
    write("player_scripts", "native-answers", b"""{"answers": [
    {"method": "getChannel", "value": "any"},
    {"class": "com.x.Sdk", "method": "getChannel", "value": "sdk"},
    {"class": "com.x.Sdk", "method": "getChannel", "value": "late", "from_frame": 10},
    {"class": "com.orvane.game.MainActivity", "method": "getChannel", "value": "activity"},
    {"method": "getLevel", "value": 3},
    {"method": "getLevel", "value": 4.5, "from_frame": -2},
    {"class": null, "method": "nullText", "value": null},
    {"method": "getInstance", "value": {"object": "com.x.Manager"}},
    {"method": "getBytes", "value": {"bytes": [0, 1, 255]}},
    {"class": "com.x.Sdk", "method": "getLevel", "error": "java.lang.ClassNotFoundException", "from_frame": 3}
]}""")
    write("player_scripts", "native-messages", b"""{"messages": [
    {"frame": 5, "entry": "OnMessage", "text": "b"},
    {"frame": 2, "entry": "OnEventFromSdk", "text": "a"},
    {"frame": 5, "entry": "OnMessage", "text": "c"},
    {"frame": -9, "entry": "OnMessage", "text": "d"}
], "answers": []}""")


def lpc_client():
    # The launcher's answers of the client's tests: a bind_ack accepting NDR (and NDR64) with a
    # secondary address, then a response, a fault, a bind_nak and a response in two fragments.
    def u16(v):
        return struct.pack("<H", v)

    def pdu(kind, call, body, flags=3):
        out = bytearray(b"\x05\x00" + bytes([kind, flags]) + b"\x10\x00\x00\x00" + b"\x00\x00\x00\x00" + b"\x00" * 4 + body)
        out[8:10] = u16(len(out))
        out[12:16] = struct.pack("<I", call)
        return bytes(out)

    ndr = bytes.fromhex("045d888aeb1cc9119fe808002b10486002000000")
    ndr64 = bytes.fromhex("33057171babe37498319b5dbef9ccc3601000000")

    def bind_ack(results, secondary=b"", max_recv=4280):
        body = bytearray(bytes.fromhex("b810000034120000"))
        body[2:4] = u16(max_recv)
        length = len(secondary) + 1 if secondary else 0
        body += u16(length) + secondary + (b"\x00" if secondary else b"")
        while (16 + len(body)) % 4:
            body += b"\x00"
        body += bytes([len(results), 0, 0, 0])
        for result, syntax in results:
            body += u16(result) + u16(0) + syntax
        return pdu(12, 1, bytes(body))

    def response(stub, context=0, flags=3):
        return pdu(2, 2, struct.pack("<IHH", len(stub), context, 0) + stub, flags)

    def seed(name, mode, offer64, answer, texts=(b"a", b"u1", b"", b"\xc5\x81\xc3\xb3d\xc5\xba", b"app")):
        # The target's first byte picks the transport (7: the socket); then its values in the
        # order it reads them.
        account, uid, server, role, app = texts
        p = Provider()
        if mode == 0:
            p.byte(int(offer64)).byte(0)  # no failing write
            p.string(account).string(uid).string(server).int32(-1).string(role).int32(7).int32(1234)
            p.string(app).int32(1)
        else:
            p.byte(0)  # the account is given
            p.string(account).string(uid).string(server).int32(-1).string(role).int32(7)
            p.byte(1)  # the process's own id
            p.string(app).byte(1)
        p.bytes(answer)
        write("lpc_client", name, bytes([mode]) + p.data())

    both = [(0, ndr), (0, ndr64)]
    seed("ndr64-result", 0, True, bind_ack(both, b"\\PIPE\\lc") + response(b"\x01", 1))
    seed("ndr-only", 0, False, bind_ack([(0, ndr)]) + response(b"\x00\x07"))
    seed("refused-ndr64", 0, True, bind_ack([(0, ndr), (2, bytes(20))], max_recv=64) + response(b"\x01", 0),
         texts=(b"x" * 90, b"uid", b"server", b"role", b"app"))
    seed("fault", 0, True, bind_ack(both) + pdu(3, 2, struct.pack("<IHBBI", 0, 1, 0, 0, 0x1c010003)))
    seed("bind-nak", 0, True, pdu(13, 1, u16(2)))
    seed("two-fragments", 0, True, bind_ack(both) + response(b"\x05\x00", 1, 1) + response(b"\x00", 1, 2))
    seed("socket-result", 7, True, bind_ack(both) + response(b"\x01", 1))
    seed("socket-bad-app-id", 7, True, b"", texts=(b"a", b"u", b"", b"", b"../app"))


def navmesh():
    # The navigation tests' meshes and builds: the format's example (two squares, a road area and
    # a drop-down link), an L walked by an agent, a yard of boxes with a road modifier, a wall and
    # a carving obstacle, triangles given directly, and a pen left out of the build.
    def compact(value):
        return json.dumps(value, separators=(",", ":")).encode()

    example = {"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4], [8, 0, 0], [8, 0, 4]],
               "polygons": [{"indices": [0, 1, 2, 3]}, {"indices": [1, 4, 5, 2], "area": 3}],
               "areas": [{"index": 3, "name": "Road", "cost": 1}],
               "links": [{"start": [1, 0, 1], "end": [6, 0, 3], "bidirectional": False, "type": 1, "area": 0}]}
    write("navmesh", "format-example", compact({"navmesh": example, "points": [[1, 0, 1], [7, 0.5, 3], [20, 0, 20]]}))
    ell = {"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 2], [4, 0, 4], [0, 0, 4], [8, 0, 0], [8, 0, 2]],
           "polygons": [{"indices": [0, 1, 2, 3, 4]}, {"indices": [1, 5, 6, 2]}, {"indices": [2, 6, 3], "area": 1}],
           "links": [{"start": [1.5, 2, 1], "end": [4.5, 0, 1], "bidirectional": False, "type": 2, "area": 2}]}
    write("navmesh", "ell-with-agent", compact({
        "navmesh": ell, "build": {"agentRadius": 0.3},
        "geometry": {"vertices": [[0, 0, 0], [8, 0, 0], [8, 0, 4], [0, 0, 4]], "triangles": [0, 2, 1, 0, 3, 2],
                     "areas": [0, 3]},
        "points": [[1, 0, 1], [7, 0, 1], [2, 0, 3.5]]}))

    def box(name, at, size, components=()):
        return {"name": name, "position": at,
                "components": [{"type": "BoxCollider", "fields": {"size": size}}] + list(components)}

    yard = [box("ground", [0, -0.5, 0], [8, 1, 8]),
            {"name": "path", "components": [{"type": "NavMeshModifier", "fields": {"area": 3}}],
             "children": [box("stones", [0, 0, 3], [8, 0.1, 1])]},
            box("wall", [1, 1.5, -1], [1, 3, 4]),
            {"name": "rock", "position": [-2, 0, -2], "components": [
                {"type": "NavMeshObstacle", "fields": {"carving": True, "size": [1, 1, 1], "carvingTimeToStationary": 0}}]},
            {"name": "runner", "position": [-3, 0, -3], "components": [
                {"type": "NavMeshAgent", "fields": {"speed": 6, "acceleration": 100, "stoppingDistance": 0.2}}]}]
    write("navmesh", "yard", compact({
        "build": {"agentRadius": 0.3, "areas": [{"index": 3, "name": "Road", "cost": 2}]},
        "roots": yard, "points": [[1, 0.5, -1], [-3, 0, 3], [3, 0, 3]]}))
    pen = [box("floor", [5, -0.5, 5], [10, 1, 10]),
           {"name": "pen", "components": [{"type": "NavMeshModifier", "fields": {"area": 1}}],
            "children": [box("block", [2.5, 0.5, 8.5], [3, 1, 3])]},
           box("left-out", [5, 1.5, 5], [1, 3, 10], [{"type": "NavMeshModifier", "fields": {"ignore": True}}]),
           {"name": "door", "components": [{"type": "OffMeshLink", "fields": {"startTransform": "a", "endTransform": "b"}}],
            "children": [{"name": "a", "position": [1, 0, 1]}, {"name": "b", "position": [9, 0, 9]}]}]
    write("navmesh", "pen-and-link", compact({"build": {}, "roots": pen, "points": [[2, 0, 2], [8, 0, 8]]}))


def manifest(objects, scenes=None, name="fuzz.bundle"):
    m = {"format": "ovbundle", "version": 1, "name": name, "objects": objects}
    if scenes:
        m["scenes"] = scenes
    return json.dumps(m, separators=(",", ":")).encode()


def timeline():
    # The timeline and cutscene tests' bundles: groups of the engine's and the cutscene's track
    # kinds with clips, curves, blends and a muted track; a configuration binding the groups to a
    # camera, a role and a light, with a shadow projector; a post-processing profile.
    def track(kind, name, clips, **extra):
        return dict({"type": kind, "name": name, "clips": clips}, **extra)

    def clip(start, duration, **extra):
        return dict({"start": start, "duration": duration}, **extra)

    walk = {"type": "animation", "name": "walk", "length": 2.0, "wrapMode": "Loop"}
    tracks = [
        {"type": "Group", "name": "Cam", "children": [
            track("Animation", "rig", [clip(0, 3, curves=[
                {"path": "lens", "component": "Camera", "field": "fieldOfView", "keys": [[0, 30], [3, 60]]}])]),
            track("Activation", "shown", [clip(1, 1), clip(2.5, 0.5)])]},
        {"type": "Group", "name": "Hero", "children": [
            track("LegacyAnimationTrack", "anim", [clip(1, 1, fields={"animationClip": {"$ref": "walk"}, "StateTime": 0.5}),
                                                   clip(0, 1, blendIn=0.25, blendOut=0.25)]),
            track("Activation", "on", [clip(0, 1)], muted=True)]},
        {"type": "Group", "name": "Lamp", "children": [
            track("LightControlTrack", "light", [clip(0, 2, blendOut=1, fields={"intensity": 3, "range": 20,
                                                                               "color": [1, 0.5, 0, 1]})]),
            track("Animation", "lamp", [clip(0, 2, curves=[
                {"path": "", "component": "Light", "field": "range", "keys": [[0, 0], [2, 20]]}])])]},
        {"type": "Group", "name": "Post", "children": [
            track("PostProcessTrack", "dof", [clip(0.5, 1.5, fields={"Dof_Enabled": True, "Dof_FocusDistance": 3,
                                                                     "Bloom_Color": [1, 1, 1, 1]})]),
            track("GameUITrack", "uicsqte", [clip(0, 1, fields={"Params": "a|b"})]),
            track("Control", "ctl", [clip(0, 1, sourceGameObject="propRef")]),
            track("Audio", "music", [clip(0, 2)])]},
    ]
    data = {"type": "TimelineData", "name": "intro_data", "ShowSkip": False, "SkipType": 1, "TimeToPlayMusic": 500,
            "MusicName": "theme", "ShadowProjector": {"$ref": "shadow"},
            "BindingDatas": [
                {"TrackGroup": "Cam", "ObjectType": 1, "ObjectPath": "c", "ObjectPos": [0, 2, -5]},
                {"TrackGroup": "Hero", "ObjectType": 3, "CsvID": 55, "InstanceID": 7,
                 "TrackDatas": [{"TrackName": "anim", "TrackType": "LegacyAnimationTrack", "Assets": "walk"}]},
                {"TrackGroup": "Lamp", "ObjectType": 10, "ObjectPath": "Lamp"},
                {"TrackGroup": "Post", "ObjectType": 9}]}
    shadow = {"type": "prefab", "name": "shadow", "root": {"name": "shadow", "components": [{"type": "Light"}]}}
    write("timeline", "cutscene", manifest([walk, shadow, {"type": "timeline", "name": "intro", "tracks": tracks}, data],
                                           name="timeline/intro.bundle"))
    write("timeline", "groups-and-profile", manifest([
        walk,
        {"type": "timeline", "name": "t", "tracks": [{"type": "Group", "name": "Hero", "children": [
            track("Animation", "a", [clip(0.5, 2, clip={"$ref": "walk"})]),
            track("LegacyAnimationTrack", "p", [clip(1, 3, blendIn=0.5, fields={"StateTime": 1})], muted=True)]}]},
        {"type": "postprocessprofile", "name": "pp", "depthOfField": {"enabled": True, "focusDistance": 3},
         "bloom": {}}]))
    write("timeline", "empty-and-flat", manifest([
        {"type": "timeline", "name": "none"},
        {"type": "timeline", "name": "flat", "tracks": [track("Activation", "top", [clip(0, 0), clip(0, 0.1)])]},
        {"type": "TimelineData", "name": "flat_data", "BindingDatas": []}]))


def bundle_objects():
    # Manifests of the bundle, scene, navigation, animation, effect and UI tests and of the demo's
    # UI bundles, some followed by a NUL and the bytes their payloads are made of.
    every = {
        "objects": [
            {"type": "texture", "name": "skin", "width": 2, "height": 2, "pixels": "skin.raw"},
            {"type": "sprite", "name": "icon", "texture": "skin", "rect": [0, 0, 2, 2], "pivot": [0.5, 0.5]},
            {"type": "material", "name": "mat", "shader": "Custom/Diffuse", "floats": {"_Cutoff": 0.5},
             "colors": {"_Color": [1, 0, 0, 1]}, "textures": {"_MainTex": "skin"}},
            {"type": "shader", "name": "Custom/Diffuse",
             "properties": [{"name": "_Color", "type": "Color", "default": [1, 1, 1, 1]}], "passes": ["FORWARD"]},
            {"type": "animation", "name": "run", "length": 1.5, "wrapMode": "Loop",
             "events": [{"time": 0.5, "function": "OnStep", "int": 2}],
             "curves": [{"path": "arm", "property": "localPosition.x", "keys": [[0, 0], [0.5, 1, 2, 2], [1, 0]]}]},
            {"type": "audio", "name": "hit", "length": 0.25, "channels": 1},
            {"type": "text", "name": "notes", "file": "notes.txt"},
            {"type": "font", "name": "main", "fontSize": 14, "fontNames": ["Arial"]},
            {"type": "mesh", "name": "part_mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
             "subMeshes": [[0, 1, 2], [2, 1, 0]], "bindposes": 2},
            {"type": "prefab", "name": "hero", "root": {
                "name": "hero", "layer": 5, "position": [1, 2, 3], "rotation": [0, 0, 0, 1],
                "components": [
                    {"type": "Animation", "fields": {"clip": {"$ref": "run"}, "playAutomatically": True}},
                    {"type": "SkinnedMeshRenderer", "fields": {"sharedMesh": {"$ref": "part_mesh"},
                                                               "bones": ["Head", "Tail", "Spine"],
                                                               "materials": [{"$ref": "mat"}, None]}},
                    {"type": "Rigidbody", "fields": {"mass": 2, "isKinematic": True}},
                    {"type": "CapsuleCollider", "fields": {"radius": 0.3, "direction": 2}}],
                "children": [{"name": "arm", "children": [{"name": "hand", "active": False}]},
                             {"name": "Spine", "children": [{"name": "Head"}]}]}},
        ],
        "scenes": [{"name": "start", "roots": [{"name": "camera", "components": [{"type": "Camera"},
                                                                                 {"type": "AudioListener"}]}]}],
    }
    write("bundle_objects", "every-kind", manifest(every["objects"], every["scenes"]) + b"\x00" + bytes(range(16)))
    model = {"name": "model", "components": [
        {"type": "Animation", "fields": {"playAutomatically": False}},
        {"type": "OVEffectBindingConfig", "fields": {"EffectBindings": {
            "keys": ["gem", "hand", "gone", 5, "short"], "values": ["Bip01/gem", "Bip01/hand", None, "Bip01"]}}},
        {"type": "OVEffectComponents", "fields": {"ParticleSystems": ["spark", "fx#1", None], "Animators": [],
                                                  "Animations": [""]}},
        {"type": "OVAnimationEffect", "fields": {"ActionNames": ["attack", "cast"], "Effects": ["spark", None],
                                                 "MountPoints": ["Bip01/hand", "Bip01"]}}],
        "children": [
            {"name": "Bip01", "children": [{"name": "gem"}, {"name": "hand", "position": [0, 1, 0]}]},
            {"name": "spark", "active": False, "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": False}}]},
            {"name": "fx", "components": [{"type": "ParticleSystem", "fields": {}}]},
            {"name": "cam", "components": [{"type": "Camera", "fields": {}}]},
            {"name": "board", "components": [{"type": "OVBillBoard", "fields": {"targetCamera": "../cam"}}]}]}
    dlg = {"name": "dlg", "components": [
        {"type": "Animation", "fields": {"clip": {"$ref": "b-open"}, "clips": [{"name": "loop", "clip": {"$ref": "b-idle"}}],
                                         "playAutomatically": False, "wrapMode": "Once"}},
        {"type": "Animator", "fields": {"speed": 0.5, "controller": {"layers": [{"name": "Base Layer", "defaultState": "B",
            "states": [{"name": "A", "clip": {"$ref": "b-open"}, "next": "B"},
                       {"name": "B", "clip": {"$ref": "b-idle"}, "speed": 2}]}]}}}]}
    write("bundle_objects", "effects-and-animators", manifest([
        {"type": "animation", "name": "b-open", "length": 0.5},
        {"type": "animation", "name": "b-idle", "length": 1.0, "wrapMode": "Loop"},
        {"type": "prefab", "name": "model", "root": model},
        {"type": "prefab", "name": "dlg", "root": dlg}]))

    def box(name, at, size, components=()):
        return {"name": name, "position": at,
                "components": [{"type": "BoxCollider", "fields": {"size": size}}] + list(components)}

    nav = {"type": "navmesh", "name": "city_nav",
           "vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4], [8, 0, 0], [8, 0, 4]],
           "polygons": [{"indices": [0, 1, 2, 3]}, {"indices": [1, 4, 5, 2], "area": 3}],
           "areas": [{"index": 3, "name": "Road", "cost": 1}],
           "links": [{"start": [1, 0, 1], "end": [6, 0, 3], "bidirectional": False, "type": 1, "area": 0}]}
    walker = {"name": "walker", "position": [1, 0, 1], "components": [
        {"type": "NavMeshAgent", "fields": {"speed": 2}},
        {"type": "OVVoxelMono", "fields": {"serialData": {"classType": 7, "numberDatas": [
            {"VarType": 6, "VarValue": 2}, {"VarType": 13, "VarValue": 1205}],
            "stringDatas": [{"VarType": 20, "VarValue": "door_wood"}]}}},
        {"type": "OVVoxelCheck", "fields": {"m_CheckType": 1}}]}
    write("bundle_objects", "scenes-with-navigation", manifest([nav], [
        {"name": "city", "navmesh": "city_nav", "roots": [walker]},
        {"name": "yard", "roots": [box("ground", [0, -0.5, 0], [8, 1, 8]),
                                   {"name": "path", "components": [{"type": "NavMeshModifier", "fields": {"area": 3}}],
                                    "children": [box("stones", [0, 0, 3], [8, 0.1, 1])]},
                                   {"name": "rock", "components": [{"type": "NavMeshObstacle", "fields": {"carving": True}}]}],
         "navmesh": {"build": {"agentRadius": 0.3, "areas": [{"index": 3, "name": "Road", "cost": 2}]}}},
        {"name": "void", "roots": [{"name": "nothing"}], "navmesh": {"build": {}}}]))
    for name in ("uijoystick.ui", "uidemo.ui", "uifakescreen.ui"):
        with open(os.path.join(ROOT, "..", "examples", "demo-src", "ui", name, "manifest.json"), "rb") as f:
            text = json.loads(f.read())
        write("bundle_objects", "demo-" + name.replace(".ui", ""), json.dumps(text, separators=(",", ":")).encode())


# Seeds this script does not make, kept as they are: the MS-NRBF reader's come from the writer
# (tests/voxel/FloorMapFuzzCorpusTest.cpp writes them with OV_WRITE_NRBF_SEEDS=1), from the class
# library's own formatter and from past findings.
KEPT = {"nrbf_reader"}


def main():
    if os.path.isdir(CORPUS):
        for name in os.listdir(CORPUS):
            if name not in KEPT:
                shutil.rmtree(os.path.join(CORPUS, name))
    for make in (frame_cutter, binary_formatter, bundle_reader, update_configs, internal_config, keycode_config,
                 language_config, unzip, lua_struct, lua_pb, script_decrypt, text_format, number_parse,
                 effect_data, floormap_json, player_scripts, lpc_client, navmesh, timeline,
                 bundle_objects):
        make()
    return 0


if __name__ == "__main__":
    sys.exit(main())
