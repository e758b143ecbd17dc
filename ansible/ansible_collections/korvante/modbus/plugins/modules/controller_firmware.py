#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: controller_firmware
short_description: Brings an EV Ampliva charging controller to a wanted firmware version
version_added: 1.0.0
description:
  - Loads the firmware image into the controller with C(kmm update) when its software version is not
    I(version) (or it waits in its bootloader), and reads the version again afterwards; the task fails
    when the controller then reports another version.
  - A controller that already runs I(version) is left alone.
author:
  - KORVANTE Service (@korvante)
extends_documentation_fragment:
  - korvante.modbus.connection
options:
  image:
    description:
      - The firmware image on the gateway (a whole number of 64-byte blocks, at most 65535 of them, as the
        bootloader counts its blocks in 16 bits).
    type: path
    required: true
  version:
    description:
      - The software version the image brings, as the controller reports it (C(software_version)).
    type: int
    required: true
attributes:
  check_mode:
    support: full
    description: Reads the controller's version and reports whether it would be updated.
  diff_mode:
    support: full
    description: The software version before and after.
'''

EXAMPLES = r'''
- name: Firmware 5 on every controller of the site
  korvante.modbus.controller_firmware:
    tcp: "{{ gateway_modbus }}"
    unit: "{{ item }}"
    image: /var/lib/korvante/ampliva-5.bin
    version: 5
    retries: 20
  loop: "{{ controller_units }}"
'''

RETURN = r'''
changed:
  description: Whether the image was loaded (in check mode, whether it would be).
  returned: always
  type: bool
version_before:
  description: The software version the controller reported before.
  returned: success
  type: int
  sample: 4
version_after:
  description: The software version read after the update (or the unchanged one).
  returned: success
  type: int
  sample: 5
blocks:
  description: The number of 64-byte blocks sent.
  returned: when changed and not in check mode
  type: int
  sample: 2048
diff:
  description: The software version before and after.
  returned: always
  type: dict
  sample: {"before": {"software_version": 4}, "after": {"software_version": 5}}
rc:
  description: kmm's exit status (on failure).
  returned: failed
  type: int
  sample: 1
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.korvante.modbus.plugins.module_utils.kmm import (
    CONNECTION_MUTUALLY_EXCLUSIVE, CONNECTION_REQUIRED_ONE_OF, EXIT_DONE, Kmm, connection_argument_spec)

BLOCK_BYTES = 64
# The bootloader counts the blocks it took in 16 bits (row 74); kmm refuses a longer image.
MAX_BLOCKS = 65535


def main():
    argument_spec = connection_argument_spec()
    argument_spec.update(
        image=dict(type='path', required=True),
        version=dict(type='int', required=True),
    )
    module = AnsibleModule(
        argument_spec=argument_spec,
        mutually_exclusive=CONNECTION_MUTUALLY_EXCLUSIVE,
        required_one_of=CONNECTION_REQUIRED_ONE_OF,
        supports_check_mode=True,
    )
    image = module.params['image']
    wanted = module.params['version']
    if wanted < 0 or wanted > 65535:
        module.fail_json(msg='version must be 0 to 65535, not %d' % wanted)
    kmm = Kmm(module)
    # Checked here too, so that check mode already refuses an image the update would refuse.
    if not os.path.isfile(image):
        module.fail_json(msg='firmware image %s not found on this host' % image)
    size = os.path.getsize(image)
    if size == 0 or size % BLOCK_BYTES != 0:
        module.fail_json(msg='firmware image %s has %d bytes, not a whole number of %d-byte blocks'
                         % (image, size, BLOCK_BYTES))
    if size > MAX_BLOCKS * BLOCK_BYTES:
        module.fail_json(msg='firmware image %s has %d bytes, more than the %d blocks of %d bytes the bootloader counts'
                         % (image, size, MAX_BLOCKS, BLOCK_BYTES))

    if module.check_mode:
        rc, result = kmm.run(['read'], tries=module.params['retries'] + 1)
        if rc != EXIT_DONE:
            kmm.fail(rc, result)
        before = result.get('identity', {}).get('software_version')
        changed = before != wanted or bool(result.get('bootloader'))
        after = wanted if changed else before
        module.exit_json(changed=changed, version_before=before, version_after=after,
                         diff=dict(before=dict(software_version=before), after=dict(software_version=after)))

    arguments = ['update', image, '--if-version-differs', str(wanted)]
    if module.params['retries'] > 0:
        arguments += ['--retries', str(module.params['retries'])]
    rc, result = kmm.run(arguments)
    before = result.get('version_before')
    after = result.get('version_after')
    diff = dict(before=dict(software_version=before), after=dict(software_version=after))
    if rc != EXIT_DONE:
        kmm.fail(rc, result, changed=bool(result.get('changed')), version_before=before, version_after=after,
                 diff=diff)
    returned = dict(changed=bool(result.get('changed')), version_before=before, version_after=after, diff=diff)
    if 'blocks' in result:
        returned['blocks'] = result['blocks']
    module.exit_json(**returned)


if __name__ == '__main__':
    main()
