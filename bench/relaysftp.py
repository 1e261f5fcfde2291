#!/usr/bin/env python3
"""A relay between sshfs and OpenSSH's sftp server that counts the requests
it passes and holds each one for a network's delay.

Run as sshfs's ssh command (through a wrapper script, since sshfs adds ssh's
arguments):

    relaysftp.py COUNTS DELAY_MS SFTP_SERVER

Each request from sshfs reaches the server DELAY_MS after it was sent (the
answers come back at once, so a request waited on costs one round trip of
DELAY_MS); requests sent together travel together. On SIGUSR1 the counts so
far are written to COUNTS as JSON: {"total": n, "types": {"3": n, ...}} by
sftp packet type (3 OPEN, 4 CLOSE, 5 READ, 6 WRITE, 7 LSTAT, 8 FSTAT,
13 REMOVE, 17 STAT, 18 RENAME, 200 EXTENDED, ...).
"""
import collections
import json
import os
import signal
import struct
import subprocess
import sys
import threading
import time


def main():
    counts_file, delay, server = sys.argv[1], float(sys.argv[2]) / 1000.0, sys.argv[3]
    child = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    counts = collections.Counter()
    lock = threading.Lock()
    queue = collections.deque()
    ready = threading.Condition(lock)
    done = threading.Event()

    def dump(*_):
        with lock:
            data = {"total": sum(counts.values()), "types": {str(k): v for k, v in counts.items()}}
        tmp = counts_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(data, f)
        os.replace(tmp, counts_file)

    signal.signal(signal.SIGUSR1, dump)

    def read_exact(fd, n):
        out = b""
        while len(out) < n:
            piece = os.read(fd, n - len(out))
            if not piece:
                return None
            out += piece
        return out

    def from_client():
        while True:
            head = read_exact(0, 4)
            if head is None:
                break
            length = struct.unpack(">I", head)[0]
            body = read_exact(0, length)
            if body is None:
                break
            with ready:
                counts[body[0]] += 1
                queue.append((time.monotonic() + delay, head + body))
                ready.notify()
        with ready:
            queue.append((0, None))
            ready.notify()

    def to_server():
        while True:
            with ready:
                while not queue:
                    ready.wait()
                due, packet = queue.popleft()
            if packet is None:
                break
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            try:
                child.stdin.write(packet)
            except (BrokenPipeError, ValueError):
                break
        try:
            child.stdin.close()
        except OSError:
            pass

    def to_client():
        fd = child.stdout.fileno()
        while True:
            data = os.read(fd, 65536)
            if not data:
                break
            os.write(1, data)
        done.set()

    for work in (from_client, to_server, to_client):
        threading.Thread(target=work, daemon=True).start()
    while not done.wait(0.5):
        pass
    child.wait()


if __name__ == "__main__":
    main()
