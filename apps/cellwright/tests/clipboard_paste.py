"""Pasting what another program copied: xclip holds a text too large for one X request, which
it hands over in chunks (an INCR transfer), and Ctrl+V in the window must paste all of it.

Usage: clipboard_paste.py PROGRAM WORKDIR."""
import os
import subprocess
import sys
import time

from cellwright_control import Client, checker, fresh_work, start, wait_for, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

errlog = open(os.path.join(work, "stderr.txt"), "w+")
proc, port = start(program, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"}, errlog)
c = Client(port)


# About 6 MB: past the 4 MB that one request of the X server carries, so xclip sends it in
# chunks. Each row holds its number and a word with a character outside ASCII.
ROWS = 300000
text = "".join("%d\tn\u00e9%d\n" % (i, i) for i in range(1, ROWS + 1))
xclip = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-loops", "1"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
xclip.stdin.write(text.encode("utf-8"))
xclip.stdin.close()
time.sleep(0.5)
wait_until(lambda: c.call("ui.inspect")["result"].get("grid"), "the window's grid drawn", 60)
c.call("selection.set", {"cell": "A1"})
check(c.call("ui.key", {"key": "V", "ctrl": True})["ok"], "Ctrl+V sent")
last = wait_for(lambda: c.call("cell.get", {"cell": "B%d" % ROWS}),
                lambda r: r["ok"] and r["result"].get("value") == "n\u00e9%d" % ROWS, 120)
check(last["ok"] and last["result"].get("value") == "n\u00e9%d" % ROWS, "the last row pasted: %r" % last)
first = c.call("cell.get", {"cell": "A1"})
check(first["ok"] and first["result"].get("value") in (1, 1.0), "the first row pasted: %r" % first)
mid = c.call("cell.get", {"cell": "B150000"})
check(mid["ok"] and mid["result"].get("value") == "n\u00e9150000", "a middle row pasted: %r" % mid)
past = c.call("cell.get", {"cell": "A%d" % (ROWS + 1)})
check(past["ok"] and past["result"].get("value") in (None, ""), "nothing past the last row: %r" % past)

c.call("app.quit")
try:
    proc.wait(timeout=30)
except subprocess.TimeoutExpired:
    proc.kill()
    check(False, "the program ended after app.quit")
xclip.kill()
if failures:
    errlog.seek(0)
    print(errlog.read()[-4000:])
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("ok")
