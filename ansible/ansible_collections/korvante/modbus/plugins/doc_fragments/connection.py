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
      - Exactly one of I(tcp), I(port) and I(rtu_tcp) is given.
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
  - A kmm that is killed (by a signal, or reported with an exit status kmm never gives, as by C(timeout))
    while it may have written fails the task as changed, with a message that the outcome is unknown;
    read the controller before going on.
'''
