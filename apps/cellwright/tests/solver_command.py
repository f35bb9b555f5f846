"""data.solver sent by a script to the real program over its control channel.

Usage: solver_command.py PROGRAM WORKDIR. First GRG on the model users found wrong (maximise
B1*B2*B3 under B1 + 2*B2 + 2*B3 <= 72): 3456 at (24, 12, 12), converged, from each start.
Then a long Evolutionary run over 200 variable cells, each evaluation recalculating a chain of
formulas: while one connection waits for its answer, a second one finds the window answering
ui.inspect (the run's evaluations growing) and taking screenshots, an edit refused, then a
cancel request ends the run with the best values found, which the first connection gets as
data.solver's answer and the cells hold in one undo step. A second run ends the same way by a
real Escape key through XTest. Last, data.solverReport's Limits report over the same model,
searched on the Solver worker as a run is: ui.inspect answers meanwhile, and a cancel ends it
with the report written. Exits non-zero after the last check when any failed."""
import json
import os
import statistics
import subprocess
import sys
import time

import openpyxl

from cellwright_control import Client, checker, finish, fresh_work, open_window, until, wait_until
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

N = 200
book = os.path.join(work, "book.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["B1"] = 1
ws["B2"] = 1
ws["B3"] = 1
ws["C1"] = "=B1*B2*B3"
ws["C2"] = "=B1+2*B2+2*B3"
# The long model: 200 variables in E1:E200 whose objective is a chain of 2,000 formulas.
for r in range(1, N + 1):
    ws["E%d" % r] = 1
ws["G1"] = "=SUMPRODUCT((E1:E%d-5)^2)" % N
for r in range(2, 2001):
    ws["G%d" % r] = "=G%d+SIN(E%d)/1000" % (r - 1, 1 + r % N)
ws["H1"] = "=G2000"
wb.save(book)

x = xinput.Display()
wm, log, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"}, 120)
port = c.s.getpeername()[1]
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)
check(c.call("app.open", {"path": book}).get("ok"), "open the workbook")


def inspect(client=c):
    return client.call("ui.inspect")["result"]


def value(cell):
    return c.call("cell.get", {"cell": cell})["result"].get("value")


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)

# ---- GRG, the default method, on the product model from every start users tried.
for start in ([1, 1, 1], [10, 10, 10], [20, 10, 10], [24, 12, 12], [2, 3, 4]):
    c.call("command", {"command": "range.setValues",
                       "params": {"range": "B1", "values": [[v] for v in start]}})
    a = c.call("command", {"command": "data.solver",
                           "params": {"objective": "C1", "variables": "B1:B3",
                                      "constraints": ["C2 <= 72"]}})
    r = a.get("result") or {}
    check(a.get("ok") and r.get("status") == "converged",
          "GRG from %r says converged: %r" % (start, a))
    check(abs((r.get("objective") or 0) - 3456) <= 3456e-6,
          "GRG from %r reaches 3456: %r" % (start, r.get("objective")))
    got = [value(cell) for cell in ("B1", "B2", "B3")]
    check(all(abs(g - w) <= 1e-5 * w for g, w in zip(got, (24, 12, 12))),
          "the cells hold (24, 12, 12) after the run from %r: %r" % (start, got))

model = {"objective": "H1", "goal": "min", "variables": "E1:E%d" % N,
         "constraints": ["E1:E%d <= 10" % N], "method": "evolutionary", "convergence": 0,
         "generationsWithoutImprovement": 100000, "maxEvaluations": 200000, "randomSeed": 7}


def start_run():
    """A connection of its own sends data.solver and waits; answers it."""
    waiter = Client(port, 240)
    waiter.n += 1
    waiter.s.sendall(json.dumps({"method": "command", "id": waiter.n,
                                 "params": {"command": "data.solver", "params": model}}).encode()
                     + b"\n")
    return waiter


def answer_of(waiter):
    a = waiter.line()
    check(a is not None and a.get("id") == waiter.n, "the waiting connection gets its answer: %r" % a)
    return a or {}


def running():
    s = inspect().get("solver")
    return s if s and s.get("running") else None


# ---- A long run stopped by a cancel request.
waiter = start_run()
check(until(running, 20), "the run shows in the interface snapshot")
latencies = []
counts = []
for _ in range(30):
    t = time.time()
    snap = inspect()
    latencies.append(time.time() - t)
    counts.append((snap.get("solver") or {}).get("evaluations", 0))
    time.sleep(0.05)
