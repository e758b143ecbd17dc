#!/usr/bin/env python3
# Runs the real kmm (KMM_REAL) with the arguments given and kills it (SIGKILL) as soon as the
# simulator's log (SIM_LOG) shows a write, then ends by the same signal, as a kmm killed on the
# gateway ends for the module that called it; with KILLED_AS=status it exits 128 + the signal
# instead, as a shell or timeout(1) reports a killed child. A kmm that ends first ends this with
# its status.
import os
import subprocess
import sys
import time

awk = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'sim-writes.awk')
kmm = subprocess.Popen([os.environ['KMM_REAL']] + sys.argv[1:])
while kmm.poll() is None:
    writes = subprocess.run(['awk', '-f', awk, os.environ['SIM_LOG']], capture_output=True, text=True, check=True)
    if int(writes.stdout) > 0:
        kmm.kill()
        break
    time.sleep(0.02)
kmm.wait()
if kmm.returncode >= 0:
    sys.exit(kmm.returncode)
if os.environ.get('KILLED_AS') == 'status':
    sys.exit(128 - kmm.returncode)
os.kill(os.getpid(), -kmm.returncode)
