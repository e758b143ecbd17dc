#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2027 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: gateway
short_description: Configures and runs kmm serve, the Modbus gateway of a site's RS485 bus
version_added: 1.1.0
description:
  - Writes the configuration of one gateway, C(/etc/korvante/kmm-serve-NAME.conf), from the options,
    which are the settings of C(kmm serve) with C(_) for C(-).
  - Validates it with C(kmm serve --check) before it is put in place; a configuration kmm refuses fails the
    task with kmm's message and nothing is written or started.
  - Enables the service C(kmm-serve@NAME) and starts it, or restarts it when the configuration changed.
  - With I(metrics) and I(file_sd_path), also writes the gateway's entry for Prometheus' file-based service
    discovery (C(file_sd_configs)), a JSON file with the metrics endpoint as target and the labels
    C(gateway), C(site) and I(labels); gather these files on the monitoring host.
author:
  - KORVANTE Service (@korvante)
attributes:
  check_mode:
    support: full
    description: Validates the configuration and reports what would change; writes, enables and starts nothing.
  diff_mode:
    support: full
    description: Shows the configuration file before and after, and the file_sd entry with I(file_sd_path).
options:
  name:
    description:
      - The gateway's name, which names its file and its service C(kmm-serve@NAME).
      - Letters, digits, C(_), C(.) and C(-).
    type: str
    required: true
  config_dir:
    description: Where the configuration goes.
    type: path
    default: /etc/korvante
  kmm:
    description: The program kmm, by name on the PATH or as a path.
    type: str
    default: kmm
  port:
    description:
      - The bus's serial port, a device path or an adapter's serial number (kmm's C(--port)).
      - Exactly one of I(port) and I(rtu_tcp) is given.
    type: str
  baud:
    description: The bus's baud rate.
    type: int
    choices: [2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200]
  parity:
    description: Data bits, parity and stop bits of the bus.
    type: str
    choices: ['8N1', '8E1', '8O1', '8N2', 'none', 'even', 'odd']
  rs485:
    description: Switches a native UART to the kernel's RS485 mode (RTS around sending).
    type: bool
  rs485_delay_before_ms:
    description: With I(rs485), milliseconds RTS is raised before the first byte.
    type: int
  rs485_delay_after_ms:
    description: With I(rs485), milliseconds RTS is held after the last byte.
    type: int
  rtu_tcp:
    description: C(HOST:PORT) of a serial device server on the bus, instead of I(port).
    type: str
  listen:
    description: Modbus TCP fronts, C(ADDR:PORT); with none, kmm serves C(127.0.0.1:502).
    type: list
    elements: str
  rtu_listen:
    description: RTU-over-TCP fronts, C(ADDR:PORT).
    type: list
    elements: str
  monitor:
    description: C(ADDR:PORT) that offers every bus byte, read only.
    type: str
  max_connections:
    description: Connections at once; more are refused at accept.
    type: int
  queue:
    description: Requests in flight per connection; more are answered busy (exception 06).
    type: int
  max_wait_ms:
    description: Upper bound of a unit's learned answer wait, in milliseconds.
    type: int
  read_retries:
    description: Further tries of a read without an answer; writes are never tried again.
    type: int
  broadcast:
    description: Forwards requests to unit 0 to the bus (never answered).
    type: bool
  audit:
    description:
      - The audit file (every write and refusal, appended); without it the audit goes to the journal.
      - The service may write only below C(/var/log/korvante/kmm-serve-NAME/), which systemd makes at its
        first start; C(kmm serve --check) refuses a file whose folder is missing, so on a new gateway make the
        folder first (M(ansible.builtin.file) with C(state=directory)).
    type: path
  metrics:
    description:
      - Serves C(GET /metrics) for Prometheus at C(ADDR:PORT) (a port alone stays on C(127.0.0.1)).
    type: str
  poll:
    description: With I(metrics), units whose status the gateway reads itself when no client did (C(1,3,5-8)).
    type: str
  poll_interval:
    description: The interval of I(poll) in seconds, 1 to 86400.
    type: int
  metrics_target:
    description:
      - C(HOST:PORT) at which Prometheus reaches I(metrics), for the file_sd entry, where it differs from the
        bind address (a NAT, a name instead of an address).
      - Without it, a specific address of I(metrics) is the target, and a wildcard one (C(0.0.0.0), C([::]))
        becomes this host's fully qualified name; a loopback one fails the task, as Prometheus could reach it
        only from the gateway itself.
    type: str
  file_sd_path:
    description:
      - Where the file_sd entry goes, e.g. C(/var/lib/korvante/file_sd/kmm-serve-NAME.json); without it none
        is written. Needs I(metrics).
    type: path
  site:
    description: The value of the label C(site) in the file_sd entry.
    type: str
  labels:
    description:
      - Further labels of the file_sd entry, name to value. Names follow Prometheus' rule
        (C([a-zA-Z_][a-zA-Z0-9_]*)), not beginning with C(__) and neither C(gateway) nor C(site), which
        come from I(name) and I(site); values are text of one line, not empty.
    type: dict
  client:
    description:
      - Who may do what, each C(ADDRESS[/PREFIX] ROLE [PRIORITY]); roles C(read), C(operate), C(service),
        priorities C(high), C(normal), C(low).
      - Loopback clients have C(service) unless listed; an address not listed is refused at connect.
    type: list
    elements: str
  tls:
    description:
      - Modbus/TCP Security fronts, C(ADDR[:PORT]) (port 802 unless given), beside the plain ones.
      - A client needs a certificate from I(tls_ca); its role comes from the certificate.
    type: list
    elements: str
  tls_ca:
    description: With I(tls), the CA (PEM) every client certificate must chain to.
    type: path
  tls_cert:
    description: With I(tls), the gateway's certificate (PEM).
    type: path
  tls_key:
    description:
      - With I(tls), the gateway's private key (PEM); readable by its owner only, or C(kmm serve --check)
        refuses it and nothing is written.
    type: path
  tls_key_passphrase_file:
    description: A file whose first line is the key's passphrase, readable by its owner only.
    type: path
  role:
    description:
      - Roles of the site for certificates, each C(NAME functions=LIST units=LIST addresses=LIST); a line
        naming C(read) or C(operate) narrows that role.
    type: list
    elements: str
  role_map:
    description: Certificate role names treated as another role, each C(CERTROLE ROLE).
    type: list
    elements: str
  tls_no_role:
    description: What a certificate without a role gets, C(refuse) (kmm's default) or a role.
    type: str
notes:
  - Needs C(kmm) from the Debian package C(korvante-kmm), which brings the unit C(kmm-serve@.service), and
    systemd's C(systemctl).
'''

EXAMPLES = r'''
- name: The site's gateway on its USB-RS485 adapter, for the energy manager and the office
  korvante.modbus.gateway:
    name: site
    port: /dev/ttyUSB0
    baud: 19200
    parity: 8E1
    listen:
      - 0.0.0.0:502
    monitor: 127.0.0.1:5020
    client:
      - 192.168.1.20 operate high
      - 192.168.1.0/24 read
      - 10.8.0.0/16 service

- name: The same bus behind Modbus/TCP Security, the roles from the certificates of the site's CA
  korvante.modbus.gateway:
    name: site
    port: /dev/ttyUSB0
    tls:
      - 0.0.0.0
    tls_ca: /etc/korvante/site-ca.crt
    tls_cert: /etc/korvante/gateway.crt
    tls_key: /etc/korvante/gateway.key
    role_map:
      - EnergyManager operate

- name: The gateway with its metrics, and its entry for Prometheus' file_sd, fetched later by the monitoring host
  korvante.modbus.gateway:
    name: site
    port: /dev/ttyUSB0
    metrics: 0.0.0.0:9502
    poll: 1-8
    metrics_target: gw-a.example.net:9502
    file_sd_path: /var/lib/korvante/file_sd/kmm-serve-site.json
    site: site-a
    labels:
      region: north
'''

RETURN = r'''
path:
  description: The configuration file.
  returned: always
  type: str
  sample: /etc/korvante/kmm-serve-site.conf
unit:
  description: The service.
  returned: always
  type: str
  sample: kmm-serve@site.service
config_changed:
  description: Whether the configuration file was (or in check mode would be) written.
  returned: success
  type: bool
  sample: true
service_actions:
  description: What was (or would be) done to the service, in order.
  returned: success
  type: list
  elements: str
  sample: [enable, restart]
effective:
  description: The effective settings as C(kmm serve --check) prints them.
  returned: success
  type: list
  elements: str
  sample: ["port = /dev/ttyUSB0", "baud = 19200"]
file_sd:
  description: The file_sd entry (a list of one target group), with I(file_sd_path).
  returned: success and file_sd_path given
  type: list
  elements: dict
  sample: [{"targets": ["gw-a.example.net:9502"], "labels": {"gateway": "site", "site": "site-a"}}]
file_sd_changed:
  description: Whether the file_sd entry was (or in check mode would be) written.
  returned: success
  type: bool
  sample: false
rc:
  description: kmm's exit status (when it refused the configuration).
  returned: failed
  type: int
  sample: 2
'''

import json
import os
import re
import socket
import tempfile

from ansible.module_utils.basic import AnsibleModule

# The settings in the order the file lists them, each with how its value is written.
SETTINGS = [
    ('port', 'str'), ('baud', 'int'), ('parity', 'str'), ('rs485', 'bool'),
    ('rs485_delay_before_ms', 'int'), ('rs485_delay_after_ms', 'int'), ('rtu_tcp', 'str'),
    ('listen', 'list'), ('rtu_listen', 'list'), ('monitor', 'str'), ('max_connections', 'int'),
    ('queue', 'int'), ('max_wait_ms', 'int'), ('read_retries', 'int'), ('broadcast', 'bool'),
    ('audit', 'str'), ('metrics', 'str'), ('poll', 'str'), ('poll_interval', 'int'), ('client', 'list'),
    ('tls', 'list'), ('tls_ca', 'str'), ('tls_cert', 'str'), ('tls_key', 'str'), ('tls_key_passphrase_file', 'str'),
    ('role', 'list'), ('role_map', 'list'), ('tls_no_role', 'str'),
]
NAME = re.compile(r'^[A-Za-z0-9_.-]+\Z')
# Prometheus' rule for a label name; names beginning with "__" are Prometheus' own.
LABEL_NAME = re.compile(r'^[a-zA-Z_][a-zA-Z0-9_]*\Z')
HOST_PORT = re.compile(r'^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9_.-]+):([0-9]{1,5})\Z')
HEADER = '# kmm serve: written by Ansible (korvante.modbus.gateway); changes here are overwritten.\n'


def argument_spec():
    options = dict(
        name=dict(type='str', required=True),
        config_dir=dict(type='path', default='/etc/korvante'),
        kmm=dict(type='str', default='kmm'),
        port=dict(type='str'),
        baud=dict(type='int', choices=[2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200]),
        parity=dict(type='str', choices=['8N1', '8E1', '8O1', '8N2', 'none', 'even', 'odd']),
        rs485=dict(type='bool'),
        rs485_delay_before_ms=dict(type='int'),
        rs485_delay_after_ms=dict(type='int'),
        rtu_tcp=dict(type='str'),
        listen=dict(type='list', elements='str'),
        rtu_listen=dict(type='list', elements='str'),
        monitor=dict(type='str'),
        max_connections=dict(type='int'),
        queue=dict(type='int'),
        max_wait_ms=dict(type='int'),
        read_retries=dict(type='int'),
        broadcast=dict(type='bool'),
        audit=dict(type='path'),
        metrics=dict(type='str'),
        poll=dict(type='str'),
        poll_interval=dict(type='int'),
        metrics_target=dict(type='str'),
        file_sd_path=dict(type='path'),
        site=dict(type='str'),
        labels=dict(type='dict'),
        client=dict(type='list', elements='str'),
        tls=dict(type='list', elements='str'),
        tls_ca=dict(type='path'),
        tls_cert=dict(type='path'),
        tls_key=dict(type='path', no_log=False),
        tls_key_passphrase_file=dict(type='path', no_log=False),
        role=dict(type='list', elements='str'),
        role_map=dict(type='list', elements='str'),
        tls_no_role=dict(type='str'),
    )
    return options


def render(module):
    """The configuration file for the module's options; a value that would break its line is refused."""
    lines = [HEADER]
    for option, kind in SETTINGS:
        value = module.params[option]
        if value is None:
            continue
        values = value if kind == 'list' else [value]
        for one in values:
            if kind == 'bool':
                text = 'yes' if one else 'no'
            else:
                text = str(one).strip()
            # A line break would add a setting of its own, a "#" would end the value.
            if not text or any(c in text for c in '\r\n#'):
                module.fail_json(msg='%s: %r is not a value of one line (no line break, no "#", not empty)'
                                 % (option, one))
            lines.append('%s = %s\n' % (option.replace('_', '-'), text))
    return ''.join(lines)


def kmm_path(module):
    name = module.params['kmm']
    if os.sep in name:
        path = name if os.path.isfile(name) and os.access(name, os.X_OK) else None
    else:
        path = module.get_bin_path(name)
    if path is None:
        module.fail_json(msg='kmm not found on this host (%s): install the Debian package korvante-kmm '
                             '(apt-get install korvante-kmm)' % name)
    return path


def check(module, kmm, content, path):
    """kmm serve --check on the content, from a file of the module's own; the effective settings. kmm's
    messages name the file to be written (PATH:LINE: ...), whose lines they are."""
    handle, draft = tempfile.mkstemp(prefix='kmm-serve-', suffix='.conf', dir=module.tmpdir)
    try:
        with os.fdopen(handle, 'w') as out:
            out.write(content)
        rc, out, err = module.run_command([kmm, 'serve', '--check', '--config', draft])
    finally:
        os.unlink(draft)
    if rc != 0:
        message = err.strip().replace(draft, path) or out.strip() or 'kmm serve --check ended with %d' % rc
        module.fail_json(msg='kmm refuses the configuration: %s' % message, rc=rc, stderr=err, stdout=out)
    return [line for line in out.splitlines() if line.strip()]


def metrics_target(module, effective):
    """The address Prometheus scrapes: metrics_target, else the bind address kmm read (its "metrics = " line)."""
    given = module.params['metrics_target']
    if given is not None:
        match = HOST_PORT.match(given.strip())
        if not match or not 0 < int(match.group(2)) < 65536:
            module.fail_json(msg='metrics_target: %r is not HOST:PORT (a name or address, a port 1 to 65535)' % given)
        return given.strip()
    bound = [line.split('=', 1)[1].strip() for line in effective if line.split('=', 1)[0].strip() == 'metrics']
    if not bound:
        module.fail_json(msg='kmm serve --check shows no metrics endpoint for %r' % module.params['metrics'])
    host, port = bound[0].rsplit(':', 1)
    host = host.strip('[]')
    if host in ('0.0.0.0', '::'):
        return '%s:%s' % (socket.getfqdn(), port)
    if host == 'localhost' or host.startswith('127.') or host == '::1':
        module.fail_json(msg='metrics: %s is reachable only on this host; give metrics_target, the HOST:PORT at '
                             'which Prometheus reaches it' % bound[0])
    return '[%s]:%s' % (host, port) if ':' in host else '%s:%s' % (host, port)


def file_sd_entry(module, effective):
    """The gateway's file_sd target group; a label Prometheus would refuse fails the task first."""
    labels = {'gateway': module.params['name']}
    if module.params['site'] is not None:
        labels['site'] = module.params['site']
    for label, value in (module.params['labels'] or {}).items():
        if not LABEL_NAME.match(label) or label.startswith('__'):
            module.fail_json(msg='labels: %r is not a label name ([a-zA-Z_][a-zA-Z0-9_]*, not beginning with "__")'
                                 % label)
        if label in ('gateway', 'site'):
            module.fail_json(msg='labels: %r comes from the option %s' % (label, 'name' if label == 'gateway' else label))
        labels[label] = value
    for label, value in labels.items():
        if not isinstance(value, str) or not value.strip() or any(ord(c) < 32 or ord(c) == 127 for c in value):
            module.fail_json(msg='%s: %r is not a label value (text of one line, not empty; numbers in quotes)'
                                 % ('labels.' + label if label not in ('gateway', 'site') else label, value))
    return [dict(targets=[metrics_target(module, effective)], labels=labels)]


def read_text(path):
    if not os.path.exists(path):
        return ''
    with open(path) as current:
        return current.read()


def write_file(module, path, content):
    """Puts content at path in one step (a draft beside it, then moved), readable by all."""
    folder = os.path.dirname(path) or '.'
    if not os.path.isdir(folder):
        os.makedirs(folder, 0o755)
    handle, draft = tempfile.mkstemp(prefix='.%s.' % os.path.basename(path), dir=folder)
    with os.fdopen(handle, 'w') as out:
        out.write(content)
    os.chmod(draft, 0o644)
    module.atomic_move(draft, path)


def service_state(module, systemctl, unit):
    rc_enabled, out, dummy = module.run_command([systemctl, 'is-enabled', unit])
    enabled = rc_enabled == 0 and out.strip() in ('enabled', 'enabled-runtime')
    rc_active, dummy, dummy = module.run_command([systemctl, 'is-active', unit])
    return enabled, rc_active == 0


def main():
    module = AnsibleModule(
        argument_spec=argument_spec(),
        mutually_exclusive=[('port', 'rtu_tcp')],
        required_one_of=[('port', 'rtu_tcp')],
        required_by=dict(file_sd_path='metrics', metrics_target='file_sd_path', site='file_sd_path',
                         labels='file_sd_path'),
        supports_check_mode=True,
    )
    name = module.params['name']
    if not NAME.match(name):
        module.fail_json(msg='name: %r is not a gateway name (letters, digits, "_", "." and "-")' % name)
    path = os.path.join(module.params['config_dir'], 'kmm-serve-%s.conf' % name)
    unit = 'kmm-serve@%s.service' % name
    content = render(module)
    kmm = kmm_path(module)
    systemctl = module.get_bin_path('systemctl', required=True)
    effective = check(module, kmm, content, path)
    sd_path = module.params['file_sd_path']
    sd_entry = file_sd_entry(module, effective) if sd_path is not None else None
    sd_content = json.dumps(sd_entry, indent=2, sort_keys=True) + '\n' if sd_entry is not None else None
    sd_before = read_text(sd_path) if sd_path is not None else ''
    sd_changed = sd_content is not None and sd_before != sd_content

    before = read_text(path)
    config_changed = before != content
    enabled, active = service_state(module, systemctl, unit)
    actions = []
    if not enabled:
        actions.append('enable')
    if config_changed and active:
        actions.append('restart')
    elif not active:
        actions.append('start')

    if not module.check_mode:
        if config_changed:
            write_file(module, path, content)
        if sd_changed:
            write_file(module, sd_path, sd_content)
        for action in actions:
            rc, out, err = module.run_command([systemctl, action, unit])
            if rc != 0:
                module.fail_json(msg='systemctl %s %s failed: %s' % (action, unit, (err or out).strip()),
                                 rc=rc, changed=True, path=path, unit=unit)

    diff = [dict(before=before, after=content, before_header=path, after_header=path)]
    if sd_content is not None:
        diff.append(dict(before=sd_before, after=sd_content, before_header=sd_path, after_header=sd_path))
    extra = dict(file_sd=sd_entry) if sd_entry is not None else {}
    module.exit_json(
        changed=config_changed or sd_changed or bool(actions),
        path=path,
        unit=unit,
        config_changed=config_changed,
        service_actions=actions,
        effective=effective,
        file_sd_changed=sd_changed,
        diff=diff,
        **extra
    )


if __name__ == '__main__':
    main()
