"""Starting the processes a test needs so that they end with the test process, also when it
is killed (a CTest timeout, an interrupted run) before its clean-up can run."""

import subprocess


def spawn(command, **popen_args):
    """subprocess.Popen(command, **popen_args) for a process that the kernel kills when the
    calling thread ends; call it from the thread that runs the test."""
    return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *command], **popen_args)
