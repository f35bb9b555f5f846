"""Real X input and window captures for the window tests, straight through Xlib and XTest.

The pointer and keys go to the X server as a person's would (XTest), each call flushed, so
its time is known to the millisecond; a capture reads the window's pixels with XGetImage.
Only the Python standard library: ctypes over libX11 and libXtst."""
import ctypes
import struct
import zlib

_x = ctypes.CDLL("libX11.so.6")
_t = ctypes.CDLL("libXtst.so.6")

_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XKeysymToKeycode.restype = ctypes.c_ubyte
_x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XStringToKeysym.restype = ctypes.c_ulong
_x.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_int, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_ulong)]
_x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                  ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_void_p)]
_t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_ulong]
_t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Display:
    """One connection to the X server that the tests' input and captures go through."""

    def __init__(self, name=None):
        self.d = _x.XOpenDisplay(name.encode() if name else None)
        if not self.d:
            raise SystemExit("no X display")
        self.root = _x.XDefaultRootWindow(self.d)

    def origin(self, window):
        """The window's top-left corner in the root window's coordinates."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x.XTranslateCoordinates(self.d, int(window), self.root, 0, 0, ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(child))
        return x.value, y.value

    def focus(self):
        """The window that has the keyboard focus, as the X server routes keys (0 for none)."""
        w, revert = ctypes.c_ulong(), ctypes.c_int()
        _x.XGetInputFocus(self.d, ctypes.byref(w), ctypes.byref(revert))
        return w.value

    def window_manager(self):
        """Whether a window manager runs: it names its check window on the root window, as the
        desktop's standard asks, once it has taken over the screen."""
        atom = _x.XInternAtom(self.d, b"_NET_SUPPORTING_WM_CHECK", 0)
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        n, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        _x.XGetWindowProperty(self.d, self.root, atom, 0, 1, 0, 0, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                              ctypes.byref(data))
        if data.value:
            _x.XFree(data)
        return n.value > 0

    def move(self, x, y):
        _t.XTestFakeMotionEvent(self.d, -1, int(x), int(y), 0)
        _x.XFlush(self.d)

    def button(self, down, number=1):
        _t.XTestFakeButtonEvent(self.d, number, 1 if down else 0, 0)
        _x.XFlush(self.d)

    def keycode(self, name):
        code = _x.XKeysymToKeycode(self.d, _x.XStringToKeysym(name.encode()))
        if not code:
            raise SystemExit("no key code for " + name)
        return code

    def key(self, name, down):
        _t.XTestFakeKeyEvent(self.d, self.keycode(name), 1 if down else 0, 0)
        _x.XFlush(self.d)

    def tap(self, name, *mods):
        """A key pressed and released with the modifier keys (X key names) held around it."""
        for m in mods:
            self.key(m, True)
        self.key(name, True)
        self.key(name, False)
        for m in reversed(mods):
            self.key(m, False)

    def sync(self):
        _x.XSync(self.d, 0)

    def capture(self, window, width, height):
        """The window's pixels as bytes of BGRX, rows top first (None when it is not mapped)."""
        p = _x.XGetImage(self.d, int(window), 0, 0, width, height, _ALL_PLANES, _ZPIXMAP)
        if not p:
            return None
        img = _XImage.from_address(p)
        try:
            if img.bits_per_pixel != 32:
                raise SystemExit("captures need a 32-bit visual, got %d" % img.bits_per_pixel)
            rows = [ctypes.string_at(img.data + y * img.bytes_per_line, width * 4)
                    for y in range(height)]
        finally:
            _x.XFree(ctypes.c_void_p(img.data))
            _x.XFree(ctypes.c_void_p(p))
        return b"".join(rows)


def dark_share(pixels, step=37):
    """The share of sampled pixels that are near black (all three channels below 48)."""
    n = dark = 0
    for i in range(0, len(pixels) - 3, 4 * step):
        n += 1
        if pixels[i] < 48 and pixels[i + 1] < 48 and pixels[i + 2] < 48:
            dark += 1
    return dark / max(n, 1)


def write_png(path, pixels, width, height):
    """Writes a capture (BGRX rows) as an RGB PNG."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = pixels[y * width * 4:(y + 1) * width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        raw += rgb

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))
