#!/usr/bin/env python3
"""A Modbus/TCP Security client on Python's ssl module (OpenSSL), standard library only.

Reads requests from its arguments, or one a line from stdin with --stdin (so a test can hold the
connection open), and prints "connected VERSION serial SERIAL" (the gateway's certificate), then one
line per answer: "ok HEX" or "exception XX". Exit status: 0 when
every answer came, 4 when the handshake or the connection failed (the reason on stderr).

  mbap-tls-client.py --port P --ca CA [--cert C --key K] [--tls-max 1.1] [--unit U] REQUEST...
  REQUEST: read:START:COUNT (function 3) | write:START:VALUE (function 6) | write16:START:V1,V2,...
"""
import argparse
import socket
import ssl
import struct
import sys


def pdu_of(request):
    kind, start, rest = request.split(":")
    start = int(start, 0)
    if kind == "read":
        return struct.pack(">BHH", 3, start, int(rest, 0))
    if kind == "write":
        return struct.pack(">BHH", 6, start, int(rest, 0))
    if kind == "write16":
        values = [int(v, 0) for v in rest.split(",")]
        return struct.pack(">BHHB", 16, start, len(values), 2 * len(values)) + b"".join(
            struct.pack(">H", v) for v in values)
    raise ValueError("unknown request " + request)


def receive(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise ConnectionError("connection closed by the gateway")
        data += chunk
    return data


def ask(connection, transaction, unit, pdu):
    connection.sendall(struct.pack(">HHHB", transaction, 0, len(pdu) + 1, unit) + pdu)
    header = receive(connection, 7)
    answer_transaction, protocol, length, answer_unit = struct.unpack(">HHHB", header)
    if answer_transaction != transaction or protocol != 0 or answer_unit != unit or not 2 <= length <= 254:
        raise ConnectionError("answer does not match its request")
    body = receive(connection, length - 1)
    if body[0] & 0x80:
        return "exception %02X" % body[1]
    return "ok " + body.hex()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--tls-max", choices=["1.1", "1.2", "1.3"])
    parser.add_argument("--stdin", action="store_true")
    parser.add_argument("requests", nargs="*")
    options = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.load_verify_locations(options.ca)
    if options.cert:
        context.load_cert_chain(options.cert, options.key)
    if options.tls_max:
        version = {"1.1": ssl.TLSVersion.TLSv1_1, "1.2": ssl.TLSVersion.TLSv1_2, "1.3": ssl.TLSVersion.TLSv1_3}
        if options.tls_max == "1.1":
            # Offer only TLS 1.1: OpenSSL's own floor would otherwise refuse it before the gateway can.
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = version["1.1"]
        context.maximum_version = version[options.tls_max]
    try:
        raw = socket.create_connection((options.host, options.port), timeout=10)
        with context.wrap_socket(raw, server_hostname=options.host) as connection:
            print("connected %s serial %s" % (connection.version(), connection.getpeercert()["serialNumber"]), flush=True)
            requests = (line.strip() for line in sys.stdin) if options.stdin else iter(options.requests)
            for transaction, request in enumerate(requests, start=1):
                if request:
                    print(ask(connection, transaction, options.unit, pdu_of(request)), flush=True)
    except (OSError, ssl.SSLError, ConnectionError) as error:
        print("refused: %s" % error, file=sys.stderr, flush=True)
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main())
