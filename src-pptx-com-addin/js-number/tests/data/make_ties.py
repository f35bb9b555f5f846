#!/usr/bin/env python3
"""Writes ties.txt: doubles at and around half-way points, each with a digit
count and its fixed-point text under the three tie rules, as Python's exact
decimal arithmetic gives them. Rerun to change the cases; the file is kept."""
import random
import struct
from decimal import Decimal, getcontext, ROUND_HALF_UP, ROUND_HALF_EVEN, ROUND_HALF_DOWN

random.seed(20261218)
getcontext().prec = 2000


def bits(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def text(x, places, rule):
    q = Decimal(1).scaleb(-places)
    return format(Decimal(x).copy_abs().quantize(q, rounding=rule), 'f')


cases = []
# Exact ties: odd multiples of 2^-k that end in a 5 at the rounded place.
for _ in range(150):
    k = random.randint(1, 60)
    n = random.randint(0, 2**40) * 2 + 1
    x = n / 2**k
    # A tie at place d: the expansion has k fraction digits, ending in 5.
    cases.append((x, k - 1))
# Neighbours of ties and plain random values.
for _ in range(80):
    k = random.randint(1, 50)
    x = (random.randint(0, 2**30) * 2 + 1) / 2**k
    up = struct.unpack('<d', struct.pack('<Q', bits(x) + 1))[0]
    down = struct.unpack('<d', struct.pack('<Q', bits(x) - 1))[0]
    cases.append((up, k - 1))
    cases.append((down, k - 1))
for _ in range(80):
    x = struct.unpack('<d', struct.pack('<Q', random.getrandbits(63)))[0]
    if x != x or x in (float('inf'),) or x >= 1e21:
        continue
    cases.append((x, random.randint(0, 40)))
cases.append((5e-324, 1074))
cases.append((5e-324, 1073))
with open('ties.txt', 'w') as out:
    out.write('# bits of the double (hex), places, half-up, half-even, half-down\n')
    for x, places in cases:
        out.write('%016x %d %s %s %s\n' % (bits(x), places, text(x, places, ROUND_HALF_UP),
                                           text(x, places, ROUND_HALF_EVEN), text(x, places, ROUND_HALF_DOWN)))
