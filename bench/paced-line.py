#!/usr/bin/env python3
"""An RS485 line with its timing, between two pseudo-terminals: every byte written at one end arrives
at the other as late as the baud rate makes it, and the two directions share the one half-duplex
line, so a byte waits for the bytes before it in either direction. Bench helper (python3 stdlib).

  paced-line.py --baud 115200 END_A END_B     (each END the far side of a socat pty pair)

Prints "line ready" on stdout once both ends are open; ends on SIGTERM or SIGINT.
"""

import argparse
import os
import select
import signal
import sys
import termios
import time
import tty


def open_end(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    tty.setraw(fd, termios.TCSANOW)
    return fd


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--baud', type=int, default=115200)
    parser.add_argument('--bits', type=int, default=10, help='bits per character on the line (8N1: 10)')
    parser.add_argument('ends', nargs=2)
    args = parser.parse_args()
    byte_s = args.bits / args.baud
    fds = [open_end(path) for path in args.ends]
    other = {fds[0]: fds[1], fds[1]: fds[0]}
    pending = []  # (due, fd, bytes), in the order the line carries them
    line_free = 0.0
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    print('line ready', flush=True)
    while not stop:
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            dummy, fd, data = pending.pop(0)
            while data:
                try:
                    data = data[os.write(fd, data):]
                except BlockingIOError:
                    select.select([], [fd], [], 0.01)
        timeout = max(0.0, pending[0][0] - now) if pending else 0.5
        try:
            readable, dummy, dummy = select.select(fds, [], [], timeout)
        except InterruptedError:
            continue
        for fd in readable:
            try:
                data = os.read(fd, 4096)
            except (BlockingIOError, OSError):
                continue
            if not data:
                continue
            start = max(time.monotonic(), line_free)
            line_free = start + len(data) * byte_s
            pending.append((line_free, other[fd], data))
    return 0


if __name__ == '__main__':
    sys.exit(main())
