"""What the benchmark scripts share: timing one command, the quartiles of
a run's times, and a local server that gives every request one canned
reply (after a delay, if asked)."""
import asyncio
import statistics
import subprocess
import sys
import threading
import time


def wall(command, env, who):
    """Seconds command took; a failed command ends the benchmark named who."""
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{who}: {command[0]} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed


def quartiles(times):
    q = statistics.quantiles(times, n=4)
    return f"median {1000 * statistics.median(times):6.2f} ms  (quartiles {1000 * q[0]:.2f} .. {1000 * q[2]:.2f})"


def canned_server(body, content_type, delay=0.0, backlog=1024):
    """The port of a server on 127.0.0.1, in a thread of its own, that
    answers every request with body, delay seconds after its head."""
    ready = []

    async def answer(reader, writer):
        try:
            await reader.readuntil(b"\r\n\r\n")
            if delay:
                await asyncio.sleep(delay)
            writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n" % (content_type, len(body)) + body)
            await writer.drain()
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        writer.close()

    async def main():
        server = await asyncio.start_server(answer, "127.0.0.1", 0, backlog=backlog)
        ready.append(server.sockets[0].getsockname()[1])
        async with server:
            await server.serve_forever()

    threading.Thread(target=lambda: asyncio.run(main()), daemon=True).start()
    while not ready:
        time.sleep(0.01)
    return ready[0]
