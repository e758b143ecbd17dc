# -*- coding: utf-8 -*-
# Copyright: 2026 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    # The options that say how kmm reaches the controller, the same in every module.
    DOCUMENTATION = r'''
options:
  tcp:
    description:
      - The controller's Modbus TCP address, C(HOST) or C(HOST:PORT) (kmm's default port 8899).
      - Exactly one of I(tcp), I(tls), I(port) and I(rtu_tcp) is given.
    type: str
  tls:
    description:
      - The Modbus/TCP Security address, C(HOST) or C(HOST:PORT) (port 802 when none is given), for
        example a gateway's C(kmm serve --tls) front (kmm's C(--tls)).
      - TLS 1.2 or newer only; the server's certificate must chain to I(tls_ca) and name C(HOST) or
        I(tls_server_name).
      - The role the gateway grants the client certificate is not visible in TLS; a request the role
        does not allow fails with kmm's message (exception 01) and nothing reaches the bus.
    type: str
  tls_ca:
    description:
      - The CA file (PEM) the server's certificate must chain to; required with I(tls) (the system's
        CAs are not used).
    type: path
  tls_cert:
    description:
      - The client's certificate file (PEM), which carries its role; given together with I(tls_key).
    type: path
  tls_key:
    description:
      - The client's private key file (PEM) on the gateway, for I(tls_cert).
    type: path
  tls_key_passphrase_file:
    description:
      - A file whose first line is the passphrase of an encrypted I(tls_key); the passphrase itself is
        never an option.
      - Without it an encrypted key fails the task with kmm's message, as there is no terminal to ask on.
    type: path
  tls_server_name:
    description:
      - The name the server's certificate must carry when it is not the C(HOST) of I(tls).
    type: str
  rtu_tcp:
    description:
      - C(HOST:PORT) of a serial device server that passes Modbus RTU frames through TCP
        (kmm's C(--rtu-tcp)).
    type: str
  port:
    description:
      - The serial port of the RS485 adapter on the gateway, for example C(/dev/ttyUSB0), or an
        adapter's serial number.
    type: str
  baud:
    description:
      - Baud rate of the serial port; kmm's default when not given.
    type: int
  parity:
    description:
      - Data bits, parity and stop bits of the serial port; kmm's default when not given.
    type: str
    choices: ['8N1', '8E1', '8O1', '8N2']
  unit:
    description:
      - The controller's Modbus address (1 to 247).
    type: int
    default: 2
  timeout_ms:
    description:
      - How long kmm waits for an answer, in milliseconds; kmm's default when not given.
    type: int
  retries:
    description:
      - How often a failed step is tried again, 0 to 10.
      - For reads and settings the whole kmm command is run again, 1 s later, when it ended with a link
        or device error before it wrote anything; a settings run that wrote a part and then failed is
        not repeated within the task (the next run writes only what is still missing).
      - For a firmware update kmm repeats failed steps itself, up to I(retries) times in all (C(kmm
        update --retries)); the update command is not run again.
    type: int
    default: 0
  kmm:
    description:
      - The path or name of the kmm program on the gateway.
      - Where it is missing, the module fails and names the Debian package C(korvante-kmm) to install.
    type: str
    default: kmm
requirements:
  - kmm from the Debian package C(korvante-kmm) (or C(korvante-modbus-master)) on the host the task runs on.
notes:
  - The module runs on the gateway that reaches the controllers, and calls kmm there with C(--json).
  - kmm's messages come in German unless C(KMM_LANG=en) is set in the task's environment.
  - kmm is called as C(kmm LINK OPTIONS --json COMMAND -- ARGUMENTS), so that no key, value or file name
    is taken for an option.
  - The values of I(tcp), I(tls), I(port), I(rtu_tcp), I(tls_server_name) and the I(tls_*) files are each
    one argument of kmm; one that is empty, holds a line break or begins with C(-) fails the task before
    kmm runs.
  - A kmm that is killed (by a signal, or reported with an exit status kmm never gives, as by C(timeout))
    while it may have written fails the task as changed, with a message that the outcome is unknown;
    read the controller before going on.
'''
