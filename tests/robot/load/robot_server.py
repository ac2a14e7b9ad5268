# SPDX-License-Identifier: MIT
"""vestrel-robot for the tests: the server process on a data folder of the test's, a multipart
form body, and bench_check's generated contest read into memory."""

import os
import re
import shutil
import signal
import subprocess
import time

BOUNDARY = "----vestrel-robot-test-1c9e"


def multipart(fields, files):
    """A multipart/form-data body: fields {name: text}, files {name: (filename, bytes)}."""
    out = bytearray()
    for name, value in fields.items():
        out += (f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n'
                f'{value}\r\n').encode()
    for name, (filename, data) in files.items():
        out += (f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="{name}"; '
                f'filename="{filename}"\r\nContent-Type: application/octet-stream\r\n\r\n'
                ).encode()
        out += data + b"\r\n"
    out += f"--{BOUNDARY}--\r\n".encode()
    return bytes(out)


def contest(generator, logs, records):
    """bench_check's generated contest: {call: bytes}; its folder removed."""
    env = dict(os.environ, BENCH_CHECK_KEEP="1")
    out = subprocess.run([generator, str(logs), str(records)], env=env, check=True,
                         capture_output=True, text=True, timeout=60).stdout
    folder = re.search(r"logs kept in (.+)", out).group(1).strip()
    try:
        result = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                result[name[:-4]] = f.read()
        return result
    finally:
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


class Robot:
    """The server process on one data folder, on one port kept across restarts."""

    def __init__(self, binary, rules, work, options=()):
        self.binary, self.rules, self.work = binary, rules, work
        self.options = list(options)
        self.data = os.path.join(work, "data")
        os.makedirs(self.data, exist_ok=True)
        self.port = 0
        self.proc = None
        self.starts = 0

    def start(self, timeout=20.0):
        port_file = os.path.join(self.work, "port")
        for listen_port in ([self.port, 0] if self.port else [0]):
            if os.path.exists(port_file):
                os.unlink(port_file)
            log = open(os.path.join(self.work, "server.log"), "ab")
            self.proc = subprocess.Popen(
                [self.binary, "--data", self.data, "--rules", self.rules,
                 "--listen", f"127.0.0.1:{listen_port}", "--port-file", port_file]
                + self.options,
                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            log.close()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and self.proc.poll() is None:
                try:
                    with open(port_file) as f:
                        text = f.read()
                    if text.endswith("\n"):
                        self.port = int(text)
                        self.starts += 1
                        return
                except (OSError, ValueError):
                    pass
                time.sleep(0.01)
            if self.proc.poll() is None:
                self.proc.kill()
            self.proc.wait()
        raise RuntimeError(f"the robot did not start (exit status {self.proc.returncode}); "
                           f"see {os.path.join(self.work, 'server.log')}")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=10)

    def stop(self):
        self.proc.terminate()
        try:
            return self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
