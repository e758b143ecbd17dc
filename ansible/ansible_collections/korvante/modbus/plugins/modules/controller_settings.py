#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: controller_settings
short_description: Brings the settings of an EV Ampliva charging controller to wanted values
version_added: 1.0.0
description:
  - Reads the controller, compares it with the wanted settings and writes only the settings that differ,
    with C(kmm set) (for I(settings)) or C(kmm restore) (for I(src)); kmm reads every written value back
    and the task fails when the controller reports another.
  - A run that was interrupted between two writes is completed by the next run, which writes only what
    is still missing.
author:
  - KORVANTE Service (@korvante)
extends_documentation_fragment:
  - korvante.modbus.connection
options:
  settings:
    description:
      - Wanted settings by catalog key (C(kmm read --json) lists them), each value as C(kmm set KEY=VALUE)
        takes it, a number or, for a code, one of its texts.
      - A key is lower-case letters, digits and C(_), beginning with a letter; any other key (an option
        such as C(--unit) above all) fails the task before kmm is started.
      - Exactly one of I(settings) and I(src) is given.
    type: dict
  src:
    description:
      - A settings file on the gateway, as C(kmm backup) writes it. Address, baud rate and parity in
        it are left as the controller has them.
      - A relative path is taken from the folder the module runs in (over a local connection the
        playbook's); a name beginning with C(-) is a file name like any other.
    type: path
attributes:
  check_mode:
    support: full
    description: Reads the controller and reports what would be written, writing nothing (C(kmm --dry-run)).
  diff_mode:
    support: full
    description: The differing settings, before and after, by key.
'''

EXAMPLES = r'''
- name: Backup current and standby as the fleet has them
  korvante.modbus.controller_settings:
    tcp: 10.1.0.20
    unit: 3
    settings:
      backup_current: 6000
      standby: 1
      backup_mode: Backup-Ladestrom wird nach Neustart geladen

- name: The settings of a reference controller, from a file on the gateway
  korvante.modbus.controller_settings:
    port: /dev/ttyUSB0
    unit: 4
    src: /etc/korvante/site-a.json
    retries: 2
'''

RETURN = r'''
changed:
  description: Whether settings were written (in check mode, whether they would be).
  returned: always
  type: bool
changes:
  description: The settings that differ(ed), with the raw values before and after and their texts.
  returned: success
  type: list
  elements: dict
  sample: [{"key": "backup_current", "before": 6000, "after": 7000, "before_text": "6000", "after_text": "7000"}]
diff:
  description: The differing settings by key, before and after (raw values).
  returned: always
  type: dict
  sample: {"before": {"backup_current": 6000}, "after": {"backup_current": 7000}}
rc:
  description: kmm's exit status (on failure).
  returned: failed
  type: int
  sample: 2
'''

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.six import string_types
from ansible_collections.korvante.modbus.plugins.module_utils.kmm import (
    CATALOG_KEY, CONNECTION_MUTUALLY_EXCLUSIVE, CONNECTION_REQUIRED_ONE_OF, EXIT_DONE, Kmm, connection_argument_spec)


def assignment(key, value):
    if isinstance(value, bool):
        value = int(value)
    if not isinstance(value, (int, string_types)):
        return None
    return '%s=%s' % (key, value)


def diff_of(changes):
    before = {}
    after = {}
    for change in changes:
        before[change['key']] = change.get('before')
        after[change['key']] = change.get('after')
    return dict(before=before, after=after)


def main():
    argument_spec = connection_argument_spec()
    argument_spec.update(
        settings=dict(type='dict'),
        src=dict(type='path'),
    )
    module = AnsibleModule(
        argument_spec=argument_spec,
        mutually_exclusive=CONNECTION_MUTUALLY_EXCLUSIVE + [('settings', 'src')],
        required_one_of=CONNECTION_REQUIRED_ONE_OF + [('settings', 'src')],
        supports_check_mode=True,
    )
    kmm = Kmm(module)
    if module.params['settings'] is not None:
        if not module.params['settings']:
            module.fail_json(msg='settings is empty: name at least one setting')
        command = 'set'
        arguments = []
        for key in sorted(module.params['settings']):
            if not CATALOG_KEY.match(key):
                module.fail_json(msg='setting %r is not a catalog key (lower-case letters, digits and _, beginning '
                                 'with a letter; kmm read --json lists them)' % key)
            item = assignment(key, module.params['settings'][key])
            if item is None:
                module.fail_json(msg='setting %s: a number or a text, not %r' % (key, module.params['settings'][key]))
            arguments.append(item)
    else:
        command = 'restore'
        arguments = [module.params['src']]
    options = ['--dry-run'] if module.check_mode else []
    rc, result = kmm.run(command, arguments, options, tries=module.params['retries'] + 1,
                         writes=not module.check_mode)
    changes = result.get('changes', [])
    if rc != EXIT_DONE:
        kmm.fail(rc, result, changed=bool(result.get('changed')), changes=changes, diff=diff_of(changes))
    changed = bool(changes) if module.check_mode else bool(result.get('changed'))
    module.exit_json(changed=changed, changes=changes, diff=diff_of(changes))


if __name__ == '__main__':
    main()
