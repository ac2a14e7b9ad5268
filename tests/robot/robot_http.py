# SPDX-License-Identifier: MIT
"""vestrel-robot through its HTTP interface on loopback, as a participant, a script and the
committee do: every page and API answer, every refusal (size, type, rate, CSRF, no login, late
upload, full database), the hostile logs of the fuzz corpus, the mail confirmation (a relay that
takes it and one that is down), and the cross-check against vestrel-check on the export, byte
for byte. Each server listens on an ephemeral port of 127.0.0.1 and is stopped at the end.

    robot_http.py --robot BIN --check BIN --rules INI --data-dir DIR --corpus DIR --source DIR
                  --work DIR
"""

import argparse
import asyncio
import glob
import html.parser
import http.client
import io
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tarfile
import threading
import time

BOUNDARY = "----vestrel-http-test-5d1a"
PASSWORD = "a long secret"
FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what, flush=True)
    return cond


def multipart(fields, files=None):
    out = bytearray()
    for name, value in fields.items():
        out += (f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n').encode()
        out += (value.encode() if isinstance(value, str) else value) + b"\r\n"
    for name, (filename, data) in (files or {}).items():
        out += (f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="{name}"; '
                f'filename="{filename}"\r\nContent-Type: application/octet-stream\r\n\r\n').encode()
        out += data + b"\r\n"
    out += f"--{BOUNDARY}--\r\n".encode()
    return bytes(out)


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def header(self, name):
        for k, v in self.headers:
            if k.lower() == name.lower():
                return v
        return None

    def cookies(self):
        return [v for k, v in self.headers if k.lower() == "set-cookie"]

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    @property
    def text(self):
        return self.body.decode("utf-8")


class Robot:
    def __init__(self, args, name, options=(), smtp=None):
        self.args, self.name = args, name
        self.work = os.path.join(args.work, name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.data = os.path.join(self.work, "data")
        self.options = list(options)
        self.proc = None
        self.cookies = {}

    def passwd(self, user, password, expect=0):
        r = subprocess.run([self.args.robot, "passwd", "--data", self.data, "--user", user],
                           input=password + "\n", text=True, capture_output=True, timeout=60)
        check(r.returncode == expect, f"passwd {user}: status {r.returncode} {r.stderr}")
        return r

    def start(self, relative=False):
        """relative: started in its work folder with every path given relative to it."""
        port_file = os.path.join(self.work, "port")
        if os.path.exists(port_file):
            os.unlink(port_file)
        self.log = open(os.path.join(self.work, "server.log"), "ab")
        paths = [self.data, self.args.rules, port_file]
        if relative:
            paths = [os.path.relpath(p, self.work) for p in paths]
        self.proc = subprocess.Popen(
            [self.args.robot, "--data", paths[0], "--rules", paths[1],
             "--listen", "127.0.0.1:0", "--port-file", paths[2]] + self.options,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, cwd=self.work)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise SystemExit(f"{self.name}: the robot ended at its start: "
                                 + open(os.path.join(self.work, "server.log")).read())
            try:
                with open(port_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    self.port = int(text)
                    return self
            except OSError:
                pass
            time.sleep(0.05)
        # A robot that never said its port is stopped too: the test leaves no process behind.
        self.proc.kill()
        self.proc.wait()
        raise SystemExit(f"{self.name}: no port")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            check(self.proc.returncode == 0, f"{self.name}: exit status {self.proc.returncode}")
        self.proc = None
        self.log.close()

    def request(self, method, path, body=None, headers=None, cookies=True, chunked=False):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        h = dict(headers or {})
        if cookies and self.cookies:
            h["Cookie"] = "; ".join(f"{k}={v}" for k, v in self.cookies.items())
        if chunked:
            conn.putrequest(method, path)
            for k, v in h.items():
                conn.putheader(k, v)
            conn.putheader("Transfer-Encoding", "chunked")
            conn.endheaders()
            try:
                for i in range(0, len(body), 65536):
                    part = body[i:i + 65536]
                    conn.send(b"%x\r\n" % len(part) + part + b"\r\n")
                conn.send(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
        else:
            conn.request(method, path, body=body, headers=h)
        resp = conn.getresponse()
        a = Answer(resp.status, resp.getheaders(), resp.read())
        conn.close()
        if cookies:
            for c in a.cookies():
                name, _, rest = c.partition("=")
                value = rest.split(";")[0]
                if "Max-Age=0" in c:
                    self.cookies.pop(name, None)
                else:
                    self.cookies[name] = value
        return a

    def get(self, path, **kw):
        return self.request("GET", path, **kw)

    def upload(self, data, email=None, api=True, csrf=None, filename="log.edi", headers=None,
               cookies=True):
        fields = {}
        if email is not None:
            fields["email"] = email
        if csrf is not None:
            fields["csrf"] = csrf
        body = multipart(fields, {"log": (filename, data)})
        h = {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"}
        h.update(headers or {})
        return self.request("POST", "/api/logs" if api else "/upload", body, h, cookies=cookies)

    def form(self, path, fields):
        from urllib.parse import urlencode
        return self.request("POST", path, urlencode(fields).encode(),
                            {"Content-Type": "application/x-www-form-urlencoded"})

    def login(self, user="test", password=PASSWORD):
        page = self.get("/committee/login")
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page.text).group(1)
        return self.form("/committee/login", {"csrf": token, "user": user, "password": password})

    def csrf(self):
        page = self.get("/committee/")
        m = re.search(r'name="csrf" value="([0-9a-f]+)"', page.text)
        return m.group(1) if m else ""


class Tags(html.parser.HTMLParser):
    """The elements and attributes of a page: a log's text that came through unescaped shows as
    an element or an attribute the robot never writes."""
    ALLOWED = {"html", "head", "meta", "title", "link", "body", "header", "nav", "a", "span",
               "main", "h1", "h2", "h3", "p", "section", "dl", "dt", "dd", "strong", "div",
               "table", "thead", "tbody", "tr", "th", "td", "ul", "li", "code", "form", "input",
               "label", "button", "select", "option", "br", "pre", "em"}

    def __init__(self):
        super().__init__()
        self.bad = []

    def handle_starttag(self, tag, attrs):
        if tag not in self.ALLOWED:
            self.bad.append(tag)
        for name, _ in attrs:
            if name.startswith("on") or name == "src":
                self.bad.append(f"{tag}[{name}]")


def well_formed_page(a, what):
    check(a.header("Content-Type", ) == "text/html; charset=utf-8", f"{what}: type {a.header('Content-Type')}")
    try:
        text = a.body.decode("utf-8")
    except UnicodeDecodeError:
        check(False, f"{what}: not UTF-8")
        return
    t = Tags()
    t.feed(text)
    check(not t.bad, f"{what}: unexpected markup {t.bad[:5]}")
    check("<meta name=\"viewport\"" in text, f"{what}: no viewport")
    csp = a.header("Content-Security-Policy") or ""
    check("script-src" not in csp or "unsafe-inline" not in csp, f"{what}: CSP {csp}")
    check("default-src 'none'" in csp, f"{what}: CSP {csp}")


def edi(call, band="144 MHz", sect="Single", wwl="JO70AA", records=(), extra=""):
    lines = ["[REG1TEST;1]", "TName=Field Day Cup 2026", f"PCall={call}", f"PWWLo={wwl}",
             f"PSect={sect}", f"PBand={band}"] + ([extra] if extra else [])
    lines.append(f"[QSORecords;{len(records)}]")
    lines += list(records)
    return ("\r\n".join(lines) + "\r\n").encode()


# ---------------------------------------------------------------------------------------------
# A small SMTP relay that takes every mail (RFC 5321's few commands).

class Relay:
    def __init__(self):
        self.mails = []
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        self.ready.wait(10)

    def run(self):
        asyncio.set_event_loop(self.loop)

        async def session(reader, writer):
            writer.write(b"220 test relay\r\n")
            data, rcpt = None, []
            while True:
                line = await reader.readline()
                if not line:
                    break
                cmd = line.decode("latin-1").strip()
                up = cmd.upper()
                if up.startswith("EHLO") or up.startswith("HELO"):
                    writer.write(b"250 test relay\r\n")
                elif up.startswith("MAIL FROM") or up.startswith("RSET") or up.startswith("NOOP"):
                    writer.write(b"250 ok\r\n")
                elif up.startswith("RCPT TO"):
                    rcpt.append(cmd[8:].strip())
                    writer.write(b"250 ok\r\n")
                elif up == "DATA":
                    writer.write(b"354 go on\r\n")
                    await writer.drain()
                    data = b""
                    while True:
                        l2 = await reader.readline()
                        if l2 in (b".\r\n", b".\n", b""):
                            break
                        data += l2
                    self.mails.append((rcpt, data))
                    writer.write(b"250 taken\r\n")
                elif up == "QUIT":
                    writer.write(b"221 bye\r\n")
                    await writer.drain()
                    break
                else:
                    writer.write(b"502 no\r\n")
                await writer.drain()
            writer.close()

        server = self.loop.run_until_complete(asyncio.start_server(session, "127.0.0.1", 0))
        self.port = server.sockets[0].getsockname()[1]
        self.ready.set()
        self.loop.run_forever()

    def close(self):
        self.loop.call_soon_threadsafe(self.loop.stop)


# ---------------------------------------------------------------------------------------------

def test_public_and_api(args, r):
    home = r.get("/")
    check(home.status == 200, f"/: {home.status}")
    well_formed_page(home, "/")
    check("Field Day Cup 2026" in home.text and "144 MHz" in home.text and "Single operator" in home.text
          and "2026-05-02 14:00 UTC" in home.text, "/: the contest's name, bands, categories, period")
    check(home.header("X-Content-Type-Options") == "nosniff", "/: nosniff")
    check(home.header("X-Frame-Options") == "DENY", "/: X-Frame-Options")
    css = r.get("/style.css")
    check(css.status == 200 and css.header("Content-Type").startswith("text/css"), "style.css")
    form = r.get("/upload")
    well_formed_page(form, "/upload")
    check(re.search(r'<form id="upload" method="post" action="/upload" enctype="multipart/form-data"',
                    form.text), "/upload: the form")
    csrf_cookie = [c for c in form.cookies() if c.startswith("vestrel_csrf=")]
    check(csrf_cookie and "HttpOnly" in csrf_cookie[0] and "SameSite=Strict" in csrf_cookie[0]
          and "Secure" not in csrf_cookie[0], f"/upload: the token cookie {csrf_cookie}")
    token = re.search(r'name="csrf" value="([0-9a-f]+)"', form.text).group(1)
    check(token == r.cookies.get("vestrel_csrf"), "/upload: the form's token is the cookie's")
    check(r.get("/logs").status == 200, "/logs")
    res = r.get("/results/")
    check(res.status == 200 and 'id="noresults"' in res.text, "/results/ before publication")
    check(r.get("/results").status == 301, "/results redirects")
    check(r.get("/nothing").status == 404, "404")
    check(r.request("DELETE", "/logs").status == 405, "405")
    lst = r.get("/api/logs")
    check(lst.status == 200 and lst.json() == {"logs": []}, f"/api/logs empty: {lst.body[:200]}")

    # A log with a dupe, a record outside the period and a bad locator.
    with open(os.path.join(args.data_dir, "OK1AAA-144.edi"), "rb") as f:
        aaa = f.read()
    a = r.upload(aaa, email="op@example.org")
    check(a.status == 201, f"upload: {a.status} {a.body[:300]}")
    j = a.json()
    for key in ("id", "call", "band", "category", "records", "claimed", "computed", "problems",
                "warnings"):
        check(key in j, f"upload JSON has {key}")
    check(j["call"] == "OK1AAA" and j["band"] == "144" and j["category"] == "Single operator"
          and j["records"] == 5, f"upload JSON: {j}")
    check(a.header("Location") == f"/logs/{j['id']}", "upload: Location")
    classes = {(p["line"], p["class"]) for p in j["problems"]}
    check({(13, "dupe"), (14, "outside"), (15, "badloc")} <= classes, f"problems: {classes}")
    check(j["claimed"] == 232, f"claimed {j['claimed']}")
    check(j["replaces"] is None, "first upload replaces nothing")
    first = j["id"]

    # Mended and sent again: it replaces the first.
    b = r.upload(aaa.replace(b"XX99", b"JO80AA"))
    jb = b.json()
    check(b.status == 201 and jb["replaces"] == first, f"second upload replaces: {jb.get('replaces')}")
    check(not any(p["class"] == "badloc" for p in jb["problems"]), "the mended locator")
    lst = r.get("/api/logs").json()["logs"]
    check([l["id"] for l in lst] == [jb["id"]], f"/api/logs lists the counting upload: {lst}")
    page = r.get(f"/logs/{jb['id']}")
    well_formed_page(page, "report page")
    check('id="replaces"' in page.text and f'href="/logs/{first}"' in page.text,
          "report page: replaces the first")
    for ident in ('id="report"', 'id="problems"', 'id="claimed"', 'id="computed"', 'id="qsos"'):
        check(ident in page.text, f"report page has {ident}")
    received = r.get("/logs").text
    check(re.search(rf'<tr class="replaced"><td><a href="/logs/{first}">OK1AAA', received),
          "/logs lists the earlier upload as replaced")
    check(r.get(f"/api/logs/{first}").json()["counts"] is False, "the first no longer counts")
    check(r.get("/api/logs/99999").status == 404, "/api/logs/ID 404")
    check(r.get("/logs/99999").status == 404, "/logs/ID 404")

    # The HTML form: token, 303 to the report.
    ok = r.upload(edi("OK1BBB", sect="Multi", wwl="JO60AA",
                      records=["260502;1401;OK1AAA;1;59;001;59;001;;JO70AA;72;;;;"]),
                  api=False, csrf=token)
    check(ok.status == 303 and re.fullmatch(r"/logs/\d+", ok.header("Location") or ""),
          f"form upload: {ok.status} {ok.header('Location')}")
    # Refusals.
    no_token = r.upload(aaa, api=False)
    check(no_token.status == 403, f"form upload without a token: {no_token.status}")
    wrong = r.upload(aaa, api=False, csrf="0" * 64)
    check(wrong.status == 403, f"form upload with another token: {wrong.status}")
    no_cookie = r.upload(aaa, api=False, csrf=token, cookies=False)
    check(no_cookie.status == 403, f"form upload without the cookie: {no_cookie.status}")
    t415 = r.request("POST", "/api/logs", b"log=x", {"Content-Type": "application/x-www-form-urlencoded"})
    check(t415.status == 415 and t415.json()["error"] == 415, f"415: {t415.status} {t415.body[:100]}")
    t400 = r.request("POST", "/api/logs", multipart({"email": "a@b.c"}),
                     {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"})
    check(t400.status == 400 and t400.json()["error"] == 400, f"400 without log: {t400.status}")
    t400b = r.upload(aaa, email="x@y\r\nBcc: z@w")
    check(t400b.status == 400, f"400 for a bad e-mail: {t400b.status}")
    t422 = r.upload(b"hello, this is no log\n")
    check(t422.status == 422 and t422.json()["accepted"] is False, f"422: {t422.status}")
    t422b = r.upload(edi("OK1ZZZ", band="1296 MHz", records=[]))
    check(t422b.status == 422 and any(p["class"] == "band" for p in t422b.json()["problems"]),
          f"422 for a band the rules lack: {t422b.body[:300]}")
    big = b"[REG1TEST;1]\r\n" + b"x" * (70 * 1024)
    t413 = r.upload(big)
    check(t413.status == 413 and t413.json()["error"] == 413, f"413: {t413.status}")
    body = multipart({}, {"log": ("big.edi", big)})
    t413c = r.request("POST", "/api/logs", body,
                      {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"}, chunked=True)
    check(t413c.status == 413, f"413 without a length: {t413c.status}")
    # A body without a length that never ends: its connection is closed, the robot goes on.
    endless = socket.create_connection(("127.0.0.1", r.port), timeout=10)
    endless.sendall(f"POST /api/logs HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                    f"boundary={BOUNDARY}\r\nTransfer-Encoding: chunked\r\n\r\n".encode())
    sent, cut = 0, False
    part = b"%x\r\n" % 65536 + b"x" * 65536 + b"\r\n"
    while sent < 64 << 20 and not cut:
        try:
            endless.sendall(part)
            sent += 65536
        except OSError:
            cut = True
    endless.close()
    check(cut and sent < 16 << 20, f"an endless body cut after {sent} bytes")
    check(r.get("/").status == 200, "served after an endless body")
    # Outside: the call filter and the category.
    unr = r.upload(edi("DL1AAA", records=["260502;1401;OK1AAA;1;59;001;59;001;;JO70AA;;;;;"]))
    check(unr.status == 201 and unr.json()["ranked"] is False
          and any(p["class"] == "call" for p in unr.json()["problems"]), "a call outside callregexp")
    flt = r.upload(edi("OK1FLT", records=["260502;1401;DL1ABC;1;59;001;59;001;;JO60AA;100;;;;"]))
    check(any(p["class"] == "filtered" and p["line"] == 8 for p in flt.json()["problems"])
          and flt.json()["computed"] == 0, f"a QSO outside callregexp: {flt.body[:400]}")
    cat = r.upload(edi("OK1QQQ", sect="Nonsense"))
    check(any(p["class"] == "category" for p in cat.json()["problems"]), "a PSect of no category")
    return first, jb["id"]


def test_hostile(args, r):
    """The fuzz corpus and hand-made hostile logs: a report or a clear refusal, every answer
    well-formed and escaped."""
    files = sorted(glob.glob(os.path.join(args.corpus, "*", "*")))
    check(files, "the fuzz corpus is there")
    # Every EDI file the sources hold, the examples and the tests' own.
    # Walked without following links: a build tree may hold a wine prefix, whose drive z: is
    # a link to the root folder.
    for top, dirs, names in os.walk(args.source):
        dirs[:] = sorted(d for d in dirs if not (top == args.source and d.startswith(("build", ".")))
                         and not d.startswith("."))
        files += [os.path.join(top, n) for n in sorted(names)
                  if n.endswith(".edi") and not os.path.islink(os.path.join(top, n))]
    hostile = [open(f, "rb").read() for f in files]
    hostile += [
        edi("<script>alert(1)</script>", sect='"><img src=x onerror=alert(1)>',
            records=['260502;1401;"><script>x</script>;1;59;001;59;001;;JO70AA;;;;;']),
        b"[REG1TEST;1]\x00\r\nPCall=OK1N\x00UL\r\nPWWLo=JO70AA\r\nPBand=144\r\n[QSORecords;1]\r\n\x00\x01\x02;\x1b[31m\r\n",
        edi("OK1UTF").decode().encode("utf-16"),
        b"\xff\xfe\xfd" * 100,
        edi("OK1CP").replace(b"PSect=Single", "PSect=Сингл".encode("cp1251")),
        b"",
    ]
    for i, data in enumerate(hostile):
        a = r.upload(data if data else b" ", filename=f"h{i}.edi")
        check(a.status in (201, 400, 422), f"hostile {i}: status {a.status}")
        try:
            j = a.json()
        except Exception as e:  # noqa: BLE001
            check(False, f"hostile {i}: not JSON: {e}")
            continue
        check("<" not in a.text and ">" not in a.text, f"hostile {i}: < or > in the JSON")
        if "id" in j:
            page = r.get(f"/logs/{j['id']}")
            check(page.status == 200, f"hostile {i}: report page {page.status}")
            well_formed_page(page, f"hostile {i} report page")
    well_formed_page(r.get("/logs"), "/logs with hostile logs")
    lst = r.get("/api/logs")
    check(lst.status == 200 and isinstance(lst.json()["logs"], list), "/api/logs with hostile logs")


def test_huge(args):
    """10^5 records: a report, of bounded size."""
    r = Robot(args, "huge", ["--rate", "0", "--max-log", "8000000"]).start()
    try:
        recs = [f"260502;{1400 + i % 60:04d};OK{i % 9}X{i % 26 + 10:02d};1;59;{i:03d};59;001;;JO{60 + i % 30}AA;1;;;;"
                for i in range(100000)]
        t0 = time.monotonic()
        a = r.upload(edi("OK1HUGE", records=recs))
        check(a.status == 201 and a.json()["records"] == 100000, f"10^5 records: {a.status}")
        check(len(a.body) < 2_000_000, f"10^5 records: the answer's size {len(a.body)}")
        page = r.get(f"/logs/{a.json()['id']}")
        check(page.status == 200 and len(page.body) < 3_000_000, f"10^5 records: page {len(page.body)}")
        print(f"10^5 records: answered in {time.monotonic() - t0:.1f} s", flush=True)
    finally:
        r.stop()


def test_committee(args, r, first, second):
    # No login.
    c = r.get("/committee/")
    check(c.status == 303 and c.header("Location") == "/committee/login", f"committee without login: {c.status}")
    for path in ("/committee/crosscheck", "/committee/publish", f"/committee/logs/{second}/checklog"):
        n = r.form(path, {"csrf": "x"})
        check(n.status == 403, f"{path} without login: {n.status}")
    check(r.get("/committee/export.tar").status == 303, "export without login")
    check(r.get(f"/committee/logs/{first}/original").status == 303, "original without login")
    # A wrong password, then the right one: a new session cookie.
    bad = r.login(password="wrong password")
    check(bad.status == 403 and "vestrel_session" not in r.cookies, f"wrong password: {bad.status}")
    r.cookies["vestrel_session"] = "a" * 64  # planted before the login
    ok = r.login()
    session = [c for c in ok.cookies() if c.startswith("vestrel_session=")]
    check(ok.status == 303 and session and "HttpOnly" in session[0] and "SameSite=Strict" in session[0]
          and "Path=/committee/" in session[0] and "Max-Age" not in session[0],
          f"login: {ok.status} {session}")
    check(r.cookies.get("vestrel_session") != "a" * 64, "a new session at login")
    dash = r.get("/committee/")
    check(dash.status == 200, f"committee page: {dash.status}")
    well_formed_page(dash, "committee page")
    check(dash.header("Cache-Control") == "no-store", "committee pages are not stored")
    token = r.csrf()
    # CSRF: a form without the session's token.
    nt = r.form("/committee/uploads", {"uploads": "closed", "deadline": ""})
    check(nt.status == 403, f"committee form without a token: {nt.status}")
    nt2 = r.form("/committee/uploads", {"uploads": "closed", "deadline": "", "csrf": r.cookies["vestrel_csrf"]})
    check(nt2.status == 403, f"committee form with the visitor's token: {nt2.status}")
    # The log's page, its original, versions.
    lp = r.get(f"/committee/logs/{second}")
    well_formed_page(lp, "committee log page")
    check('id="versions"' in lp.text and f'href="/committee/logs/{first}"' in lp.text, "versions")
    orig = r.get(f"/committee/logs/{first}/original")
    with open(os.path.join(args.data_dir, "OK1AAA-144.edi"), "rb") as f:
        check(orig.status == 200 and orig.body == f.read(), "the original, byte for byte")
    # Category by hand: a reason is needed, and the category must be the rules'.
    nr = r.form(f"/committee/logs/{second}/category", {"csrf": token, "category": "Multi operator", "reason": ""})
    check(nr.status == 400, f"category without a reason: {nr.status}")
    nc = r.form(f"/committee/logs/{second}/category", {"csrf": token, "category": "Nope", "reason": "x"})
    check(nc.status == 422, f"a category the rules lack: {nc.status}")
    sc = r.form(f"/committee/logs/{second}/category",
                {"csrf": token, "category": "Multi operator", "reason": "two operators in the log <b>"})
    check(sc.status == 303, f"category set: {sc.status}")
    lp = r.get(f"/committee/logs/{second}").text
    check("two operators in the log &lt;b&gt;" in lp, "the history shows the reason, escaped")
    # Uploads closed: 403 and a clear page; a deadline past: 403.
    cl = r.form("/committee/uploads", {"csrf": token, "uploads": "closed", "deadline": ""})
    check(cl.status == 303, f"close uploads: {cl.status}")
    late = r.upload(edi("OK1LATE"))
    check(late.status == 403 and late.json()["error"] == 403, f"upload when closed: {late.status}")
    up = r.get("/upload")
    check(up.status == 403 and 'id="closed"' in up.text, "the upload page says closed")
    r.form("/committee/uploads", {"csrf": token, "uploads": "open", "deadline": "2026-05-10 23:59"})
    late = r.upload(edi("OK1LATE"))
    check(late.status == 403 and "2026-05-10 23:59" in late.json()["message"], f"late upload: {late.body[:200]}")
    check("2026-05-10 23:59" in r.get("/").text, "the contest page shows the deadline")
    bd = r.form("/committee/uploads", {"csrf": token, "uploads": "open", "deadline": "tomorrow"})
    check(bd.status == 400, f"a bad deadline: {bd.status}")
    r.form("/committee/uploads", {"csrf": token, "uploads": "open", "deadline": ""})
    check(r.upload(edi("OK1CCC", sect="Checklog", wwl="JO80AA",
                       records=["260502;1410;OK1AAA;1;59;001;59;002;;JO70AA;;;;;"])).status == 201,
          "open again")
    ccc = r.get("/api/logs").json()["logs"][-1]["id"]
    mk = r.form(f"/committee/logs/{ccc}/checklog", {"csrf": token, "checklog": "yes", "reason": "asked"})
    check(mk.status == 303, f"checklog: {mk.status}")

    # Cross-check, preview, publish.
    check(r.get("/committee/preview/").status == 404, "no preview before a run")
    cc = r.form("/committee/crosscheck", {"csrf": token})
    check(cc.status == 303 and cc.header("Location") == "/committee/preview/", f"cross-check: {cc.status}")
    pv = r.get("/committee/preview/")
    check(pv.status == 200 and "OK1AAA" in pv.text, "preview")
    csp = pv.header("Content-Security-Policy")
    check("'sha256-" in csp and "unsafe-inline" not in csp, f"the results page's CSP: {csp}")
    check(r.get("/results/").status == 200 and 'id="noresults"' in r.get("/results/").text,
          "the public sees nothing before publication")
    pb = r.form("/committee/publish", {"csrf": token})
    check(pb.status == 303, f"publish: {pb.status}")
    pub = r.get("/results/")
    check(pub.status == 200 and pub.body == pv.body, "the public sees the published run")
    rep = r.get("/results/ubn/OK1AAA_144.txt")
    check(rep.status == 200 and rep.header("Content-Type").startswith("text/plain") and b"OK1AAA" in rep.body,
          "a station's report")
    for bad in ("/results/../robot.db", "/results/ubn/../../robot.db", "/results/.x", "/results/ubn/a/b"):
        check(r.get(bad).status == 404, f"{bad}: 404")

    # The export: vestrel-check in it gives the robot's cross-check, byte for byte. A new run
    # first, so that the preview is of what is exported.
    r.form("/committee/crosscheck", {"csrf": token})
    tar = r.get("/committee/export.tar")
    check(tar.status == 200 and tar.header("Content-Type") == "application/x-tar", f"export: {tar.status}")
    out = os.path.join(r.work, "export")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with tarfile.open(fileobj=io.BytesIO(tar.body)) as t:
        for m in t.getmembers():
            check(not m.name.startswith("/") and ".." not in m.name, f"tar member {m.name}")
        t.extractall(out)
    folder = os.path.join(out, "vestrel-export")
    readme = open(os.path.join(folder, "README")).read()
    command = re.search(r"^    (vestrel-check .*)$", readme, re.M).group(1).split()
    run = subprocess.run([args.check] + command[1:], cwd=folder, capture_output=True, timeout=120)
    check(run.returncode in (0, 1), f"vestrel-check on the export: {run.returncode} {run.stderr[:300]}")
    results = os.path.join(folder, "results")
    names = sorted(os.path.relpath(os.path.join(d, f), results)
                   for d, _, fs in os.walk(results) for f in fs)
    check("results.html" in names and "ubn/OK1AAA_144.txt" in names, f"result set: {names}")
    for name in names:
        mine = r.get(f"/committee/preview/{name}")
        with open(os.path.join(results, name), "rb") as f:
            check(mine.status == 200 and mine.body == f.read(), f"export: {name} differs from the robot's")
    check(run.stdout == open(os.path.join(results, "results.tsv"), "rb").read(), "export: stdout")
    check(os.listdir(os.path.join(folder, "checklogs")) == ["OK1CCC_144.edi"], "the checklog in checklogs/")
    aaa = open(os.path.join(folder, "logs", "OK1AAA_144.edi"), "rb").read()
    check(b"PSect=Multi operator\r\n" in aaa and b"PSect=Single" not in aaa,
          "the category set is written into PSect")
    check(len(os.listdir(os.path.join(folder, "originals"))) >= 10, "every upload's original")
    # The command-line export gives the same folder.
    cli = os.path.join(r.work, "export-cli")
    e = subprocess.run([args.robot, "export", "--data", r.data, "--out", cli], capture_output=True, timeout=60)
    check(e.returncode == 0, f"vestrel-robot export: {e.returncode} {e.stderr}")
    for d, _, fs in os.walk(cli):
        for f in fs:
            rel = os.path.relpath(os.path.join(d, f), cli)
            check(open(os.path.join(d, f), "rb").read() == open(os.path.join(folder, rel), "rb").read(),
                  f"command-line export: {rel}")

    # Logout ends the session.
    lo = r.form("/committee/logout", {"csrf": token})
    check(lo.status == 303 and "vestrel_session" not in r.cookies, f"logout: {lo.status}")
    r.cookies["vestrel_session"] = re.search(r"vestrel_session=([0-9a-f]+)", session[0]).group(1)
    check(r.get("/committee/").status == 303, "the session is gone after logout")
    r.cookies.pop("vestrel_session", None)

    # Login attempts: five wrong ones lock the account, the right password too.
    for _ in range(5):
        r.login(password="wrong password")
    locked = r.login()
    check(locked.status == 429 and "vestrel_session" not in r.cookies, f"login locked: {locked.status}")
    # ... and the address: another member's right password from it is refused too.
    other = r.login(user="test2", password=PASSWORD + "2")
    check(other.status == 429 and "vestrel_session" not in r.cookies, f"address locked: {other.status}")


def test_rate_disk_proxy(args):
    # The rate per address: an upload costs 10 of 30 a minute.
    r = Robot(args, "rate", ["--rate", "30"]).start()
    try:
        codes = [r.upload(edi(f"OK1R{i}")).status for i in range(4)]
        check(codes[:3] == [201, 201, 201] and codes[3] == 429, f"rate: {codes}")
        a = r.upload(edi("OK1R9"))
        check(a.status == 429 and a.header("Retry-After") and a.json()["error"] == 429, "429 with Retry-After")
    finally:
        r.stop()
    # A full database: 507, nothing half-written, the database whole.
    r = Robot(args, "full", ["--rate", "0", "--max-db", "1"]).start()
    answered = 0
    try:
        pad = "".join(f"260502;1400;OK1F{i:04d};1;59;001;59;001;;JO70AA;1;;;;\r\n" for i in range(2000))
        codes = []
        for i in range(40):
            a = r.upload(edi(f"OK1F{i}", records=pad.split("\r\n")[:-1]))
            codes.append(a.status)
            if a.status == 201:
                answered += 1
            if a.status == 507:
                check(a.json()["error"] == 507, "507 as JSON")
                break
        check(507 in codes, f"a full database gives 507: {codes}")
        check(r.get("/").status == 200, "pages still served when full")
    finally:
        r.stop()
    db = sqlite3.connect(os.path.join(r.data, "robot.db"))
    check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "integrity after a full disk")
    check(db.execute("SELECT COUNT(*) FROM uploads").fetchone()[0] == answered,
          "every answered upload stored, nothing of the refused one")
    db.close()
    # The client's address: from X-Forwarded-For of the proxy only; https from it makes cookies
    # Secure.
    for proxy in (True, False):
        r = Robot(args, f"proxy{int(proxy)}", ["--rate", "0"] + (["--proxy", "127.0.0.1"] if proxy else [])).start()
        try:
            r.upload(edi("OK1XFF"), headers={"X-Forwarded-For": "198.51.100.1, 203.0.113.7"})
            up = r.get("/upload", headers={"X-Forwarded-Proto": "https"})
            secure = any("Secure" in c for c in up.cookies())
        finally:
            r.stop()
        db = sqlite3.connect(os.path.join(r.data, "robot.db"))
        addr = db.execute("SELECT address FROM uploads").fetchone()[0]
        db.close()
        check(addr == ("203.0.113.7" if proxy else "127.0.0.1"), f"address with proxy={proxy}: {addr}")
        check(secure == proxy, f"Secure cookie with proxy={proxy}")


def test_connections(args):
    """A slow client is cut after --timeout; connections beyond --per-ip are refused at once."""
    r = Robot(args, "conns", ["--rate", "0", "--timeout", "2", "--per-ip", "3", "--threads", "2"]).start()
    try:
        slow = socket.create_connection(("127.0.0.1", r.port), timeout=10)
        slow.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")  # never ends its headers
        t0 = time.monotonic()
        try:
            cut = slow.recv(1024) == b""
        except (ConnectionResetError, socket.timeout):
            cut = True
        check(cut and time.monotonic() - t0 < 8, f"a slow client cut after {time.monotonic() - t0:.1f} s")
        slow.close()
        held = [socket.create_connection(("127.0.0.1", r.port), timeout=10) for _ in range(3)]
        time.sleep(0.5)  # all three taken by the robot before the fourth comes
        extra = socket.create_connection(("127.0.0.1", r.port), timeout=10)
        extra.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        try:
            refused = extra.recv(1024) == b""
        except (ConnectionResetError, socket.timeout):
            refused = True
        check(refused, "a connection over --per-ip is refused")
        for s_ in held + [extra]:
            s_.close()
        time.sleep(0.2)
        check(r.get("/").status == 200, "served again once the connections are closed")
    finally:
        r.stop()


def test_generated_contest(args):
    """A generated contest of 200 logs uploaded through the API: the robot's cross-check equals
    vestrel-check's on the export, byte for byte (every file of the result set)."""
    if not args.generator:
        return
    out = subprocess.run([args.generator, "200", "100"], env=dict(os.environ, BENCH_CHECK_KEEP="1"),
                         capture_output=True, text=True, timeout=120).stdout
    folder = re.search(r"logs kept in (.+)", out).group(1).strip()
    r = Robot(args, "generated", ["--rate", "0"])
    r.args = argparse.Namespace(**vars(args))
    r.args.rules = args.generated_rules
    r.passwd("test", PASSWORD)
    r.start()
    try:
        codes = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                codes.append(r.upload(f.read(), filename=name).status)
        check(codes == [201] * len(codes) and len(codes) == 200, f"generated contest: {set(codes)}")
        r.login()
        token = r.csrf()
        check(r.form("/committee/crosscheck", {"csrf": token}).status == 303, "generated: cross-check")
        tar = r.get("/committee/export.tar")
        out_dir = os.path.join(r.work, "export")
        shutil.rmtree(out_dir, ignore_errors=True)
        with tarfile.open(fileobj=io.BytesIO(tar.body)) as t:
            t.extractall(out_dir)
        export = os.path.join(out_dir, "vestrel-export")
        readme = open(os.path.join(export, "README")).read()
        command = re.search(r"^    (vestrel-check .*)$", readme, re.M).group(1).split()
        run = subprocess.run([args.check] + command[1:], cwd=export, capture_output=True, timeout=120)
        results = os.path.join(export, "results")
        names = sorted(os.path.relpath(os.path.join(d, f), results)
                       for d, _, fs in os.walk(results) for f in fs)
        check(len(names) > 200, f"generated: result set of {len(names)} files")
        differ = [n for n in names
                  if r.get(f"/committee/preview/{n}").body != open(os.path.join(results, n), "rb").read()]
        check(not differ, f"generated: the robot's cross-check differs from vestrel-check's in {differ[:5]}")
        check(run.stdout == open(os.path.join(results, "results.tsv"), "rb").read(), "generated: stdout")
    finally:
        r.stop()
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)


def test_mail(args):
    relay = Relay()
    try:
        r = Robot(args, "mail", ["--rate", "0", "--smtp", f"smtp://127.0.0.1:{relay.port}",
                                 "--from", "robot@example.org", "--url", "https://robot.example.org"])
        r.passwd("test", PASSWORD)
        r.start()
        try:
            a = r.upload(edi("OK1MAIL"), email="op@example.org")
            check(a.status == 201, "upload with mail")
            deadline = time.monotonic() + 20
            while not relay.mails and time.monotonic() < deadline:
                time.sleep(0.1)
            check(relay.mails, "the confirmation reached the relay")
            if relay.mails:
                rcpt, data = relay.mails[0]
                text = data.decode("utf-8")
                check(rcpt == ["<op@example.org>"], f"recipient {rcpt}")
                check(a.json()["sha256"] in text and f"https://robot.example.org/logs/{a.json()['id']}" in text,
                      "the mail names the SHA-256 and the report's link")
        finally:
            r.stop()
    finally:
        relay.close()
    # A relay that is down: the upload stands, the committee sees the failure.
    r = Robot(args, "maildown", ["--rate", "0", "--smtp", "smtp://127.0.0.1:1", "--from", "robot@example.org"])
    r.passwd("test", PASSWORD)
    r.start()
    try:
        a = r.upload(edi("OK1DOWN"), email="op@example.org")
        check(a.status == 201, f"upload with the relay down: {a.status}")
        r.login()
        deadline = time.monotonic() + 20
        page = ""
        while time.monotonic() < deadline:
            page = r.get("/committee/").text
            if 'id="mails"' in page and "Couldn" in page:
                break
            time.sleep(0.2)
        check('id="mails"' in page and "op@example.org" in page and "Couldn" in page
              and re.search(r"<td>pending</td><td class=\"n\">1</td>", page),
              "the committee sees the failed try, to be tried again")
    finally:
        r.stop()


def test_passwd_and_restart(args, r):
    short = r.passwd("short", "1234567", expect=2)
    check("8 characters" in short.stderr, "a short password is refused")
    bad = subprocess.run([args.robot, "passwd", "--data", r.data, "--user", "a b"], input=PASSWORD + "\n",
                         text=True, capture_output=True)
    check(bad.returncode == 2, "a bad member name is refused")
    db = sqlite3.connect(os.path.join(r.data, "robot.db"))
    hashes = [h for (h,) in db.execute("SELECT hash FROM members")]
    db.close()
    check(hashes and all(h.startswith("$argon2id$") for h in hashes) and PASSWORD not in "".join(hashes),
          "passwords kept as Argon2id hashes")
    # A damaged database is refused at the start (status 1), never served.
    bad_data = os.path.join(r.work, "damaged")
    shutil.rmtree(bad_data, ignore_errors=True)
    os.makedirs(bad_data)
    db = bytearray(open(os.path.join(r.data, "robot.db"), "rb").read())
    for at in range(4096, len(db), 4096):  # each page's header after the first
        db[at:at + 12] = b"\xa5" * 12
    open(os.path.join(bad_data, "robot.db"), "wb").write(bytes(db))
    d = subprocess.run([args.robot, "--data", bad_data, "--rules", args.rules, "--listen", "127.0.0.1:0"],
                       capture_output=True, text=True, timeout=60)
    check(d.returncode == 1 and "robot.db" in d.stderr, f"a damaged database: {d.returncode} {d.stderr}")
    # The schema's version moves forward only: a database of a newer robot is refused.
    db = sqlite3.connect(os.path.join(r.data, "robot.db"))
    check(db.execute("PRAGMA user_version").fetchone()[0] == 3, "the database at version 3")
    db.close()
    newer = os.path.join(r.work, "newer")
    shutil.rmtree(newer, ignore_errors=True)
    os.makedirs(newer)
    db = sqlite3.connect(os.path.join(newer, "robot.db"))
    db.execute("PRAGMA user_version=99")
    db.close()
    n = subprocess.run([args.robot, "--data", newer, "--rules", args.rules, "--listen", "127.0.0.1:0"],
                       capture_output=True, text=True, timeout=60)
    check(n.returncode == 1 and "newer version" in n.stderr, f"a newer database: {n.returncode} {n.stderr}")
    # DIR may be a link (systemd's state folder of a service with a user of its own is one); a
    # folder of the robot's inside it may not.
    real = os.path.join(r.work, "real-data")
    link = os.path.join(r.work, "linked-data")
    shutil.rmtree(real, ignore_errors=True)
    os.makedirs(real)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(real, link)
    lk = Robot(args, "linked", ["--rate", "0"])
    lk.data = link
    lk.start()
    check(lk.upload(edi("OK1LNK")).status == 201, "a linked DIR serves")
    lk.stop()
    shutil.rmtree(os.path.join(real, "work"))
    os.makedirs(os.path.join(r.work, "elsewhere"), exist_ok=True)
    os.symlink(os.path.join(r.work, "elsewhere"), os.path.join(real, "work"))
    w = subprocess.run([args.robot, "--data", link, "--rules", args.rules, "--listen", "127.0.0.1:0"],
                       capture_output=True, text=True, timeout=60)
    check(w.returncode == 1 and "not a folder the robot can use" in w.stderr, f"a linked work/: {w.stderr}")
    # Usage errors.
    for argv in ([], ["--data", r.data], ["--data", r.data, "--rules", "/nonexistent"],
                 ["--data", r.data, "--rules", args.rules, "--listen", "nowhere"],
                 ["--data", r.data, "--rules", args.rules, "--smtp", "smtp://x"]):
        u = subprocess.run([args.robot] + argv, capture_output=True, text=True, timeout=20)
        check(u.returncode == 2 and u.stderr.startswith("vestrel-robot: "), f"usage {argv}: {u.returncode}")
    v = subprocess.run([args.robot, "--version"], capture_output=True, text=True)
    check(v.returncode == 0 and v.stdout.startswith("vestrel-robot "), "--version")
    h = subprocess.run([args.robot, "--help"], capture_output=True, text=True)
    check(h.returncode == 0 and "--listen" in h.stdout, "--help")


def test_relative_paths(args):
    """--data, --rules and --port-file relative to the folder the robot was started in (it
    works from a folder of its own once started)."""
    r = Robot(args, "relative", ["--rate", "0"]).start(relative=True)
    try:
        a = r.upload(edi("OK1REL", records=["260502;1401;OK1AAA;1;59;001;59;001;;JO70AA;;;;;"]))
        check(a.status == 201, f"relative paths: upload {a.status} {a.body[:200]}")
        check(r.get("/api/logs").status == 200, "relative paths: the list")
    finally:
        r.stop()
    check(os.path.exists(os.path.join(r.data, "robot.db")), "relative paths: the database in --data")


def main():
    p = argparse.ArgumentParser()
    for name in ("robot", "check", "rules", "data-dir", "corpus", "source", "work"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--generator", help="bench_check, for a generated contest (optional)")
    p.add_argument("--generated-rules", help="the generated contest's rules")
    args = p.parse_args()
    for name in ("robot", "check", "rules", "data_dir", "corpus", "source", "work", "generator",
                 "generated_rules"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    os.makedirs(args.work, exist_ok=True)
    r = Robot(args, "main", ["--rate", "0", "--max-log", "65536"])
    r.passwd("test", PASSWORD)
    r.passwd("test2", PASSWORD + "2")
    r.start()
    try:
        first, second = test_public_and_api(args, r)
        test_hostile(args, r)
        test_committee(args, r, first, second)
    finally:
        r.stop()
    # The same data after a restart: everything still there, the database checked at the start.
    count = sqlite3.connect(os.path.join(r.data, "robot.db")).execute("SELECT COUNT(*) FROM uploads").fetchone()[0]
    r.start()
    try:
        check(r.get(f"/api/logs/{second}").status == 200, "after a restart")
        check(r.get("/results/").status == 200 and "OK1AAA" in r.get("/results/").text,
              "the published results after a restart")
    finally:
        r.stop()
    check(sqlite3.connect(os.path.join(r.data, "robot.db")).execute("SELECT COUNT(*) FROM uploads").fetchone()[0]
          == count, "no upload lost over a restart")
    test_passwd_and_restart(args, r)
    test_relative_paths(args)
    test_rate_disk_proxy(args)
    test_connections(args)
    test_mail(args)
    test_huge(args)
    test_generated_contest(args)
    if FAILURES:
        print(f"{len(FAILURES)} failures", flush=True)
        return 1
    print("all passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
