#!/usr/bin/env python3
"""A Modbus TCP client for bench/serve-bench.sh (python3 stdlib): reads a simulated controller's serial
number (row 4, byte address 9, 8 registers, "EVA-SIM-000000NN" with NN its slave address) and checks that
every answer is the one to its own request: its transaction id, unit, function and byte count, and the
serial number of the unit asked.

  serve-client.py reader HOST:PORT UNIT SECONDS [DEPTH]   as fast as it can, DEPTH requests in flight
  serve-client.py poll HOST:PORT UNIT SECONDS INTERVAL_MS one request every INTERVAL_MS, answer times

Prints one JSON object: answers, wrong (answers that are not the one asked for), exceptions, and the
answer times in ms (median, p99, max).
"""

import json
import os
import socket
import struct
import sys
import time

SERIAL_ADDRESS = 9
SERIAL_REGISTERS = 8


def request(tid, unit):
    return struct.pack('>HHHBBHH', tid, 0, 6, unit, 3, SERIAL_ADDRESS, SERIAL_REGISTERS)


class Link(object):
    def __init__(self, address):
        host, port = address.rsplit(':', 1)
        # SERVE_CLIENT_SOURCE: the address to connect from (another loopback address, another client).
        source = os.environ.get('SERVE_CLIENT_SOURCE')
        self.sock = socket.create_connection((host, int(port)), timeout=10,
                                             source_address=(source, 0) if source else None)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b''

    def answer(self):
        """The next whole answer: (tid, unit, pdu)."""
        while True:
            if len(self.buffer) >= 7:
                tid, dummy, length, unit = struct.unpack('>HHHB', self.buffer[:7])
                if len(self.buffer) >= 6 + length:
                    pdu = self.buffer[7:6 + length]
                    self.buffer = self.buffer[6 + length:]
                    return tid, unit, pdu
            data = self.sock.recv(65536)
            if not data:
                raise EOFError('the gateway closed the connection')
            self.buffer += data


def judge(unit, tid, sent_tid, answer_unit, pdu, result):
    if pdu[:1] == b'\x83':
        result['exceptions'] += 1
        return
    want = ('%02d' % unit).encode()
    if (tid != sent_tid or answer_unit != unit or pdu[:2] != bytes([3, 2 * SERIAL_REGISTERS])
            or not pdu[2:].startswith(b'EVA-SIM-') or pdu[2:].rstrip(b'\0')[-2:] != want):
        result['wrong'] += 1
    else:
        result['answers'] += 1


def percentile(values, share):
    if not values:
        return None
    ordered = sorted(values)
    return round(ordered[min(len(ordered) - 1, int(share * len(ordered)))], 3)


def main():
    mode, address, unit, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    link = Link(address)
    result = dict(unit=unit, answers=0, wrong=0, exceptions=0)
    times = []
    tid = 0
    end = time.monotonic() + seconds
    if mode == 'reader':
        depth = int(sys.argv[5]) if len(sys.argv) > 5 else 1
        in_flight = []
        while time.monotonic() < end or in_flight:
            while len(in_flight) < depth and time.monotonic() < end:
                tid = (tid + 1) & 0xFFFF
                link.sock.sendall(request(tid, unit))
                in_flight.append((tid, time.monotonic()))
            answer_tid, answer_unit, pdu = link.answer()
            sent_tid, sent = in_flight.pop(0)
            times.append((time.monotonic() - sent) * 1000)
            judge(unit, answer_tid, sent_tid, answer_unit, pdu, result)
    elif mode == 'poll':
        interval = float(sys.argv[5]) / 1000
        due = time.monotonic()
        while due < end:
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            tid = (tid + 1) & 0xFFFF
            sent = time.monotonic()
            link.sock.sendall(request(tid, unit))
            answer_tid, answer_unit, pdu = link.answer()
            times.append((time.monotonic() - sent) * 1000)
            judge(unit, answer_tid, tid, answer_unit, pdu, result)
            due += interval
            if due < time.monotonic():  # late: the next one goes at once, none is skipped
                due = time.monotonic()
    else:
        sys.exit('serve-client.py: mode reader or poll, not %s' % mode)
    result.update(seconds=seconds, median_ms=percentile(times, 0.5), p99_ms=percentile(times, 0.99),
                  max_ms=round(max(times), 3) if times else None)
    print(json.dumps(result))
    return 0 if result['wrong'] == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
