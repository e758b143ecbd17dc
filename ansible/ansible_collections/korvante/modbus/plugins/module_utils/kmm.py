# -*- coding: utf-8 -*-
# Copyright: 2026 KORVANTE
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)
"""Runs kmm on the gateway and reads its result object (schema kmm/1) for the korvante.modbus modules."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import re
import signal
import time

# The Debian package that brings kmm to a gateway.
KMM_PACKAGE = 'korvante-kmm'
KMM_SCHEMA = 'kmm/1'

# kmm's exit statuses.
EXIT_DONE = 0
EXIT_DEVICE = 1
EXIT_USAGE = 2
EXIT_READ_BACK = 3
EXIT_NOT_RECORDED = 4

# Seconds between two tries of a command that met a link or device error.
RETRY_PAUSE = 1.0
MAX_RETRIES = 10

# How the catalog's keys look (snake_case ASCII); anything else, an option above all, is refused.
CATALOG_KEY = re.compile(r'^[a-z][a-z0-9_]*\Z')


def connection_argument_spec():
    """The options every module of the collection takes to reach one controller."""
    return dict(
        tcp=dict(type='str'),
        rtu_tcp=dict(type='str'),
        port=dict(type='str'),
        baud=dict(type='int'),
        parity=dict(type='str', choices=['8N1', '8E1', '8O1', '8N2']),
        unit=dict(type='int', default=2),
        timeout_ms=dict(type='int'),
        retries=dict(type='int', default=0),
        kmm=dict(type='str', default='kmm'),
        tls=dict(type='str'),
        tls_ca=dict(type='path'),
        tls_cert=dict(type='path'),
        tls_key=dict(type='path', no_log=False),
        tls_key_passphrase_file=dict(type='path', no_log=False),
        tls_server_name=dict(type='str'),
    )


CONNECTION_MUTUALLY_EXCLUSIVE = [('tcp', 'port', 'rtu_tcp', 'tls')]
CONNECTION_REQUIRED_ONE_OF = [('tcp', 'port', 'rtu_tcp', 'tls')]

# The options of a TLS link, with kmm's option for each, in the order they are passed.
TLS_OPTIONS = (
    ('tls_ca', '--tls-ca'),
    ('tls_cert', '--tls-cert'),
    ('tls_key', '--tls-key'),
    ('tls_key_passphrase_file', '--tls-key-passphrase-file'),
    ('tls_server_name', '--tls-server-name'),
)

# The link options whose values go to kmm as arguments of their own, each checked to be one value.
LINK_VALUES = ('tcp', 'rtu_tcp', 'port', 'tls') + tuple(name for name, option in TLS_OPTIONS)


class Kmm(object):
    """kmm on this gateway, with the link the module's options give."""

    def __init__(self, module):
        self.module = module
        self.path = self._find(module.params['kmm'])
        params = module.params
        if params['unit'] < 1 or params['unit'] > 247:
            module.fail_json(msg='unit must be 1 to 247, not %d' % params['unit'])
        if params['retries'] < 0 or params['retries'] > MAX_RETRIES:
            module.fail_json(msg='retries must be 0 to %d, not %d' % (MAX_RETRIES, params['retries']))
        if params['port'] is None and (params['baud'] is not None or params['parity'] is not None):
            module.fail_json(msg='baud and parity are options of a serial port (port)')
        for name in LINK_VALUES:
            value = params[name]
            # kmm would take a value beginning with "-" for an option, and a line break splits what it logs.
            if value is not None and (value.startswith('-') or value.splitlines() != [value]):
                module.fail_json(msg='%s: %r is not one value (not empty, no line break, not beginning with "-")'
                                 % (name, value))
        if params['tls'] is None:
            given = [name for name, option in TLS_OPTIONS if params[name] is not None]
            if given:
                module.fail_json(msg='%s belong to a TLS link (tls)' % ', '.join(given))
        else:
            if params['tls_ca'] is None:
                module.fail_json(msg='tls needs tls_ca, the CA the gateway\'s certificate must chain to')
            if (params['tls_cert'] is None) != (params['tls_key'] is None):
                module.fail_json(msg='tls_cert and tls_key are given together')
            if params['tls_key_passphrase_file'] is not None and params['tls_key'] is None:
                module.fail_json(msg='tls_key_passphrase_file unlocks tls_key, which is not given')

    def _find(self, name):
        if os.sep in name:
            if os.path.isfile(name) and os.access(name, os.X_OK):
                return name
            path = None
        else:
            path = self.module.get_bin_path(name)
        if path is None:
            self.module.fail_json(
                msg='kmm not found on this host (%s): install the Debian package %s (apt-get install %s)'
                % (name, KMM_PACKAGE, KMM_PACKAGE))
        return path

    def link_arguments(self):
        params = self.module.params
        args = []
        if params['tcp'] is not None:
            args += ['--tcp', params['tcp']]
        if params['tls'] is not None:
            args += ['--tls', params['tls']]
            for name, option in TLS_OPTIONS:
                if params[name] is not None:
                    args += [option, params[name]]
        if params['rtu_tcp'] is not None:
            args += ['--rtu-tcp', params['rtu_tcp']]
        if params['port'] is not None:
            args += ['--port', params['port']]
        if params['baud'] is not None:
            args += ['--baud', str(params['baud'])]
        if params['parity'] is not None:
            args += ['--parity', params['parity']]
        args += ['--unit', str(params['unit'])]
        if params['timeout_ms'] is not None:
            args += ['--timeout-ms', str(params['timeout_ms'])]
        return args

    def command(self, name, arguments=(), options=()):
        """The kmm command line: the link, `options` and --json before the command, `arguments` after `--`."""
        return ([self.path] + self.link_arguments() + list(options) + ['--json', name, '--']
                + list(arguments))

    def run(self, name, arguments=(), options=(), tries=1, writes=True):
        """Runs kmm's command `name`; returns (exit status, result object).

        A link or device error that wrote nothing is tried again, `tries` times in all, RETRY_PAUSE
        apart. A run that gives no kmm/1 result fails the module; one that was killed by a signal fails
        it as changed when the command `writes`, since what reached the controller is then unknown.
        """
        command = self.command(name, arguments, options)
        for attempt in range(max(tries, 1)):
            rc, out, err = self.module.run_command(command)
            if rc < 0 or rc > EXIT_NOT_RECORDED:
                self._killed(command, rc, out, err, writes)
            result = self._result(command, rc, out, err)
            if rc != EXIT_DEVICE or result.get('changed') or attempt + 1 >= tries:
                return rc, result
            time.sleep(RETRY_PAUSE)
        return rc, result

    def _killed(self, command, rc, out, err, writes):
        """Fails the module for a kmm that did not end by itself: killed by a signal (rc < 0), or an exit
        status kmm never gives, as a wrapper such as timeout(1) or a shell reports a killed child."""
        if rc < 0:
            try:
                how = 'killed (%s)' % signal.Signals(-rc).name
            except ValueError:
                how = 'killed (signal %d)' % -rc
        else:
            how = 'ended with exit status %d, which kmm does not give (killed?),' % rc
        if writes:
            message = ('%s was %s before it finished, possibly after writing: the outcome is unknown; '
                       'read the controller before going on' % (self.path, how))
        else:
            message = '%s was %s before it finished; nothing was written' % (self.path, how)
        self.module.fail_json(msg=message, changed=writes, rc=rc, cmd=command, stdout=out, stderr=err)

    def _result(self, command, rc, out, err):
        # At \n only: Qt leaves U+2028, U+2029 and U+0085 raw inside JSON strings, where splitlines() would cut.
        lines = [line for line in out.split('\n') if line.strip()]
        result = None
        if lines:
            try:
                result = json.loads(lines[-1])
            except ValueError:
                result = None
        if not isinstance(result, dict) or result.get('schema') != KMM_SCHEMA:
            self.module.fail_json(
                msg='%s gave no %s result (exit status %d): %s; is it older than the %s package this '
                'collection needs?' % (self.path, KMM_SCHEMA, rc, err.strip() or out.strip(), KMM_PACKAGE),
                rc=rc, cmd=command, stdout=out, stderr=err)
        return result

    def fail(self, rc, result, **extra):
        """Fails the module with kmm's message and exit status."""
        message = result.get('error') or 'kmm %s ended with exit status %d' % (result.get('command'), rc)
        self.module.fail_json(msg=message, rc=rc, kmm=result, **extra)
