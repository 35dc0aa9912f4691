#!/usr/bin/env python3
"""Times infohost's run as a bar sees it, against servers of its own on
127.0.0.1:

  first output     one of four services accepts and never answers: when
                   the first output comes, and when the three others show ok
                   (beside curl fetching the same report once)
  recovery         a service down at start comes up 5 s later: how long
                   after that its data shows (the default retry delays)
  SIGUSR1          from the signal to the new request at the server
  closed reader    from closing the output pipe to the exit, nothing changing
  full pipe        40 instances, nobody reading: from SIGTERM to the exit
  deaf download    an Update that ignores the cancel: from SIGTERM to the exit
  once, full pipe  --once, 300 instances, nobody reading: from SIGTERM to the exit
  once, reader     --once beside a download that waits: from closing the
                   output pipe to the exit
  killed parent    a shell that leaked infohost's pipe into it is killed:
                   until infohost is gone, the pipe held by another reader
  signals blocked  from the spawn until the watched signals are blocked
                   (/proc's SigBlk), median and worst of 20 starts

Usage: bench/run_timing.py [BUILD_DIR]   (default: build)
"""
import http.server
import json
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INFOHOST = os.path.abspath(os.path.join(BUILD, "bin", "infohost"))
FAKE_FEED = os.path.abspath(os.path.join(BUILD, "tests", "plugins", "fake_feed.so"))
REPORT = open(os.path.join(ROOT, "tests", "fixtures", "host", "forged.TXT"), "rb").read()


