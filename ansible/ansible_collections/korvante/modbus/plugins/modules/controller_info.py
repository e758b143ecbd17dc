#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: controller_info
short_description: Reads the identity, status and settings of an EV Ampliva charging controller
version_added: 1.0.0
description:
  - Runs C(kmm read) on the gateway and returns what the controller reports, by catalog key.
  - Reads only; nothing is written to the controller.
author:
  - KORVANTE Service (@korvante)
extends_documentation_fragment:
  - korvante.modbus.connection
attributes:
  check_mode:
    support: full
    description: The module only reads, in check mode as well.
  diff_mode:
    support: none
    description: Nothing changes, so there is no difference to show.
'''

EXAMPLES = r'''
- name: Read the controller at address 3 behind the site's Modbus TCP gateway
  korvante.modbus.controller_info:
    tcp: 10.1.0.20:502
    unit: 3
  register: controller

- name: Show its software version
  ansible.builtin.debug:
    msg: "{{ controller.identity.software_version }}"

- name: Read a controller through the site gateway's Modbus/TCP Security front, with a technician's certificate
  korvante.modbus.controller_info:
    tls: gateway.site:802
    tls_ca: /etc/korvante/site-ca.crt
    tls_cert: /etc/korvante/techniker.crt
    tls_key: /etc/korvante/techniker.key
    unit: 3

- name: Read a controller on the gateway's RS485 adapter
  korvante.modbus.controller_info:
    port: /dev/ttyUSB0
    baud: 19200
    parity: 8E1
    unit: 5
'''

RETURN = r'''
identity:
  description: The rows that say which controller it is, by catalog key (raw values; serial number as hex).
  returned: success
  type: dict
  sample: {"identification": 42953, "product_type": 1, "software_version": 4, "serial_number": "4556412D"}
status:
  description: The status rows by catalog key (raw values).
  returned: success
  type: dict
  sample: {"fault_state": 0, "charge_state": 2, "temperature": 31}
settings:
  description: The settings by catalog key, as the settings option of korvante.modbus.controller_settings takes them.
  returned: success
  type: dict
  sample: {"backup_current": 6000, "standby": 1}
variant:
  description: C(standard) or C(basic).
  returned: success
  type: str
  sample: standard
bootloader:
  description: Whether the controller waits in its bootloader (no firmware running).
  returned: success
  type: bool
  sample: false
diff:
  description: Always empty; reading changes nothing.
  returned: always
  type: dict
  sample: {}
rc:
  description: kmm's exit status (on failure).
  returned: failed
  type: int
  sample: 1
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.korvante.modbus.plugins.module_utils.kmm import (
    CONNECTION_MUTUALLY_EXCLUSIVE, CONNECTION_REQUIRED_ONE_OF, EXIT_DONE, Kmm, connection_argument_spec)


def main():
    module = AnsibleModule(
        argument_spec=connection_argument_spec(),
        mutually_exclusive=CONNECTION_MUTUALLY_EXCLUSIVE,
        required_one_of=CONNECTION_REQUIRED_ONE_OF,
        supports_check_mode=True,
    )
    kmm = Kmm(module)
    rc, result = kmm.run('read', tries=module.params['retries'] + 1, writes=False)
    if rc != EXIT_DONE:
        kmm.fail(rc, result)
    module.exit_json(
        changed=False,
        diff={},
        identity=result.get('identity', {}),
        status=result.get('status', {}),
        settings=result.get('settings', {}),
        variant=result.get('variant'),
        bootloader=result.get('bootloader', False),
    )


if __name__ == '__main__':
    main()
