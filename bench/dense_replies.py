#!/usr/bin/env python3
"""Peak memory of XML instances that all get a 1 MiB dense reply at once
(nested elements, the most tree a byte of XML can cost): one `--once` run
of N ratefeed instances against a local server, its peak resident size
from wait4. The process-wide document budget of libecoxml keeps it flat
in N.

    python3 bench/dense_replies.py BUILD_DIR [COUNTS=1,12,150] [OTHER_BUILD_DIR]"""
import os
import pathlib
import subprocess
import sys
import tempfile

from benchlib import canned_server

BODY = b"<a>" * ((1 << 20) // 3)


def peak(build, port, count):
    with tempfile.TemporaryDirectory() as scratch:
        config = pathlib.Path(scratch) / "config.ini"
        # Every instance downloads its own reply ([network] share = 0); kept
        # values and shared replies stay in the scratch folder.
        config.write_text("[network]\nshare = 0\n\n" +
                          "".join(f"[r{i}]\nmodule = ratefeed\ncbr.list = USD\n\n" for i in range(count)))
        env = dict(os.environ, RATEFEED_HOST=f"127.0.0.1:{port}", XDG_RUNTIME_DIR=scratch, LC_ALL="C.UTF-8",
                   XDG_STATE_HOME=f"{scratch}/state", XDG_CACHE_HOME=f"{scratch}/cache")
        env.pop("http_proxy", None)
        child = subprocess.Popen([str(build / "bin/infohost"), "--once", "--format", "json", "--config",
                                  str(config)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        _, _, usage = os.wait4(child.pid, 0)
        return usage.ru_maxrss / 1024  # KiB to MiB


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    counts = [int(c) for c in (sys.argv[2] if len(sys.argv) > 2 else "1,12,150").split(",")]
    other = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    port = canned_server(BODY, b"text/xml")
    for count in counts:
        line = f"{count:4} instances, 1 MiB dense replies: peak {peak(build, port, count):6.1f} MiB"
        if other:
            line += f"   (other build: {peak(other, port, count):6.1f} MiB)"
        print(line)


if __name__ == "__main__":
    main()