class Report(http.server.BaseHTTPRequestHandler):
    requests = 0

    def do_GET(self):
        Report.requests += 1
        Report.last = time.monotonic()
        self.send_response(200)
        self.send_header("Content-Length", str(len(REPORT)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(REPORT)

    def log_message(self, *args):
        pass


def report_server(port=0):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Report)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def silent_server():
    """Accepts and never answers."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []
    threading.Thread(target=lambda: [held.append(listener.accept()) for _ in iter(int, 1)], daemon=True).start()
    return listener


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(args, env_extra, scratch):
    env = dict(os.environ, XDG_RUNTIME_DIR=scratch, TMPDIR=scratch, LC_ALL="C", TZ="UTC",
               XDG_STATE_HOME=os.path.join(scratch, "state"), XDG_CACHE_HOME=os.path.join(scratch, "cache"), **env_extra)
    return subprocess.Popen([INFOHOST] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)


class Reader:
    """The json lines of one infohost: the last status of every instance."""

    def __init__(self, process):
        self.process, self.statuses, self.buffer = process, {}, b""

    def until(self, done, timeout=200):
        """Reads until done(statuses) holds; the time it did."""
        deadline = time.monotonic() + timeout
        while not done(self.statuses):
            if time.monotonic() > deadline:
                raise RuntimeError("timed out: %s" % self.statuses)
            ready, _, _ = select.select([self.process.stdout], [], [], 0.05)
            if not ready:
                continue
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("output ended: %s" % self.statuses)
            self.buffer += chunk
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                obj = json.loads(line)
                self.statuses[obj["instance"]] = obj["status"]
        return time.monotonic()


def read_until(process, done, timeout=200):
    return Reader(process).until(done, timeout)


def end(process):
    process.send_signal(signal.SIGTERM)
    process.wait(10)


def curl_ms(url):
    began = time.monotonic()
    subprocess.run(["curl", "-s", "-o", "/dev/null", url], check=True)
    return (time.monotonic() - began) * 1000


def first_output(scratch):
    silent, good = silent_server(), report_server()
    cfg = os.path.join(scratch, "four.ini")
    with open(cfg, "w") as f:
        f.write("[moscow]\nmodule = sixcast\nrp5.id = 27612\n\n")
        for name, icao in (("a", "UUEE"), ("b", "KDEN"), ("c", "EGLL")):
            f.write("[%s]\nmodule = obsfeed\nICAO = %s\n\n" % (name, icao))
    began = time.monotonic()
    p = start(["--format", "json", "--config", cfg],
              {"SIXCAST_HOST": "127.0.0.1:%d" % silent.getsockname()[1],
               "OBSFEED_HOST": "127.0.0.1:%d" % good.server_address[1]}, scratch)
    reader = Reader(p)
    first = reader.until(lambda s: len(s) == 4)
    others = reader.until(lambda s: all(s.get(n) == "ok" for n in "abc"))
    end(p)
    curl = curl_ms("http://127.0.0.1:%d/pub/data/observations/metar/decoded/KDEN.TXT" % good.server_address[1])
    good.shutdown()
    silent.close()
    return (first - began) * 1000, (others - began) * 1000, curl


def recovery(scratch):
    port = free_port()
    p = start(["--format", "json", "obsfeed", "ICAO=KDEN"], {"OBSFEED_HOST": "127.0.0.1:%d" % port}, scratch)
    read_until(p, lambda s: s.get("obsfeed") == "error")
    time.sleep(5)
    server = report_server(port)
    up = time.monotonic()
    shown = read_until(p, lambda s: s.get("obsfeed") == "ok", timeout=120)
    end(p)
    server.shutdown()
    return (shown - up) * 1000


def sigusr1(scratch):
    server = report_server()
    p = start(["--format", "json", "obsfeed", "ICAO=KDEN"], {"OBSFEED_HOST": "127.0.0.1:%d" % server.server_address[1]},
              scratch)
    read_until(p, lambda s: s.get("obsfeed") == "ok")
    before = Report.requests
    sent = time.monotonic()
    p.send_signal(signal.SIGUSR1)
    while Report.requests == before and time.monotonic() < sent + 10:
        time.sleep(0.001)
    latency = (Report.last - sent) * 1000
    end(p)
    server.shutdown()
    return latency


def closed_reader(scratch):
    ready = os.path.join(scratch, "ready")
    p = start(["--format", "json", FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready], {}, scratch)
    read_until(p, lambda s: len(s) == 1)
    closed = time.monotonic()
    p.stdout.close()
    p.wait(10)
    return (time.monotonic() - closed) * 1000


def full_pipe(scratch):
    cfg = os.path.join(scratch, "forty.ini")
    with open(cfg, "w") as f:
        for i in range(40):
            f.write("[i%d]\nmodule = %s\ntest.value = %d\n\n" % (i, FAKE_FEED, i))
    p = start(["--interval", "1", "--format", "json", "--config", cfg], {}, scratch)
    time.sleep(4)  # the pipe is full after two rounds; the writer blocks
    sent = time.monotonic()
    p.send_signal(signal.SIGTERM)
    code = p.wait(10)
    return (time.monotonic() - sent) * 1000, code


def deaf_download(scratch):
    ready = os.path.join(scratch, "ready-deaf")
    p = start(["--format", "json", FAKE_FEED, "test.value=1", "test.stall=30000", "test.ready=" + ready], {},
              scratch)
    while not os.path.exists(ready):
        time.sleep(0.005)
    sent = time.monotonic()
    p.send_signal(signal.SIGTERM)
    code = p.wait(10)
    return (time.monotonic() - sent) * 1000, code


def once_full_pipe(scratch):
    cfg = os.path.join(scratch, "three-hundred.ini")
    with open(cfg, "w") as f:
        for i in range(300):
            f.write("[i%d]\nmodule = %s\ntest.value = %d\n\n" % (i, FAKE_FEED, i))
    p = start(["--once", "--format", "json", "--config", cfg], {}, scratch)
    time.sleep(2)  # 300 lines of more than 1 KiB: the pipe is full
    sent = time.monotonic()
    p.send_signal(signal.SIGTERM)
    code = p.wait(10)
    return (time.monotonic() - sent) * 1000, code


def once_reader_gone(scratch):
    ready = os.path.join(scratch, "ready-once")
    p = start(["--once", FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready], {}, scratch)
    while not os.path.exists(ready):
        time.sleep(0.005)
    closed = time.monotonic()
    p.stdout.close()
    code = p.wait(40)
    return (time.monotonic() - closed) * 1000, code


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def killed_parent(scratch):
    r, w = os.pipe()
    pid_file = os.path.join(scratch, "pid")
    env = dict(os.environ, XDG_RUNTIME_DIR=scratch, TMPDIR=scratch, LC_ALL="C")
    bar = subprocess.Popen(["sh", "-c", '"$@" & echo $! > %s; wait' % pid_file, "sh", INFOHOST, "--format", "json",
                            FAKE_FEED, "test.value=1"], stdout=w, pass_fds=(r,), env=env)
    os.close(w)
    os.read(r, 4096)
    with open(pid_file) as f:
        infohost = int(f.read())
    killed = time.monotonic()
    bar.kill()
    bar.wait()
    while not gone(infohost) and time.monotonic() < killed + 30:
        time.sleep(0.005)
    os.close(r)
    return (time.monotonic() - killed) * 1000


def signals_blocked(scratch):
    usr1 = 1 << (signal.SIGUSR1 - 1)
    times = []
    for _ in range(20):
        began = time.monotonic()
        p = start(["--once", FAKE_FEED, "test.value=1"], {}, scratch)
        while True:
            try:
                with open("/proc/%d/status" % p.pid) as f:
                    mask = [l for l in f if l.startswith("SigBlk:")][0].split()[1]
            except (OSError, IndexError):
                break
            if int(mask, 16) & usr1:
                break
        times.append((time.monotonic() - began) * 1000)
        p.communicate()
    times.sort()
    return times[len(times) // 2], times[-1]


def main():
    with tempfile.TemporaryDirectory() as scratch:
        first, others, curl = first_output(scratch)
        print("first output, one of four services silent: %.0f ms" % first)
        print("the three others shown ok: %.0f ms (curl of one report: %.0f ms, ratio %.1f)"
              % (others, curl, others / curl))
        print("SIGUSR1 to the new request: %.0f ms" % sigusr1(scratch))
        print("closed reader to exit: %.0f ms" % closed_reader(scratch))
        latency, code = full_pipe(scratch)
        print("SIGTERM with a full pipe to exit: %.0f ms (exit status %d)" % (latency, code))
        latency, code = deaf_download(scratch)
        print("SIGTERM during a download deaf to it, to exit: %.0f ms (exit status %d)" % (latency, code))
        latency, code = once_full_pipe(scratch)
        print("--once, SIGTERM with a full pipe to exit: %.0f ms (exit status %d)" % (latency, code))
        latency, code = once_reader_gone(scratch)
        print("--once, closed reader to exit: %.0f ms (exit status %d)" % (latency, code))
        print("killed parent to infohost gone: %.0f ms" % killed_parent(scratch))
        print("spawn to the signals blocked: median %.1f ms, worst %.1f ms" % signals_blocked(scratch))
        print("data after the service came back (default retries): %.0f ms" % recovery(scratch))


if __name__ == "__main__":
    main()