print("ui.inspect while solving: median %.1f ms, slowest %.1f ms" %
      (1000 * statistics.median(latencies), 1000 * max(latencies)))
# The aim is 100 ms; the bound here is generous so that a busy machine does not fail it, and
# still far below the seconds a run on the window's own thread held every answer.
check(max(latencies) < 2.0, "ui.inspect answers while solving: slowest %.3f s" % max(latencies))
check(counts[-1] > counts[0], "the search goes on meanwhile: %r" % counts[::10])
shot = c.call("ui.screenshot", {"path": os.path.join(work, "solver-command-running.png")})
check(shot.get("ok"), "the window paints a screenshot while solving: %r" % shot)
edit = c.call("command", {"command": "cell.set", "params": {"cell": "J1", "input": "5"}})
check(not edit.get("ok") and "Solver is running" in edit.get("error", ""),
      "an edit waits for the run: %r" % edit)
check(value("E1") == 1, "the cells are untouched while the search runs: %r" % value("E1"))
stop = c.call("solver.cancel", {})
check(stop.get("ok") and stop["result"].get("stopping") is True, "the cancel request is taken: %r" % stop)
a = answer_of(waiter)
r = a.get("result") or {}
check(a.get("ok") and r.get("status") == "iterationLimit",
      "a cancelled run answers with its best point: %r" % {k: r.get(k) for k in ("status", "message")})
check(0 < (r.get("evaluations") or 0) < 200000, "it ended early: %r" % r.get("evaluations"))
vals = r.get("values") or {}
check(len(vals) == N and all(0 <= v <= 10 for v in vals.values()),
      "200 values within their bounds: %d" % len(vals))
check(until(lambda: running() is None, 10), "the snapshot no longer shows a run")
check(value("E1") == vals.get("E1") and value("E%d" % N) == vals.get("E%d" % N),
      "the cells hold the best values: %r, %r" % (value("E1"), vals.get("E1")))
c.call("command", {"command": "edit.undo", "params": {}})
check(value("E1") == 1, "one undo step takes the run back: %r" % value("E1"))

# ---- The same run stopped by a real Escape key.
waiter = start_run()
check(until(running, 20), "the second run starts")
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)
time.sleep(0.3)
x.tap("Escape")
a = answer_of(waiter)
r = a.get("result") or {}
check(a.get("ok") and r.get("status") == "iterationLimit" and len(r.get("values") or {}) == N,
      "Escape ends the run with its best point: %r" % r.get("status"))

# ---- data.solverReport's Limits report searches once per variable cell and bound (400
# searches here), on the Solver worker as a run does: the window answers meanwhile, and a
# cancel ends the searches left, the report then written from what they found.
report = {"reports": ["limits"],
          "model": {"objective": "H1", "goal": "min", "variables": "E1:E%d" % N,
                    "constraints": ["E1:E%d <= 10" % N], "method": "grg",
                    "maxEvaluations": 200000}}
waiter = Client(port, 240)
waiter.n += 1
waiter.s.sendall(json.dumps({"method": "command", "id": waiter.n,
                             "params": {"command": "data.solverReport", "params": report}}).encode()
                 + b"\n")
check(until(running, 20), "the reports show as a run in the interface snapshot")
latencies = []
for _ in range(10):
    t = time.time()
    inspect()
    latencies.append(time.time() - t)
    time.sleep(0.05)
print("ui.inspect while the reports search: median %.1f ms, slowest %.1f ms" %
      (1000 * statistics.median(latencies), 1000 * max(latencies)))
check(max(latencies) < 2.0, "ui.inspect answers while the reports search: slowest %.3f s" % max(latencies))
check(running() is not None, "the reports still search after a second")
stop = c.call("solver.cancel", {})
check(stop.get("ok") and stop["result"].get("stopping") is True, "the cancel request is taken: %r" % stop)
a = answer_of(waiter)
r = a.get("result") or {}
check(a.get("ok") and r.get("sheets") == ["Limits Report 1"], "the cancelled reports are written: %r" % a)
check(until(lambda: running() is None, 10), "the snapshot no longer shows the reports")


def report_cell(cell):
    got = c.call("cell.get", {"cell": cell, "sheet": "Limits Report 1"})
    return (got.get("result") or {}).get("value")


check(report_cell("B7") == "Variable Cell" and report_cell("B8") == "$E$1"
      and report_cell("B%d" % (7 + N)) == "$E$%d" % N,
      "the report lists the 200 variable cells: %r, %r" % (report_cell("B7"), report_cell("B8")))

finish(c, proc, wm, failures, log)
