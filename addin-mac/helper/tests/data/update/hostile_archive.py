"""Writes a release archive (gzip-compressed tar) of a release folder, spoilt as an attacker
with the signing key, or a careless build, would spoil it.

    hostile_archive.py KIND RELEASE_DIR OUT [ARG]

KIND: good; ppam-link (ppam/Class1.bin a link to ARG); dotdot (a file that climbs out with
"..", ARG its name); absolute (a file at the absolute path ARG); hardlink (ppam/Class1.bin a
hard link to ARG); device (a character device in ppam/); sparse (a 4 GiB sparse file, by GNU
tar); bomb (a 3 GiB file of zeros in 3 MB); bomb-many (64 files of 48 MiB of zeros each)."""
import gzip
import io
import os
import shutil
import subprocess
import sys
import tarfile

kind, release, out = sys.argv[1], sys.argv[2], sys.argv[3]
arg = sys.argv[4] if len(sys.argv) > 4 else ""
CLASS1 = "./ppam/Class1.bin"


def members(skip=()):
    """The release's members as GNU tar writes them: "." and "./name", folders first."""
    found = []
    for root, dirs, files in os.walk(release):
        dirs.sort()
        rel = os.path.relpath(root, release)
        name = "." if rel == "." else "./" + rel
        found.append((name, root))
        for f in sorted(files):
            found.append((name + "/" + f, os.path.join(root, f)))
    return [(n, p) for n, p in found if n not in skip]


def info(name, data=b"", type_=tarfile.REGTYPE, **kw):
    t = tarfile.TarInfo(name)
    t.type = type_
    t.size = len(data) if type_ == tarfile.REGTYPE else 0
    t.mode = 0o755 if type_ == tarfile.DIRTYPE else 0o644
    t.mtime = 1700000000
    for k, v in kw.items():
        setattr(t, k, v)
    return t


def plain(extra, skip=()):
    with tarfile.open(out, "w:gz", format=tarfile.GNU_FORMAT) as tar:
        for name, path in members(skip):
            tar.add(path, arcname=name, recursive=False)
        for t, data in extra:
            tar.addfile(t, io.BytesIO(data) if data else None)


def block(t):
    return t.tobuf(format=tarfile.GNU_FORMAT)


def bomb(sizes):
    """The release, then files of zeros of `sizes`, as gzip members laid end to end: a
    megabyte of zeros is compressed once and repeated, so the archive is written in no time."""
    head = io.BytesIO()
    for name, path in members():
        st = os.stat(path)
        if os.path.isdir(path):
            head.write(block(info(name, type_=tarfile.DIRTYPE)))
            continue
        data = open(path, "rb").read()
        head.write(block(info(name, data, mode=st.st_mode & 0o777)))
        head.write(data + b"\0" * (-len(data) % 512))
    mib = gzip.compress(b"\0" * (1 << 20), 9)
    with open(out, "wb") as f:
        f.write(gzip.compress(head.getvalue(), 1))
        for i, size in enumerate(sizes):
            t = info("./filler-%d" % i)
            t.size = size
            f.write(gzip.compress(block(t), 1))
            for _ in range(size >> 20):
                f.write(mib)
        f.write(gzip.compress(b"\0" * 1024, 1))


if kind == "good":
    plain([])
elif kind == "ppam-link":
    plain([(info(CLASS1, type_=tarfile.SYMTYPE, linkname=arg), None)], skip=(CLASS1,))
elif kind == "dotdot":
    plain([(info(arg, b"escaped"), b"escaped")])
elif kind == "absolute":
    plain([(info(arg, b"escaped"), b"escaped")])
elif kind == "hardlink":
    plain([(info(CLASS1, type_=tarfile.LNKTYPE, linkname=arg), None)], skip=(CLASS1,))
elif kind == "device":
    plain([(info("./ppam/null", type_=tarfile.CHRTYPE, devmajor=1, devminor=3), None)])
elif kind == "sparse":
    copy = out + ".dir"
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(release, copy, symlinks=True)
    with open(os.path.join(copy, "big.bin"), "wb") as f:
        f.truncate(4 << 30)
    subprocess.run(["/usr/bin/tar", "-czSf", out, "-C", copy, "."], check=True)
    shutil.rmtree(copy)
elif kind == "bomb":
    bomb([3 << 30])
elif kind == "bomb-many":
    bomb([48 << 20] * 64)
else:
    sys.exit("unknown kind " + kind)
