# gdb script of tools/kill-save.sh: follows the system calls with which the game writes its save
# file and save picture (opening the temporary file, each write, the fsync, the rename and the
# folder's fsync after it), numbers the moment before and after each of them, and kills the
# game at moment KILL_AT (0: kills nothing and only lists the moments). Each moment is logged
# to KILL_LOG as "N before|after CALL FILE".
import os

import gdb

KILL_AT = int(os.environ.get("KILL_AT", "0"))
LOG = open(os.environ.get("KILL_LOG", "/dev/stderr"), "a")
GAME = os.environ["KILL_GAME"].rstrip("/")
CALLS = ["openat", "write", "writev", "pwrite64", "fsync", "fdatasync", "rename", "renameat", "renameat2"]
ENOSYS = -38


def ours(path):
    return path is not None and ("velmo_save.sav" in path or "p_SaveThumb" in path)


def fd_path(pid, fd):
    try:
        return os.readlink("/proc/%d/fd/%d" % (pid, fd))
    except OSError:
        return None


def text_at(address):
    try:
        return gdb.parse_and_eval("(const char*)%d" % address).string()
    except gdb.error:
        return None


def reg(name):
    return int(gdb.parse_and_eval("$" + name))


def what(pid, number):
    """The file a call acts on when it is one of the save's, else None."""
    name = NAMES.get(number)
    if name is None:
        return None, None
    if name == "openat":
        path = text_at(reg("rsi"))
        return (name, path) if ours(path) and path.endswith(".tmp") else (None, None)
    if name == "rename":
        path = text_at(reg("rdi"))
        return (name, path) if ours(path) else (None, None)
    if name in ("renameat", "renameat2"):
        path = text_at(reg("rsi"))
        return (name, path) if ours(path) else (None, None)
    path = fd_path(pid, reg("rdi"))
    if ours(path):
        return name, path
    # The fsync of the folder that makes a rename durable.
    if name in ("fsync", "fdatasync") and path is not None and path.rstrip("/") in (GAME, GAME + "/cg"):
        return name, path + "/"
    return None, None


gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("catch syscall " + " ".join(CALLS))
# Syscall numbers of x86-64 Linux.
NAMES = {257: "openat", 1: "write", 20: "writev", 18: "pwrite64", 74: "fsync", 75: "fdatasync",
         82: "rename", 264: "renameat", 316: "renameat2"}

pid = gdb.selected_inferior().pid
pending = {}
moment = 0
while True:
    try:
        gdb.execute("continue", to_string=True)
    except gdb.error:
        break  # the game ended
    thread = gdb.selected_thread()
    if thread is None:
        break
    tid = thread.ptid[1]
    number = reg("orig_rax")
    entering = reg("rax") == ENOSYS and tid not in pending
    if entering:
        name, path = what(pid, number)
        if name is None:
            continue
        pending[tid] = (name, path)
        side = "before"
    else:
        if tid not in pending:
            continue
        name, path = pending.pop(tid)
        side = "after"
    moment += 1
    LOG.write("%d %s %s %s\n" % (moment, side, name, path))
    LOG.flush()
    if moment == KILL_AT:
        gdb.execute("kill")
        break
LOG.close()
gdb.execute("quit")
