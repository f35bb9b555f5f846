"""The ribbon and its key tips in the real program, with real keys from xdotool.

Usage: ribbon_keytips.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program
with its control channel, clicks B2, taps Alt, then H and 1 as a user would, and reads B2's
style back over the channel: it must be bold, and nothing may have been typed into it. Then
Alt, H, A, R aligns it right; the language box turns the tab row German; screenshots of the
ribbon in the light and the dark theme (with and without the badges) are left in WORKDIR to
be looked at. Exits non-zero on the first failure."""
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import time

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
home = os.path.join(work, "home")
os.makedirs(home)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
env = dict(os.environ)
env.update({"HOME": home, "CELLWRIGHT_CONTROL_PORT": "0", "CELLWRIGHT_NO_NATIVE_MENU": "1",
            "CELLWRIGHT_LOG": "warn,plotvane_data::control_server=info", "LANG": "C.UTF-8"})
errlog = open(os.path.join(work, "stderr.txt"), "w+")
proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=errlog)
port = None
deadline = time.time() + 60
while time.time() < deadline and port is None:
    errlog.flush()
    errlog.seek(0)
    m = re.search(r"bound to port (\d+)", errlog.read())
    if m:
        port = int(m.group(1))
    elif proc.poll() is not None:
        break
    else:
        time.sleep(0.05)
if port is None:
    errlog.seek(0)
    print(errlog.read())
    wm.terminate()
    raise SystemExit("the program did not report its control port")


class Client:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port))
        self.s.settimeout(70)
        self.buf = b""
        self.n = 0

    def call(self, method, params=None):
        self.n += 1
        req = {"method": method, "id": self.n}
        if params is not None:
            req["params"] = params
        self.s.sendall(json.dumps(req).encode() + b"\n")
        while b"\n" not in self.buf:
            chunk = self.s.recv(1 << 20)
            if not chunk:
                raise SystemExit("the control channel closed")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line)


def window_id():
    deadline = time.time() + 20
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                             capture_output=True, text=True)
        ids = out.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.1)
    raise SystemExit("no window of the program")


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.15)


def until(pred, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(0.05)
    return None


def style_of(cell):
    a = c.call("cell.get", {"cell": cell})
    return a.get("result", {}) if a.get("ok") else {}


def run(command, params):
    return c.call("engine.execute", {"command": command, "params": params})


def screenshot(name):
    a = c.call("ui.screenshot", {})
    if a.get("ok") and "base64" in a.get("result", {}):
        with open(os.path.join(work, name), "wb") as f:
            f.write(base64.b64decode(a["result"]["base64"]))
    else:
        check(False, "screenshot %s: %r" % (name, a))


c = Client(port)
win = window_id()
# The grid exists from its first drawn frame on; the click waits for it.
check(until(lambda: c.call("ui.cell.click", {"cell": "B2"})["ok"]) is not None, "click B2")
time.sleep(0.3)
keys("alt", "h", "1")
font = lambda cell: style_of(cell).get("style", {}).get("font", {})
check(until(lambda: font("B2").get("bold") is True) is not None,
      "Alt, H, 1 made B2 bold: %r" % style_of("B2"))
check(font("A1").get("bold") is False, "A1 stays as it was: %r" % font("A1"))
b2 = style_of("B2")
check(b2.get("value") is None and not b2.get("formula"), "nothing typed into B2: %r" % b2)
ins = c.call("ui.inspect")["result"]
check(ins["editor"] is None, "no edit began: %r" % ins["editor"])
keys("alt", "h", "a", "r")
check(until(lambda: style_of("B2").get("style", {}).get("align", {}).get("h") == "Right") is not None,
      "Alt, H, A, R aligned B2 right: %r" % style_of("B2").get("style"))

# Screenshots of the ribbon, light and dark, with and without the badges.
screenshot("home_light.png")
keys("alt", "h")
time.sleep(0.3)
screenshot("home_badges_light.png")
keys("Escape", "Escape")
check(run("view.theme", {"mode": "dark"})["ok"], "dark theme")
time.sleep(0.3)
screenshot("home_dark.png")
keys("alt")
time.sleep(0.3)
screenshot("tabs_badges_dark.png")
keys("Escape")
check(run("view.theme", {"mode": "light"})["ok"], "light theme")

# Every tab's body in both themes, left in WORKDIR to be looked at.
for theme in ("light", "dark"):
    check(run("view.theme", {"mode": theme})["ok"], "theme " + theme)
    for tab in ("Insert", "Formulas", "Data", "Review", "View"):
        check(run("ui.ribbonTab", {"tab": tab})["ok"], "tab " + tab)
        time.sleep(0.25)
        screenshot("tab_%s_%s.png" % (tab.lower(), theme))
check(run("ui.ribbonTab", {"tab": "Home"})["ok"], "back to Home")
check(run("view.theme", {"mode": "light"})["ok"], "light again")

# The language turns the tab row German.
check(run("app.language.set", {"language": "de"})["ok"], "language de")
time.sleep(0.3)
screenshot("home_german.png")
ins = c.call("ui.inspect")["result"]
check(ins["ui"].get("language") in ("de", "Deutsch"), "language in the snapshot: %r" % ins["ui"])

c.call("app.quit")
try:
    proc.wait(20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
wm.wait()
if failures:
    errlog.seek(0)
    print(errlog.read()[-4000:])
    raise SystemExit("%d failures" % len(failures))
print("ok")
