#!/usr/bin/env python3
"""Start-up of a one-shot infohost beside the script it replaces: an
i3blocks user runs `infohost --once --format i3blocks obsfeed ICAO=UUEE`
every interval where a shell script would run `curl -s URL | grep ...`,
or plain curl. The same for meteocast (its forecast URL beside `curl -s`).
All ask the same local server (scripts/demo-server, the sample documents
of demo/), taken in turns so that the machine's load falls on all alike.

    python3 bench/startup.py BUILD_DIR [RUNS] [OTHER_INFOHOST]

Prints the median and quartiles of the wall time of each (RUNS each,
default 31), and the ratios: infohost to the curl | grep script and to
curl alone, as the median of each turn's ratio (the two sides a few
milliseconds apart, so a change of the machine's load falls on both) and
as the ratio of the medians. OTHER_INFOHOST, another build's program (an
older one, say), runs in the same turns."""
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

from benchlib import quartiles, wall

TOP = pathlib.Path(__file__).resolve().parent.parent
REPORT = "/pub/data/observations/metar/decoded/UUEE.TXT"
FORECAST = "/v1/forecast?latitude=55.75&longitude=37.62"


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    other = sys.argv[3] if len(sys.argv) > 3 else None
    server = subprocess.Popen([sys.executable, str(TOP / "scripts/demo-server"), str(TOP / "demo"), "600"],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().strip()
        if not port:
            sys.exit("startup: the local server did not start")
        url = f"http://127.0.0.1:{port}{REPORT}"
        forecast = f"http://127.0.0.1:{port}{FORECAST}"
        with tempfile.TemporaryDirectory() as scratch:
            # Every run downloads ([network] share = 0); its values are kept
            # in the scratch folder, as a user's are in theirs.
            config = pathlib.Path(scratch) / "config.ini"
            config.write_text("[network]\nshare = 0\n\n[obsfeed]\nmodule = obsfeed\nICAO = UUEE\n")
            meteo = pathlib.Path(scratch) / "meteocast.ini"
            meteo.write_text("[network]\nshare = 0\n\n[moscow]\nmodule = meteocast\nlatitude = 55.75\n"
                             "longitude = 37.62\n")
            env = dict(os.environ, OBSFEED_HOST=f"127.0.0.1:{port}", METEOCAST_HOST=f"127.0.0.1:{port}",
                       XDG_RUNTIME_DIR=scratch, LC_ALL="C.UTF-8",
                       XDG_STATE_HOME=f"{scratch}/state", XDG_CACHE_HOME=f"{scratch}/cache")
            env.pop("http_proxy", None)
            env.pop("HTTP_PROXY", None)
            commands = {
                "infohost --once": [str(build / "bin/infohost"), "--once", "--format", "i3blocks", "--config",
                                    str(config)],
                "curl | grep": ["sh", "-c", f"curl -s {url} | grep -m 1 Temperature"],
                "curl": ["curl", "-s", "-o", "/dev/null", url],
                "meteocast --once": [str(build / "bin/infohost"), "--once", "--format", "i3blocks", "--config",
                                     str(meteo)],
                "curl forecast": ["curl", "-s", "-o", "/dev/null", forecast],
            }
            if other:
                commands["other infohost"] = [other] + commands["infohost --once"][1:]
            times = {name: [] for name in commands}
            for name, command in commands.items():  # warm the caches once
                wall(command, env, "startup")
            for _ in range(runs):
                for name, command in commands.items():
                    times[name].append(wall(command, env, "startup"))
    finally:
        server.terminate()
        server.wait()
    for name, values in times.items():
        print(f"{name:16} {quartiles(values)}")
    def ratios(name, against):
        turns = statistics.median(a / b for a, b in zip(times[name], times[against]))
        return f"{turns:.2f}x (ratio of the medians {statistics.median(times[name]) / statistics.median(times[against]):.2f})"

    print(f"infohost --once / curl | grep: {ratios('infohost --once', 'curl | grep')}")
    print(f"infohost --once / curl:        {ratios('infohost --once', 'curl')}")
    print(f"meteocast --once / curl:       {ratios('meteocast --once', 'curl forecast')}")
    if other:
        print(f"other infohost / curl | grep:  {ratios('other infohost', 'curl | grep')}")
    print(f"({runs} turns)")


if __name__ == "__main__":
    main()
