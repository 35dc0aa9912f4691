#!/usr/bin/env python3
"""CPU time of a running infohost with one instance of each of the four
modules over an idle period: the local demo server answers the first
downloads, then the instances only wait for their schedules.

    python3 bench/idle_cpu.py BUILD_DIR [SECONDS]

Prints the process's user and system CPU seconds over SECONDS (default
600) after the first round, and that time as a share of one core."""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

TOP = pathlib.Path(__file__).resolve().parent.parent


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 600.0
    server = subprocess.Popen([sys.executable, str(TOP / "scripts/demo-server"), str(TOP / "demo"),
                               str(seconds + 60)], stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().strip()
        host = f"127.0.0.1:{port}"
        with tempfile.TemporaryDirectory() as scratch:
            config = pathlib.Path(scratch) / "config.ini"
            config.write_text("[moscow]\nmodule = sixcast\nrp5.id = 7285\n\n"
                              "[week]\nmodule = daycast\nwundgr.query = UUEE\n\n"
                              "[rates]\nmodule = ratefeed\ncbr.list = USD EUR\n\n"
                              "[uuee]\nmodule = obsfeed\nICAO = UUEE\n")
            env = dict(os.environ, SIXCAST_HOST=host, DAYCAST_HOST=host, RATEFEED_HOST=host,
                       OBSFEED_HOST=host, XDG_RUNTIME_DIR=scratch, XDG_STATE_HOME=f"{scratch}/state",
                       XDG_CACHE_HOME=f"{scratch}/cache")
            host_process = subprocess.Popen([str(build / "bin/infohost"), "--format", "json", "--config",
                                             str(config)], stdout=subprocess.PIPE, text=True, env=env)
            try:
                for _ in range(4):  # the first round: one line per instance
                    if not host_process.stdout.readline():
                        sys.exit("infohost ended before its first round")
                start = cpu_seconds(host_process.pid)
                time.sleep(seconds)
                used = cpu_seconds(host_process.pid) - start
            finally:
                host_process.send_signal(signal.SIGTERM)
                host_process.wait(timeout=30)
    finally:
        server.terminate()
        server.wait()
    print(f"infohost, four instances, idle {seconds:.0f} s: {used:.2f} s of CPU "
          f"({100 * used / seconds:.3f} % of one core)")


if __name__ == "__main__":
    main()
