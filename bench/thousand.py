#!/usr/bin/env python3
"""1,000 obsfeed instances in one infohost against a server that answers
each request after 300 ms: the process's peak resident size (VmHWM) and the
time until every instance has shown data, at the soft descriptor limit
the machine gives and again at 1,024 (the usual desktop soft limit).

    python3 bench/thousand.py BUILD_DIR [COUNT=1000] [DELAY_MS=300]"""
import json
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

from benchlib import canned_server

TOP = pathlib.Path(__file__).resolve().parent.parent
REPORT = (TOP / "demo/pub/data/observations/metar/decoded/UUEE.TXT").read_bytes()


def peak_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def run(build, port, count, soft_limit):
    with tempfile.TemporaryDirectory() as scratch:
        config = pathlib.Path(scratch) / "config.ini"
        # Every instance asks the server itself ([network] share = 0); kept
        # values and shared replies stay in the scratch folder.
        config.write_text("[network]\nshare = 0\n\n" +
                          "".join(f"[s{i}]\nmodule = obsfeed\nICAO = UUEE\n\n" for i in range(count)))
        env = dict(os.environ, OBSFEED_HOST=f"127.0.0.1:{port}", XDG_RUNTIME_DIR=scratch, LC_ALL="C.UTF-8",
                   XDG_STATE_HOME=f"{scratch}/state", XDG_CACHE_HOME=f"{scratch}/cache")
        env.pop("http_proxy", None)

        def limit():
            if soft_limit:
                hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
                resource.setrlimit(resource.RLIMIT_NOFILE, (soft_limit, hard))

        start = time.monotonic()
        host = subprocess.Popen([str(build / "bin/infohost"), "--format", "json", "--config", str(config)],
                                stdout=subprocess.PIPE, env=env, preexec_fn=limit)
        shown, failing, all_at = set(), set(), None
        deadline = start + 30
        for line in host.stdout:
            try:
                state = json.loads(line)
            except ValueError:
                continue
            name = state.get("instance")
            if state.get("status") == "ok":
                shown.add(name)
                failing.discard(name)
            elif state.get("status") == "error":
                failing.add(name)
            if len(shown) >= count:
                all_at = time.monotonic() - start
                break
            if time.monotonic() > deadline:
                break
        time.sleep(0.5)
        peak = peak_kib(host.pid)
        host.terminate()
        host.wait(timeout=30)
    limit_text = f"soft limit {soft_limit}" if soft_limit else "soft limit as given"
    when = f"all with data after {all_at:.2f} s" if all_at is not None else f"{len(shown)} with data in 30 s"
    print(f"{count} instances, {limit_text}: peak {peak / 1024:.1f} MiB, {when}, {len(failing)} showing an error")


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    delay = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.3
    port = canned_server(REPORT, b"text/plain", delay=delay, backlog=4096)
    run(build, port, count, None)
    run(build, port, count, 1024)


if __name__ == "__main__":
    main()
