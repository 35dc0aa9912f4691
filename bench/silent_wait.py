#!/usr/bin/env python3
"""CPU of downloads that wait on a server that accepts and never answers,
beside curl processes waiting on the same server: infohost with N obsfeed
instances, and N `curl -s URL` processes, all started together; the ticks
each side used over SECONDS once every connection is made.

    python3 bench/silent_wait.py BUILD_DIR [SECONDS=20] [COUNTS=5,100]

Prints, per count, both sides' CPU seconds and share of one core."""
import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


class SilentServer:
    """Accepts every connection and keeps it open without a byte."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4096)
        self.port = self.listener.getsockname()[1]
        self.held = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)

    def count(self):
        return len(self.held)


def measure(build, count, seconds):
    server = SilentServer()
    url = f"http://127.0.0.1:{server.port}/pub/data/observations/metar/decoded/UUEE.TXT"
    with tempfile.TemporaryDirectory() as scratch:
        config = pathlib.Path(scratch) / "config.ini"
        # Every instance asks the server itself ([network] share = 0); kept
        # values and shared replies stay in the scratch folder.
        config.write_text("[network]\nshare = 0\n\n" +
                          "".join(f"[s{i}]\nmodule = obsfeed\nICAO = UUEE\n\n" for i in range(count)))
        env = dict(os.environ, OBSFEED_HOST=f"127.0.0.1:{server.port}", XDG_RUNTIME_DIR=scratch, LC_ALL="C.UTF-8",
                   XDG_STATE_HOME=f"{scratch}/state", XDG_CACHE_HOME=f"{scratch}/cache")
        env.pop("http_proxy", None)
        host = subprocess.Popen([str(build / "bin/infohost"), "--format", "json", "--config", str(config)],
                                stdout=subprocess.DEVNULL, env=env)
        curls = [subprocess.Popen(["curl", "-s", "-o", "/dev/null", "--max-time", str(seconds + 30), url],
                                  env=env) for _ in range(count)]
        try:
            deadline = time.monotonic() + 20
            while server.count() < 2 * count and time.monotonic() < deadline:
                time.sleep(0.05)
            if server.count() < 2 * count:
                sys.exit(f"silent_wait: only {server.count()} of {2 * count} connections were made")
            time.sleep(0.5)
            host_start = cpu_seconds(host.pid)
            curl_start = sum(cpu_seconds(c.pid) for c in curls)
            time.sleep(seconds)
            host_used = cpu_seconds(host.pid) - host_start
            curl_used = sum(cpu_seconds(c.pid) for c in curls) - curl_start
        finally:
            host.terminate()
            for c in curls:
                c.terminate()
            host.wait(timeout=30)
            for c in curls:
                c.wait(timeout=30)
    server.listener.close()
    print(f"{count:5} waiting: infohost {host_used:6.2f} s of CPU ({100 * host_used / seconds:6.2f} % of a core), "
          f"{count} curl {curl_used:6.2f} s ({100 * curl_used / seconds:6.2f} %) over {seconds:.0f} s")


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    counts = [int(c) for c in (sys.argv[3] if len(sys.argv) > 3 else "5,100").split(",")]
    for count in counts:
        measure(build, count, seconds)


if __name__ == "__main__":
    main()
