#!/usr/bin/python3
"""A stand-in for `plotvane-data --pptx-host` on the other end of the helper's pipes.

It opens BASE-to-helper for reading and BASE-to-addin for writing (the program's order),
says "ready", and answers as the data sheet does: "opened" for "open", "state" for
"query", "closed" for "close", and ends on "quit" or at the end of its input. Every line
it receives is appended to BASE-peer.log for the test to read. A chart document may
script it: "peerEdits" (a list of seriesData) are sent back as "changed" edits numbered
from 1, "peerOpenSource" asks to open the chart's source, "peerExit" ends the peer at once, "peerExitAfterEdits" once its edits are sent,
"peerCloseOutput" closes its end of BASE-to-addin and goes on reading until "quit" or the
end of its input (a data sheet on its way out). "peerHugeLine" (MiB) first sends one line of that length, "peerFlood" (a count) that
many "changed" edits of ["S1", i, i + 1].
"""
import json
import os
import sys

base = sys.argv[sys.argv.index("--pptx-host") + 1]
inp = open(base + "-to-helper", "r", encoding="utf-8")
out = open(base + "-to-addin", "w", encoding="utf-8")
log = open(base + "-peer.log", "a", encoding="utf-8")


def send(kind, **fields):
    if out.closed:
        return
    fields.update({"v": 4, "type": kind})
    out.write(json.dumps(fields, sort_keys=True, separators=(",", ":")) + "\n")
    out.flush()


send("ready", pid=os.getpid(), hwnd=0)
shown = None
visible = False
cells = None
for line in inp:
    log.write(line)
    log.flush()
    m = json.loads(line)
    kind = m.get("type")
    if kind in ("open", "switch"):
        shown = m["chartRef"]
        visible = True
        doc = m.get("document") or {}
        cells = doc.get("seriesData")
        send("opened", chartRef=shown, ms=1.5)
        if doc.get("peerExit"):
            os._exit(3)
        if doc.get("peerCloseOutput"):
            out.close()
            continue
        if doc.get("peerHugeLine"):
            # One line longer than the helper takes, written in pieces, then the edits.
            piece = "x" * (1 << 20)
            for _ in range(doc["peerHugeLine"]):
                out.write(piece)
            out.write("\n")
            out.flush()
        for i in range(doc.get("peerFlood") or 0):
            send("changed", chartRef=shown, seq=i + 1, seriesData=[["", "A", "B"], ["S1", i, i + 1]],
                 sheet=None)
        for i, data in enumerate(doc.get("peerEdits") or []):
            send("changed", chartRef=shown, seq=i + 1, seriesData=data, sheet=None, transposed=True)
            # The sheet now holds what the user typed, and its state says so.
            cells = data
        if doc.get("peerExitAfterEdits"):
            out.flush()
            os._exit(3)
        if doc.get("peerOpenSource"):
            send("openSource", chartRef=shown)
    elif kind == "query":
        send("state", id=m["id"], chartRef=shown, visible=visible, cells=cells)
    elif kind == "close":
        visible = False
        send("closed", chartRef=shown, why="user")
    elif kind == "quit":
        break
