#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""vestrel-robot killed with SIGKILL at random moments under upload load, and started again.

  robot_kill.py --robot BIN --generator BENCH_CHECK --rules INI --work DIR
                [--kills N] [--seconds S] [--clients N] [--rate N] [--seed N]

CLIENTS clients on loopback (RATE uploads a second at most in all, or as fast as they can) upload the logs of a generated contest (bench_check's, in its
BENCH_CHECK_KEEP mode) again and again, each round with other bytes, most through POST
/api/logs and every fifth through the HTML form (POST /upload with its CSRF token). Meanwhile
the server is killed KILLS times at random moments spread over about SECONDS seconds and
started again on the same data folder. Then it is killed once more and started, and:
  - every upload answered 201 or 303 is in the database: its id with the SHA-256 of the bytes
    sent (in the database's uploads and in the export's uploads.tsv) and the bytes themselves
    (the export's originals/);
  - for each call the log that counts (GET /api/logs) is its last upload answered, or one sent
    after it whose answer the kill cut off;
  - the database passes PRAGMA integrity_check, as the server's own start checked too.
Loopback only; every wait is bounded; exit status 0 when all holds (the data folder and the
export then removed), 1 otherwise.
"""

import argparse
import hashlib
import http.client
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
from robot_server import BOUNDARY, Robot, contest, multipart  # noqa: E402


class Load:
    """Clients uploading until told to stop; every attempt and every answer recorded."""

    def __init__(self, robot, logs, clients, rate):
        self.robot, self.logs, self.clients = robot, logs, clients
        self.pause = clients / rate if rate > 0 else 0.0  # each client's time between uploads
        self.calls = sorted(logs)
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.next = 0
        # call -> [(attempt number, id or None, sha256)], in the order the attempts were made
        self.attempts = {c: [] for c in self.calls}
        self.answered = []  # (id, sha256, bytes, call)
        self.by_form = 0  # of them, answered 303 to the HTML form
        self.unanswered = 0
        self.refused = {}  # status -> count (answers other than 201/303)
        self.threads = [threading.Thread(target=self.client, args=(n,), daemon=True)
                        for n in range(clients)]

    def take(self):
        with self.lock:
            n = self.next
            self.next += 1
        call = self.calls[n % len(self.calls)]
        data = self.logs[call].replace(b"TName=Benchmark", f"TName=Benchmark {n}".encode(), 1)
        return n, call, data

    def upload_api(self, port, call, data):
        body = multipart({}, {"log": (call + ".edi", data)})
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            conn.request("POST", "/api/logs", body, {
                "Content-Type": f"multipart/form-data; boundary={BOUNDARY}",
                "Accept": "application/json"})
            resp = conn.getresponse()
            text = resp.read()
            if resp.status == 201:
                return 201, str(json.loads(text)["id"])
            return resp.status, None
        finally:
            conn.close()

    def upload_form(self, port, call, data):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            conn.request("GET", "/upload")
            resp = conn.getresponse()
            page = resp.read().decode("utf-8", "replace")
            cookies = "; ".join(v.split(";", 1)[0] for k, v in resp.getheaders()
                                if k.lower() == "set-cookie")
            token = re.search(r'name="csrf"[^>]*value="([^"]*)"', page) or \
                re.search(r'value="([^"]*)"[^>]*name="csrf"', page)
            if resp.status != 200 or not token:
                return resp.status or 0, None
            body = multipart({"csrf": token.group(1)}, {"log": (call + ".edi", data)})
            headers = {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"}
            if cookies:
                headers["Cookie"] = cookies
            conn.request("POST", "/upload", body, headers)
            resp = conn.getresponse()
            resp.read()
            where = re.fullmatch(r"(?:https?://[^/]+)?/logs/([^/?#]+)",
                                 resp.getheader("Location") or "")
            if resp.status == 303 and where:
                return 303, where.group(1)
            return resp.status, None
        finally:
            conn.close()

    def client(self, number):
        due = time.monotonic()
        while not self.stop.is_set():
            due = max(due, time.monotonic() - self.pause) + self.pause  # no bursts after a stop
            time.sleep(max(0.0, due - time.monotonic()))
            n, call, data = self.take()
            sha = hashlib.sha256(data).hexdigest()
            port = self.robot.port
            try:
                if n % 5 == 4:
                    status, upload_id = self.upload_form(port, call, data)
                else:
                    status, upload_id = self.upload_api(port, call, data)
            except (OSError, http.client.HTTPException, ValueError, KeyError):
                status, upload_id = 0, None
            with self.lock:
                self.attempts[call].append((n, upload_id, sha))
                if upload_id is not None:
                    self.answered.append((upload_id, sha, data, call))
                    self.by_form += status == 303
                elif status == 0:
                    self.unanswered += 1
                else:
                    self.refused[status] = self.refused.get(status, 0) + 1
            if upload_id is None:
                time.sleep(0.02)  # the server is down or starting: try the next log soon

    def run(self):
        for t in self.threads:
            t.start()

    def join(self):
        self.stop.set()
        for t in self.threads:
            t.join(timeout=30)


def listed(port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        conn.request("GET", "/api/logs", headers={"Accept": "application/json"})
        resp = conn.getresponse()
        text = resp.read()
        if resp.status != 200:
            raise RuntimeError(f"GET /api/logs answered {resp.status}")
        return {entry["call"]: str(entry["id"]) for entry in json.loads(text)["logs"]}
    finally:
        conn.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--robot", required=True)
    ap.add_argument("--generator", required=True)
    ap.add_argument("--rules", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--kills", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--clients", type=int, default=16)
    ap.add_argument("--rate", type=float, default=0, help="uploads a second at most (0: no limit)")
    ap.add_argument("--seed", type=int, default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rnd = random.Random(seed)
    print(f"seed {seed} (--seed {seed} repeats the kill moments)")

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    # Small logs (about 600 bytes): many commits a second, the database small.
    logs = contest(args.generator, 300, 10)
    robot = Robot(args.robot, args.rules, args.work, ["--rate", "0", "--per-ip", "0"])
    robot.start()
    load = Load(robot, logs, args.clients, args.rate)
    failures = []
    began = time.monotonic()
    load.run()
    try:
        gap = args.seconds / max(args.kills, 1)
        answered = 0
        for k in range(args.kills):
            time.sleep(rnd.uniform(0.2, 2 * gap - 0.2))
            robot.kill()
            with load.lock:
                print(f"kill {k + 1} at {time.monotonic() - began:.1f} s: "
                      f"{len(load.answered) - answered} uploads answered since the last start",
                      flush=True)
                answered = len(load.answered)
            robot.start()
        time.sleep(0.5)
    finally:
        load.join()
    # The last crash: killed once more with nothing running after it, then started again.
    robot.kill()
    robot.start()
    counting = listed(robot.port)
    status = robot.stop()
    if status != 0:
        failures.append(f"the robot stopped with status {status} on SIGTERM")
    print(f"{len(load.answered)} uploads answered ({len(load.answered) - load.by_form} with 201 "
          f"by the API, {load.by_form} with 303 by the form), {load.unanswered} cut off, "
          f"refused {load.refused or 'none'}; {robot.starts} starts in "
          f"{time.monotonic() - began:.1f} s")
    if not load.by_form or load.by_form == len(load.answered):
        failures.append("the API and the form did not both take uploads")
    if load.refused:
        failures.append(f"uploads refused: {load.refused}")

    db = os.path.join(robot.data, "robot.db")
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as conn:
        check = [row[0] for row in conn.execute("PRAGMA integrity_check")]
        in_db = {str(row[0]): row[1].lower()
                 for row in conn.execute("SELECT id, sha256 FROM uploads")}
    if check != ["ok"]:
        failures.append(f"PRAGMA integrity_check: {check[:5]}")
    # Uploads whose answer a kill cut off: some were committed before it, the rest not at all.
    stored_shas = set(in_db.values())
    cut = [a for attempts in load.attempts.values() for a in attempts if a[1] is None]
    print(f"of the {len(cut)} uploads not answered (cut off, or refused while the server was "
          f"down), {sum(a[2] in stored_shas for a in cut)} had "
          f"been committed (killed between the commit and the answer)")
    for upload_id, sha, _, call in load.answered:
        if in_db.get(upload_id) != sha:
            failures.append(f"upload {upload_id} of {call}, answered, is not in the database's "
                            f"uploads with its SHA-256 (found {in_db.get(upload_id)!r})")

    export = os.path.join(args.work, "export")
    out = subprocess.run([args.robot, "export", "--data", robot.data, "--out", export],
                         capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        failures.append(f"vestrel-robot export: status {out.returncode}: {out.stderr.strip()}")
        stored = {}
    else:
        with open(os.path.join(export, "uploads.tsv"), encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        # A heading line (#ID, SHA256, ...) names the columns.
        heading = [name.lstrip("#").lower() for name in rows[0]] if rows else []
        if "id" in heading and "sha256" in heading:
            at, sha_at = heading.index("id"), heading.index("sha256")
            stored = {row[at]: row[sha_at].lower() for row in rows[1:] if len(row) > sha_at}
        else:
            failures.append(f"the export's uploads.tsv has no id and sha256 columns: {heading}")
            stored = {}
    for upload_id, sha, data, call in load.answered:
        if stored.get(upload_id) != sha:
            failures.append(f"upload {upload_id} of {call}, answered, is not stored with its "
                            f"SHA-256 (found {stored.get(upload_id)!r})")
            continue
        original = os.path.join(export, "originals", upload_id)
        candidates = [p for p in (original, original + ".edi") if os.path.exists(p)]
        if not candidates:
            failures.append(f"upload {upload_id} of {call}: no original in the export")
        else:
            with open(candidates[0], "rb") as f:
                if f.read() != data:
                    failures.append(f"upload {upload_id} of {call}: the original differs")

    for call, attempts in load.attempts.items():
        last = max((i for i, a in enumerate(attempts) if a[1] is not None), default=None)
        if last is None:
            continue
        # The log that counts: the last answered upload, or a later one the kill left
        # unanswered (committed just before it); never an earlier one, never none.
        now, newest = counting.get(call), attempts[last][1]
        earlier = {a[1] for a in attempts[:last] if a[1] is not None}
        later_cut = any(a[1] is None for a in attempts[last + 1:])
        if now is None or now in earlier or (now != newest and not later_cut):
            failures.append(f"{call}: GET /api/logs lists {now!r}, the last answered upload "
                            f"is {newest}")

    for f in failures[:30]:
        print("FAIL:", f)
    if len(failures) > 30:
        print(f"FAIL: and {len(failures) - 30} more")
    if failures:
        return 1
    shutil.rmtree(robot.data, ignore_errors=True)
    shutil.rmtree(export, ignore_errors=True)
    print(f"kill test passed: {args.kills + 1} kills, every one of the {len(load.answered)} "
          f"answered uploads stored whole, integrity_check ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
