#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that makes loopback behave like a distant server.

Each direction's data is held for half the round trip before it is passed on,
and a new connection carries no data either way until one extra round trip has
passed (the handshake a real link would cost). Bandwidth is not limited.

Usage: delay_proxy.py UPSTREAM_PORT [--rtt-ms 40] [--port 0]
Prints the port it listens on as its first line, then serves until SIGTERM/SIGINT.
"""

import argparse
import asyncio
import signal
import sys

LOOPBACK = "127.0.0.1"
READ_SIZE = 256 * 1024
# Chunks held per direction; a full queue stops reading, so memory stays bounded.
QUEUE_CHUNKS = 64


async def relay(reader, writer, gate, one_way, loop):
    """Copies reader to writer, each chunk delivered `one_way` seconds after it
    arrived (and never before `gate` + `one_way`). Ends with a half-close."""
    queue = asyncio.Queue(maxsize=QUEUE_CHUNKS)

    async def take_in():
        try:
            while True:
                data = await reader.read(READ_SIZE)
                await queue.put((max(loop.time(), gate) + one_way, data))
                if not data:
                    return
        except (ConnectionError, OSError):
            await queue.put((loop.time(), b""))

    async def give_out():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    try:
                        writer.write_eof()
                    except (ConnectionError, OSError):
                        pass
                return
            writer.write(data)
            await writer.drain()

    taker = asyncio.ensure_future(take_in())
    try:
        await give_out()
    finally:
        taker.cancel()


async def serve_connection(client_reader, client_writer, upstream_port, rtt):
    loop = asyncio.get_running_loop()
    gate = loop.time() + rtt  # the extra round trip of a new connection
    try:
        server_reader, server_writer = await asyncio.open_connection(LOOPBACK, upstream_port)
    except OSError:
        client_writer.close()
        return
    try:
        await asyncio.gather(
            relay(client_reader, server_writer, gate, rtt / 2, loop),
            relay(server_reader, client_writer, gate, rtt / 2, loop),
        )
    except (ConnectionError, OSError, asyncio.CancelledError):
        pass  # a reset connection, or the proxy shutting down
    finally:
        for writer in (client_writer, server_writer):
            writer.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("upstream_port", type=int)
    parser.add_argument("--rtt-ms", type=float, default=40.0)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    rtt = args.rtt_ms / 1000.0
    server = await asyncio.start_server(
        lambda r, w: serve_connection(r, w, args.upstream_port, rtt), LOOPBACK, args.port
    )
    print(server.sockets[0].getsockname()[1], flush=True)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)
    async with server:
        await stop.wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
