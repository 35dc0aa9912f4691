#!/usr/bin/env python3
"""A one-shot infohost answered from the reply cache beside curl asking a
local server: an i3blocks or conky user runs `infohost --once` every
interval, and within the share time ([network] share, default 300 s) every
run after the first is answered from $XDG_CACHE_HOME/infohost without the
network. Also a one-shot run that downloads ([network] share = 0). All
three ask the same local server (scripts/demo-server, the sample report of
demo/), taken in turns so that the machine's load falls on them alike.

    python3 bench/shared_reply.py BUILD_DIR [RUNS]

Prints the median and quartiles of the wall time of each (RUNS each,
default 31) and the ratios to curl, as the median of each turn's ratio and
as the ratio of the medians. The cache and kept values live in a scratch
folder, never the user's."""
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

from benchlib import quartiles, wall

TOP = pathlib.Path(__file__).resolve().parent.parent
REPORT = "/pub/data/observations/metar/decoded/UUEE.TXT"


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    server = subprocess.Popen([sys.executable, str(TOP / "scripts/demo-server"), str(TOP / "demo"), "600"],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().strip()
        if not port:
            sys.exit("shared_reply: the local server did not start")
        url = f"http://127.0.0.1:{port}{REPORT}"
        with tempfile.TemporaryDirectory() as scratch:
            shared = pathlib.Path(scratch) / "shared.ini"
            shared.write_text("[uuee]\nmodule = obsfeed\nICAO = UUEE\n")
            fetched = pathlib.Path(scratch) / "fetched.ini"
            fetched.write_text("[network]\nshare = 0\n\n[uuee]\nmodule = obsfeed\nICAO = UUEE\n")
            env = dict(os.environ, OBSFEED_HOST=f"127.0.0.1:{port}", XDG_RUNTIME_DIR=scratch, LC_ALL="C.UTF-8",
                       XDG_STATE_HOME=f"{scratch}/state", XDG_CACHE_HOME=f"{scratch}/cache")
            for name in ("http_proxy", "HTTP_PROXY"):
                env.pop(name, None)
            infohost = [str(build / "bin/infohost"), "--once", "--format", "i3blocks", "--config"]
            commands = {
                "from the cache": infohost + [str(shared)],
                "downloading": infohost + [str(fetched)],
                "curl": ["curl", "-s", "-o", "/dev/null", url],
            }
            times = {name: [] for name in commands}
            for name, command in commands.items():  # fills the cache, warms the page cache
                wall(command, env, "shared_reply")
            for _ in range(runs):
                for name, command in commands.items():
                    times[name].append(wall(command, env, "shared_reply"))
    finally:
        server.terminate()
        server.wait()
    for name, values in times.items():
        print(f"{name:16} {quartiles(values)}")
    for name in ("from the cache", "downloading"):
        turns = statistics.median(a / b for a, b in zip(times[name], times["curl"]))
        medians = statistics.median(times[name]) / statistics.median(times["curl"])
        print(f"infohost --once {name} / curl: {turns:.2f}x (ratio of the medians {medians:.2f})")
    print(f"({runs} turns)")


if __name__ == "__main__":
    main()
