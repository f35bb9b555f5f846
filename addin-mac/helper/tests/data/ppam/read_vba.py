"""Reads a package's VBA project back with olefile: prints each stream's
path and length, the tree olefile sees, and the Module1 text decompressed
by the container rules of the VBA file format (written here from the
format's description, independent of the writer under test)."""
import io
import json
import sys
import zipfile

import olefile


def decompress(data):
    assert data[0] == 1, "signature"
    out = bytearray()
    pos = 1
    while pos < len(data):
        header = data[pos] | (data[pos + 1] << 8)
        pos += 2
        size = (header & 0x0FFF) + 3
        end = pos - 2 + size
        start = len(out)
        if not header & 0x8000:
            out += data[pos:pos + 4096]
            pos += 4096
            continue
        while pos < end:
            flags = data[pos]
            pos += 1
            for bit in range(8):
                if pos >= end:
                    break
                if not flags & (1 << bit):
                    out.append(data[pos])
                    pos += 1
                    continue
                token = data[pos] | (data[pos + 1] << 8)
                pos += 2
                diff = len(out) - start
                bits = max((diff - 1).bit_length(), 4)
                length = (token & (0xFFFF >> bits)) + 3
                offset = (token >> (16 - bits)) + 1
                for _ in range(length):
                    out.append(out[-offset])
    return bytes(out)


package = zipfile.ZipFile(sys.argv[1])
members = sorted(package.namelist())
ole = olefile.OleFileIO(io.BytesIO(package.read("ppt/vbaProject.bin")))
streams = {"/".join(p): len(ole.openstream(p).read()) for p in ole.listdir()}
result = {
    "members": members,
    "streams": streams,
    "vba_project": ole.openstream("VBA/_VBA_PROJECT").read().hex(),
    "module": decompress(ole.openstream("VBA/Module1").read()).decode("ascii"),
    "root_child": ole.root.sid_child,
    "names": [e.name if e else None for e in ole.direntries],
}
print(json.dumps(result))
