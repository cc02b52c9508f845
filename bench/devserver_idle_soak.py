#!/usr/bin/env python3
"""The stand-in server's memory while a signed-in program idles against it.

Starts brenvalda_devserver with the demo company, signs in through a one-time link and plays
the idle program's traffic, compressed in time and bounded: every round a full pull of the records
and a synchronisation at the cursor, the server check and the three long polls (answered at
once), each on a connection of its own as after a keep-alive has lapsed. The resident memory is sampled every --every rounds; the run
fails when it still grows after the first third (the warm-up of caches).

    bench/devserver_idle_soak.py [--server build/release/bin/brenvalda_devserver] [--rounds 1500]
"""
import argparse
import http.client
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def request(port, method, path, token=None, body=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    connection.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    if answer.status != 200:
        raise RuntimeError(f"{method} {path}: {answer.status} {data[:200]!r}")
    return json.loads(data) if data else {}


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default_server = next((p for p in (os.path.join(root, "build", kind, "bin", "brenvalda_devserver")
                                       for kind in ("release", "debug")) if os.path.exists(p)), None)
    parser.add_argument("--server", default=default_server)
    parser.add_argument("--rounds", type=int, default=1500)
    parser.add_argument("--every", type=int, default=100)
    parser.add_argument("--port", type=int, default=18787)
    parser.add_argument("--allowed-growth-kib", type=int, default=2048)
    args = parser.parse_args()
    if not args.server:
        sys.exit("no brenvalda_devserver built; give --server")

    with tempfile.TemporaryDirectory() as data:
        link_file = os.path.join(data, "signin")
        server = subprocess.Popen([args.server, "--data", os.path.join(data, "server"), "--port", str(args.port),
                                   "--seed-demo", "--signin-user", "anna.pilot", "--signin-file", link_file],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(200):
                if os.path.exists(link_file) and os.path.getsize(link_file) > 0:
                    break
                if server.poll() is not None:
                    sys.exit("the server did not start")
                time.sleep(0.05)
            link = open(link_file).read().strip()
            code = urllib.parse.parse_qs(urllib.parse.urlparse(link).query)["signin"][0]
            token = request(args.port, "POST", "/api/login/link", body={"code": code, "device": "Idle soak"})["token"]

            seq = 0
            samples = []
            for round_ in range(1, args.rounds + 1):
                # A full pull (the largest answer the server gives), then the cursor's own.
                answer = request(args.port, "POST", "/api/sync", token, {"seq": 0, "patches": []})
                seq = answer.get("seq", seq)
                request(args.port, "POST", "/api/sync", token, {"seq": seq, "patches": []})
                request(args.port, "GET", "/api/info")
                request(args.port, "GET", f"/api/comms/wait?after={seq}&timeout=0", token)
                request(args.port, "GET", "/api/alarms/wait?after=0&ringing=&timeout=0", token)
                request(args.port, "GET", "/api/calls/wait?after=0&timeout=0", token)
                if round_ % args.every == 0:
                    samples.append((round_, rss_kib(server.pid)))
                    print(f"round {round_:6d}  rss {samples[-1][1] / 1024:7.1f} MiB", flush=True)
        finally:
            server.terminate()
            server.wait(timeout=30)

    settled = samples[len(samples) // 3][1]
    growth = samples[-1][1] - settled
    print(f"after warm-up: {settled / 1024:.1f} MiB -> {samples[-1][1] / 1024:.1f} MiB ({growth:+d} KiB)")
    if growth > args.allowed_growth_kib:
        sys.exit(f"memory still grows: {growth} KiB after the warm-up (allowed {args.allowed_growth_kib})")


if __name__ == "__main__":
    main()
