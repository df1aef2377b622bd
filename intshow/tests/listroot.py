"""The scripted tests' own KARVOPATH root: an interrupt list and the
companion lists of a folder below INTLIST, indexed by intscan, as a user's
copy of the distribution would be.

    root, folder, env = make_root(work, INTSCAN, LIST, COMPANIONS)
"""
import os
import shutil
import subprocess

COMPANION_FILES = ("PORTS.LST", "MEMORY.LST", "CMOS.LST", "MSR.LST", "I2C.LST", "FARCALL.LST")


def make_root(work, intscan, interrupts, companions, **extra_env):
    """The root below work: LIST as INTERRUP.LST, each companion list of the
    folder companions, the index built; returns the root, its INTLIST folder
    and the environment that names them (KARVOPATH, KARVO_DRIVES, a UTF-8
    locale, and extra_env)."""
    root = os.path.join(work, "karvo")
    folder = os.path.join(root, "INTLIST")
    os.makedirs(folder)
    shutil.copy(interrupts, os.path.join(folder, "INTERRUP.LST"))
    for name in os.listdir(companions):
        if name.upper() in COMPANION_FILES:
            shutil.copy(os.path.join(companions, name), os.path.join(folder, name.upper()))
    env = dict(os.environ, KARVOPATH=root, KARVO_DRIVES=os.path.join(work, "drives"), LANG="C.UTF-8", **extra_env)
    subprocess.run([intscan], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return root, folder, env
