#!/usr/bin/env python3
"""Lays out the web build's static folder.

    web_content.py CMAKE_TREE VERI_DIR OUT_DIR

OUT_DIR gets the page (web/), the program (zelvane.js, zelvane.wasm from
CMAKE_TREE) and the content of VERI_DIR stored for the web, with
manifest.json listing every file: its path in the program's file system,
where the page fetches it, how it is stored and the SHA-256 of the bytes the
page restores (the very bytes of VERI_DIR).

How a file is stored ("enc"):
  raw   as it is (JPEG pictures and the MP3 track do not shrink);
  gzip  deflated in a gzip member;
  abin  a figure's animation re-ordered so that it deflates well, then
        deflated: a frame's triangles repeat each corner's position and
        normal several times, so each block of a frame keeps a value only
        the first time it comes and, for the rest, how many vertices back
        its value came first; those distances hardly change from frame to
        frame and are XOR-ed with the previous frame's. The values that
        remain are split into four byte planes. The page undoes all of it
        and gets the file's own bytes back (the manifest's SHA-256 checks).

Stored files end in ".zdata", a name no web server compresses or
decompresses on its own. A file whose source did not change since the last
run is not encoded again.
"""
import array
import gzip
import hashlib
import json
import os
import shutil
import struct
import sys

PAGE_FILES = ("index.html", "page.js", "page.css")
PROGRAM_FILES = ("zelvane.js", "zelvane.wasm")
# What the first picture (the loading screen) needs, fetched before the rest.
FIRST = ("veri/resim/loaded.jpg", "veri/resim/noload.jpg")


def deflate(data):
    # mtime 0: the same input gives the same bytes.
    return gzip.compress(data, compresslevel=9, mtime=0)


def encode_abin(data):
    """The animation re-ordered (see the module's text), or None when the
    file is not a well-formed animation (it is then stored as it is, and the
    program says what is wrong with it)."""
    try:
        frames = struct.unpack_from("<i", data, 0)[0]
        if frames < 0:
            return None
        counts = [struct.unpack_from("<i", data, 8 + 8 * f)[0] for f in range(frames)]
        objects = sum(counts)
        table = 8 + 8 * frames
        vertices = [struct.unpack_from("<i", data, table + 12 * i)[0] for i in range(objects)]
    except struct.error:
        return None
    header = table + 12 * objects
    total = sum(vertices)
    if min(vertices, default=0) < 0 or header + 24 * total != len(data):
        return None
    values = bytearray()
    distances = array.array("H")
    for block in range(2):  # positions, then normals
        base = header + block * 12 * total
        first = 0
        previous = None
        for count in vertices:
            seen = {}
            run = array.array("H", bytes(2 * count))
            for k in range(count):
                at = base + 12 * (first + k)
                value = data[at:at + 12]
                j = seen.get(value)
                if j is None or k - j > 65535:
                    seen[value] = k
                    values += value
                else:
                    run[k] = k - j
            if previous is not None and len(previous) == count:
                distances.extend(a ^ b for a, b in zip(run, previous))
            else:
                distances.extend(run)
            previous = run
            first += count
    if sys.byteorder != "little":
        distances.byteswap()
    planes = b"".join(bytes(values[i::4]) for i in range(4))
    return struct.pack("<II", header, len(distances) * 2) + data[:header] + distances.tobytes() + planes


def store(source, relative):
    data = open(source, "rb").read()
    entry = {"path": relative, "bytes": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    if relative.endswith(".abin"):
        encoded = encode_abin(data)
        if encoded is not None:
            return entry, "abin", deflate(encoded)
    packed = deflate(data)
    if len(packed) < 0.95 * len(data):
        return entry, "gzip", packed
    return entry, "raw", data


def main():
    tree, veri, out = sys.argv[1:4]
    here = os.path.dirname(os.path.abspath(__file__))
    page = os.path.join(here, "..", "web")
    os.makedirs(out, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copyfile(os.path.join(page, name), os.path.join(out, name))
    for name in PROGRAM_FILES:
        shutil.copyfile(os.path.join(tree, name), os.path.join(out, name))

    manifest_path = os.path.join(out, "manifest.json")
    old = {}
    if os.path.exists(manifest_path):
        try:
            old = {f["path"]: f for f in json.load(open(manifest_path))["files"]}
        except (ValueError, KeyError):
            old = {}

    files = []
    kept = set()
    for root, dirs, names in os.walk(veri):
        dirs.sort()
        for name in sorted(names):
            if name.startswith("."):
                continue
            source = os.path.join(root, name)
            relative = "veri/" + os.path.relpath(source, veri).replace(os.sep, "/")
            digest = hashlib.sha256(open(source, "rb").read()).hexdigest()
            before = old.get(relative)
            if before and before["sha256"] == digest and os.path.exists(os.path.join(out, before["url"])):
                entry = before
            else:
                entry, enc, stored = store(source, relative)
                entry["enc"] = enc
                entry["url"] = relative if enc == "raw" else relative + ".zdata"
                entry["size"] = len(stored)
                target = os.path.join(out, entry["url"])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target + ".tmp", "wb") as f:
                    f.write(stored)
                os.replace(target + ".tmp", target)
            entry["first"] = relative in FIRST
            kept.add(os.path.normpath(os.path.join(out, entry["url"])))
            files.append(entry)

    # What an earlier layout stored and this one does not.
    for root, _, names in os.walk(os.path.join(out, "veri")):
        for name in names:
            path = os.path.normpath(os.path.join(root, name))
            if path not in kept:
                os.remove(path)

    manifest = {"files": files, "size": sum(f["size"] for f in files), "bytes": sum(f["bytes"] for f in files)}
    with open(manifest_path + ".tmp", "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    os.replace(manifest_path + ".tmp", manifest_path)


if __name__ == "__main__":
    main()
