"""A headless LibreOffice on a private UNO pipe, for the pivot peer test and the DataPilot
timing beside the pivot benchmark."""
import os
import subprocess
import time

import uno
from com.sun.star.beans import PropertyValue


def start(work, tag):
    """(process, desktop, new hidden Calc document) of a LibreOffice with its profile in WORK."""
    pipe = "%s%d" % (tag, os.getpid())
    proc = subprocess.Popen(
        ["/usr/bin/soffice", "--headless", "--invisible", "--norestore", "--nologo",
         "-env:UserInstallation=file://" + os.path.join(work, "profile"),
         "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    remote = None
    for _ in range(600):
        try:
            remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    if remote is None:
        proc.kill()
        raise SystemExit("LibreOffice did not answer")
    desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
    return proc, desktop, doc


def prop(name, value):
    """A UNO property value NAME = VALUE."""
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def stop(proc, desktop, doc):
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
