#!/usr/bin/env python3
"""A stand-in for a gateway that grants the role "read": Modbus TCP on 127.0.0.1, every request
whose function is not a read answered with exception 01 (nothing passes on), the reads passed on
to the controller at TARGET_PORT. Prints "listening on PORT" once it listens.
Usage: refusing-relay.py TARGET_PORT"""
import socket
import sys
import threading

READS = {1, 2, 3, 4, 7, 11, 12, 17, 20, 24, 43}
ILLEGAL_FUNCTION = 1


def receive(sock, count):
    data = b""
    while len(data) < count:
        part = sock.recv(count - len(data))
        if not part:
            raise ConnectionError("closed")
        data += part
    return data


def message(sock):
    header = receive(sock, 7)
    length = int.from_bytes(header[4:6], "big")
    return header + receive(sock, length - 1)


def serve(client, target_port):
    with client, socket.create_connection(("127.0.0.1", target_port)) as controller:
        try:
            while True:
                request = message(client)
                function = request[7]
                if function in READS:
                    controller.sendall(request)
                    client.sendall(message(controller))
                else:
                    refusal = request[0:4] + (3).to_bytes(2, "big") + request[6:7]
                    client.sendall(refusal + bytes([function | 0x80, ILLEGAL_FUNCTION]))
        except (ConnectionError, OSError):
            pass


def main():
    target_port = int(sys.argv[1])
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen()
    print("listening on %d" % server.getsockname()[1], flush=True)
    while True:
        client, _ = server.accept()
        threading.Thread(target=serve, args=(client, target_port), daemon=True).start()


if __name__ == "__main__":
    main()
