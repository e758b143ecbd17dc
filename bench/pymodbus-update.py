#!/usr/bin/python3
"""What a technician would script instead of kmm: the same transactions as `kmm update` and
`kmm read`, with pymodbus, against one controller. Prints one line: `seconds blocks`.

usage: pymodbus-update.py (--tcp HOST:PORT | --rtu-tcp HOST:PORT | --port DEVICE --baud B) [--unit N]
                          (update IMAGE | read)
"""
import argparse
import sys
import time

from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.transaction import ModbusRtuFramer

# Start address and quantity of each read and write of the update chain (addresses count bytes).
IDENTITY = (1, 12)
STATUS = (25, 43)
EXTENDED = (117, 15)
START_BOOTLOADER = 115
UPDATE_COMMAND = 501
BLOCK = 503
BLOCK_BYTES = 64
BOOTLOADER_MODE = 0


def read(client, unit, block):
    answer = client.read_holding_registers(block[0], block[1], slave=unit)
    if answer.isError():
        raise RuntimeError(f"read {block}: {answer}")
    return answer.registers


def write(client, unit, address, values):
    answer = client.write_registers(address, values, slave=unit)
    if answer.isError():
        raise RuntimeError(f"write {address}: {answer}")


def read_chain(client, unit):
    read(client, unit, IDENTITY)
    read(client, unit, STATUS)
    read(client, unit, EXTENDED)


def update(client, unit, image):
    read_chain(client, unit)
    write(client, unit, START_BOOTLOADER, [1])
    while read(client, unit, IDENTITY)[0] != BOOTLOADER_MODE:
        pass
    write(client, unit, UPDATE_COMMAND, [1])
    blocks = len(image) // BLOCK_BYTES
    for n in range(blocks):
        chunk = image[n * BLOCK_BYTES:(n + 1) * BLOCK_BYTES]
        write(client, unit, BLOCK, [chunk[i] << 8 | chunk[i + 1] for i in range(0, BLOCK_BYTES, 2)])
    write(client, unit, UPDATE_COMMAND, [2])
    read_chain(client, unit)
    return blocks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tcp")
    parser.add_argument("--rtu-tcp")
    parser.add_argument("--port")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--unit", type=int, default=2)
    parser.add_argument("command", choices=["update", "read"])
    parser.add_argument("image", nargs="?")
    args = parser.parse_args()
    if args.tcp:
        host, port = args.tcp.rsplit(":", 1)
        client = ModbusTcpClient(host, port=int(port), timeout=2)
    elif args.rtu_tcp:
        host, port = args.rtu_tcp.rsplit(":", 1)
        client = ModbusTcpClient(host, port=int(port), timeout=2, framer=ModbusRtuFramer)
    else:
        client = ModbusSerialClient(args.port, baudrate=args.baud, timeout=2)
    start = time.monotonic()
    if not client.connect():
        sys.exit("no connection")
    blocks = 0
    if args.command == "update":
        with open(args.image, "rb") as f:
            blocks = update(client, args.unit, f.read())
    else:
        read_chain(client, args.unit)
    client.close()
    print(f"{time.monotonic() - start:.4f} {blocks}")


if __name__ == "__main__":
    main()
