"""A control-channel client for the transport tests: each case opens its own connection to
127.0.0.1:PORT, writes raw bytes and reads answer lines until the server closes or a line
count is reached. Prints one JSON line per answer, "CLOSED" when the server closed."""
import json
import socket
import sys

port = int(sys.argv[1])
case = sys.argv[2]


def conn():
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(240)
    return s


def read_lines(s, count=None):
    buf = bytearray()
    out = []
    while count is None or len(out) < count:
        try:
            chunk = s.recv(1 << 20)
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            out.append("CLOSED")
            break
        start = len(buf)
        buf += chunk
        while (count is None or len(out) < count):
            nl = buf.find(b"\n", start)
            if nl < 0:
                break
            out.append(buf[:nl].decode())
            del buf[:nl + 1]
            start = 0
    return out


def show(lines):
    for l in lines:
        print(l)


if case == "raw":
    # argv[3]: the bytes to send, in hexadecimal; argv[4]: answers expected before the
    # connection should still be open (then it is closed by us), or "close" to read to the end.
    s = conn()
    s.sendall(bytes.fromhex(sys.argv[3]))
    if sys.argv[4] == "close":
        show(read_lines(s))
    else:
        show(read_lines(s, int(sys.argv[4])))
elif case == "eof-after":
    s = conn()
    s.sendall(bytes.fromhex(sys.argv[3]))
    s.shutdown(socket.SHUT_WR)
    show(read_lines(s))
elif case == "huge":
    n = 67108864
    s = conn()
    head = b'{"method":"size","params":"'
    body = head + b"a" * (n - len(head) - 2) + b'"}'
    assert len(body) == n
    s.sendall(body + b"\n")
    line = read_lines(s, 1)[0]
    print(line)
    s.sendall(b"a" * (n + 1))
    show(read_lines(s))
elif case == "cap":
    # argv[3] connections, each answered once and then idle, and one more client; prints the
    # newcomer's answer, then what the connection idle longest got.
    held = [conn() for _ in range(int(sys.argv[3]))]
    for h in held:
        h.sendall(b'{"method":"echo","id":1}\n')
        read_lines(h, 1)
    extra = conn()
    extra.sendall(b'{"method":"echo","id":2}\n')
    show(read_lines(extra, 1))
    held[0].settimeout(3)
    try:
        show(read_lines(held[0]))
    except TimeoutError:
        print("OPEN")
    for h in held:
        h.close()
elif case == "cap-busy":
    # argv[3] connections each in the middle of a request line, and one more client; prints
    # the newcomer's answer.
    held = [conn() for _ in range(int(sys.argv[3]))]
    for h in held:
        h.sendall(b'{"method":')
    extra = conn()
    extra.sendall(b'{"method":"echo","id":2}\n')
    show(read_lines(extra, 1))
    for h in held:
        h.close()
elif case == "stalled":
    # argv[3] connections each send half a request line and then a blank every 0.2 s, never
    # ending it; then one more client asks, waiting at most argv[4] seconds (the server's
    # limit). Prints the newcomer's answer, what the connection that stalled first got, and
    # what the next one got while still trickling.
    import threading
    import time
    limit = float(sys.argv[4])
    held = []
    for _ in range(int(sys.argv[3])):
        h = conn()
        h.sendall(b'{"method":')
        held.append(h)
        time.sleep(0.01)
    stop = threading.Event()

    def trickle():
        while not stop.wait(0.2):
            for h in held:
                try:
                    h.sendall(b" ")
                except OSError:
                    pass

    t = threading.Thread(target=trickle)
    t.start()
    extra = conn()
    extra.settimeout(limit)
    extra.sendall(b'{"method":"echo","id":17}\n')
    try:
        show(read_lines(extra, 1))
    except TimeoutError:
        print("NOT SERVED")
    show(read_lines(held[0]))
    show(read_lines(held[1]))
    stop.set()
    t.join()
    for h in held:
        h.close()
elif case == "idle":
    # Connects and sends argv[3] requests, then nothing; prints what comes until the close.
    s = conn()
    for i in range(int(sys.argv[3])):
        s.sendall(b'{"method":"echo","id":%d}\n' % i)
    show(read_lines(s))
elif case == "budget":
    # Three clients each send 60 MiB of one request, all at once; only then do they end their
    # lines. Prints each one's outcome, sorted.
    import threading
    part = b'{"method":"size","params":"' + b"a" * (60 << 20)
    barrier = threading.Barrier(3)
    outcomes = []

    def one():
        s = conn()
        try:
            s.sendall(part)
        except OSError:
            pass
        barrier.wait()
        try:
            s.sendall(b'"}\n')
        except OSError:
            pass
        lines = read_lines(s, 1)
        if lines[0].startswith('{"error"'):
            lines += read_lines(s)
        outcomes.append(" / ".join(lines))
        s.close()

    threads = [threading.Thread(target=one) for _ in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    show(sorted(outcomes))
elif case == "burst":
    # argv[3] connections, each sending a request that would change the window: the even ones
    # close at once (their socket becomes an orphan the server may see only afterwards), the
    # odd ones end their stream and wait for whatever comes. Prints how many answers came.
    answers = 0
    for i in range(int(sys.argv[3])):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b'{"method":"echo","id":%d}\n' % i)
        if i % 2 == 0:
            s.close()
            continue
        s.settimeout(30)
        try:
            s.shutdown(socket.SHUT_WR)
        except OSError:
            # The server refused and closed before this side ended its stream: no answer.
            s.close()
            continue
        answers += sum(1 for l in read_lines(s) if l != "CLOSED")
        s.close()
    print("answers", answers)
elif case == "burst-close":
    # argv[3] connections that each send a request and close at once, for a server that is
    # held stopped meanwhile, so that it meets every one only once it is an orphan.
    for i in range(int(sys.argv[3])):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b'{"method":"echo","id":%d}\n' % i)
        s.close()
    print("sent")
