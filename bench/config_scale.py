#!/usr/bin/env python3
"""How reading a large configuration grows with its size: `infohost check`
on files of N keys in one section and of N sections, for N and 10 N, so
that a reader linear in the file's size shows a ratio near 10.

    python3 bench/config_scale.py BUILD_DIR [N]

N defaults to 100,000. Each file is read three times; the best time counts.
The sections are obsfeed instances (check starts and ends each one); the
keys are keys obsfeed does not read (each one a warning on standard error,
which goes to /dev/null)."""
import os
import pathlib
import subprocess
import sys
import tempfile
import time


def best_of(command, env, runs=3):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    build = pathlib.Path(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    infohost = str(build / "bin" / "infohost")
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch, LANGUAGE="en")
        shapes = {
            "keys in one section": lambda k: "[a]\nmodule = obsfeed\nICAO = UUEE\n"
            + "".join(f"unknown.{i} = {i}\n" for i in range(k)),
            "sections": lambda k: "".join(f"[s{i}]\nmodule = obsfeed\nICAO = UUEE\n" for i in range(k)),
        }
        for name, text in shapes.items():
            times = []
            for count in (n // 10, n):
                path = pathlib.Path(scratch) / "config.ini"
                path.write_text(text(count))
                took = best_of([infohost, "check", "--config", str(path)], env)
                times.append(took)
                print(f"{count:>9,} {name}: {took:.3f} s")
            print(f"          ratio for ten times the size: {times[1] / times[0]:.1f}")


if __name__ == "__main__":
    main()
