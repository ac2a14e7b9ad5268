#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows command-line programs under wine against the Linux ones, byte for byte.

    wine_compare.py LINUX_BIN WINDOWS_BIN SOURCE_DIR

Runs each case of the table through build/bin/vestrel-qrb (or vestrel-check) and through
vestrel-qrb.exe (vestrel-check.exe) under wine, each in a folder of its own holding the same
files, and compares standard output, standard error, the exit status and, for vestrel-check
--out, every file written. The caller sets WINEPREFIX (a prefix made once) and keeps a
wineserver running, so that a case costs a fraction of a second. Exits 1 when any case differs.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

linux_bin, windows_bin, source = (os.path.abspath(a) for a in sys.argv[1:4])
EDI_DIR = os.path.join(source, "tests", "qrb", "edi")
EDI_FILES = sorted(f for f in os.listdir(EDI_DIR) if f.endswith(".edi"))


def log(call, wwl, band, records, header_end="\n", sect="SINGLE"):
    text = (f"[REG1TEST;1]{header_end}TName=Test{header_end}TDate=20260704;20260705{header_end}"
            f"PCall={call}{header_end}PWWLo={wwl}{header_end}PSect={sect}{header_end}"
            f"PBand={band}{header_end}[QSORecords;{len(records)}]{header_end}")
    return (text + "".join(r + header_end for r in records)).encode("latin-1")


# A small contest: confirmed QSOs, a busted call, a not-in-log, a time difference, a checklog,
# a CR LF log with a Ctrl-Z, a rejected file and a Cyrillic remark in Windows-1251.
CONTEST = {
    "a.edi": log("OK1AAA", "JO60LJ", "144 MHz", [
        "260704;1400;OK1BBB;1;59;001;59;001;;JO70FD;110;;N;N;",
        "260704;1405;OK1CCC;1;59;002;59;001;;JN79US;230;;N;N;",
        "260704;1410;OK1DDX;1;59;003;59;001;;JN69QR;180;;N;N;",
        "260704;1420;DL1EEE;1;59;004;59;001;;JO50VI;150;;N;N;",
    ]),
    "b.edi": log("OK1BBB", "JO70FD", "144 MHz", [
        "260704;1400;OK1AAA;1;59;001;59;001;;JO60LJ;110;;N;N;",
        "260704;1430;OK1CCC;1;59;002;59;002;;JN79US;140;;N;N;",
    ], header_end="\r\n") + b"\x1a",
    "c.edi": log("OK1CCC", "JN79US", "144 MHz", [
        "260704;1405;OK1AAA;1;59;001;59;002;;JO60LJ;230;;N;N;",
        "260704;1440;OK1BBB;1;59;002;59;002;;JO70FD;140;;N;N;",
    ]),
    "d.edi": log("OK1DDD", "JN69QR", "144 MHz", [
        "260704;1412;OK1AAA;1;59;001;59;003;;JO60LJ;180;;N;N;",
    ], sect="CHECK LOG"),
    "e.edi": log("OK1CCC", "JN79US", "432 MHz", [
        "260704;1500;OK1AAA;1;59;001;59;001;;JO60LJ;230;\xc8\xe2\xe0\xed;N;N;",
    ]),
    "nocall.edi": b"[REG1TEST;1]\nPWWLo=JO60LJ\nPBand=144 MHz\n[QSORecords;0]\n",
}

# The contest's rules for --rules: two bands, the 432 MHz one with a multiplier, one category.
RULES = (b"[contest]\nname=Test Cup\nbegindate=20260704\nenddate=20260705\nbeginhour=1400\n"
         b"endhour=1359\nbands=2\nperiods=0\ncategories=1\n\n[band1]\nband=144\n"
         b"regexp=144\nmultiplier=1\n\n[band2]\nband=432\nregexp=432\nmultiplier=2\n\n"
         b"[category1]\nname=Single operator\nregexp=SINGLE\nbands=band1,band2\n")

random.seed(25)


def random_locator():
    return (chr(65 + random.randrange(18)) + chr(65 + random.randrange(18))
            + str(random.randrange(10)) + str(random.randrange(10))
            + chr(65 + random.randrange(24)) + chr(65 + random.randrange(24)))


SWEEP = "".join(random_locator() + "\r\n" for _ in range(3000)).encode()

QRB, CHECK = "vestrel-qrb", "vestrel-check"
# The arithmetic's bits (tests/locator/trig_bits.cpp), beside the programs' folder.
TRIG_BITS = "../tests/trig_bits"
# (name, program, arguments, standard input[, files made in the case's folder beforehand])
CASES = [
    ("plain locators", QRB, ["--own", "JO62QM", "KO85UR", "ko85ur", "JO72QM", "AA00AA",
                             "RR99XX", "KN12KR", "JO62QM"], None),
    ("bearing and antipode", QRB, ["--own", "JO62QM", "--azimuth", "KO85UR", "RR99XX",
                                   "AA00AA", "JO62QM", "CC23XA"], None),
    ("IARU rule, whole kilometres", QRB, ["--own", "KN12KR", "--rule", "iaru", "--azimuth",
                                          "KN13KX", "KN12KR", "JO62QM"], None),
    ("band 144 from Vestrel.ini", QRB, ["--band", "144", "KO85UR", "JO72QM"], None),
    ("band 1296", QRB, ["--band", "1296", "--azimuth", "KO85UR"], None),
    ("--ppk 7", QRB, ["--own", "JO62QM", "--ppk", "7", "KO85UR", "IO91WM"], None),
    ("--ppk hexadecimal", QRB, ["--own", "JO62QM", "--ppk", "$FFF", "KO85UR"], None),
    ("--ppk -999", QRB, ["--own", "JO62QM", "--ppk", "-999", "KO85UR"], None),
    ("--ppk out of range", QRB, ["--own", "JO62QM", "--ppk", "10000", "KO85UR"], None),
    ("standard input: CR LF and Ctrl-Z", QRB, ["--own", "JO62QM", "--ppk", "2"],
     b"KO85UR\r\nJO72QM\r\n\r\nko85\r\nIO91WM\r\n\x1a"),
    ("standard input: CR, LF, no last line end", QRB, ["--own", "JO62QM"],
     b"KO85UR\rJO72QM\nKN12KR\r\n\tAA00AA"),
    ("standard input: an overlong line", QRB, ["--own", "JO62QM"],
     b"KO85UR\n" + b"X" * 70000 + b"\nJO72QM\n"),
    ("not a locator, Cyrillic", QRB, ["--own", "JO62QM", "КО85UR", "JO72Q\x1b"], None),
    ("short locator", QRB, ["--own", "JO62QM", "KO85"], None),
    ("a short own locator", QRB, ["--own", "JO6", "KO85UR"], None),
    ("unknown option", QRB, ["--bogus"], None),
    ("unknown band", QRB, ["--band", "50", "KO85UR"], None),
    ("missing --ini", QRB, ["--ini", "missing.ini", "KO85UR"], None),
    ("--help", QRB, ["--help"], None),
    ("--version", QRB, ["--version"], None),
    ("3000 locators, Vestrel rule", QRB, ["--own", "JO62QM", "--ppk", "2", "--azimuth"], SWEEP),
    ("3000 locators, IARU rule", QRB, ["--own", "KN12KR", "--rule", "iaru", "--azimuth"],
     SWEEP),
    ("every EDI file, --ppk 2", QRB, ["--edi", "--ppk", "2"] + ["edi/" + f for f in EDI_FILES],
     None),
    ("every EDI file, IARU rule, bearing", QRB, ["--edi", "--rule", "iaru", "--azimuth"]
     + ["edi/" + f for f in EDI_FILES], None),
    ("EDI summaries, band from Vestrel.ini", QRB, ["--edi", "--summary"]
     + ["edi/" + f for f in EDI_FILES], None),
    ("EDI from standard input, CR LF", QRB, ["--edi", "--ppk", "1", "-"],
     open(os.path.join(EDI_DIR, "worked.edi"), "rb").read().replace(b"\n", b"\r\n") + b"\x1a"),
    ("EDI, a missing file", QRB, ["--edi", "--ppk", "1", "nothere.edi"], None),
    ("check: contest, every output file", CHECK, ["--out", "out", "contest"], None),
    ("check: --out replaces the earlier set whole", CHECK, ["--out", "out", "contest"], None,
     {"out/old.txt": b"earlier\n", "out/ubn/OLD1AAA_144.txt": b"earlier\n"}),
    ("check: --out holding the logs is refused", CHECK, ["--out", "contest", "contest"], None),
    ("check: --rules with --out", CHECK, ["--rules", "rules.ini", "--out", "out", "contest"],
     None, {"rules.ini": RULES}),
    ("check: Vestrel rule with figures", CHECK, ["--rule", "vestrel", "--ppk",
                                                "144=2,432=8,1296=20", "contest"], None),
    ("check: --check-rst --ignore-suffix", CHECK, ["--check-rst", "--ignore-suffix",
                                                  "contest/a.edi", "contest/b.edi",
                                                  "contest/c.edi"], None),
    ("check: unknown option", CHECK, ["--bogus", "contest"], None),
    ("check: --out names a file", CHECK, ["--out", "Vestrel.ini", "contest"], None),
    ("check: --help", CHECK, ["--help"], None),
    # Names as the user gives them: "contest\\" on Windows where Linux has "contest/".
    ("check: the folder given as contest\\", CHECK, ["--out", "out", "contest\\"], None),
    ("EDI: a name given with a backslash", QRB, ["--edi", "--ppk", "2", "edi\\worked.edi",
                                                "edi/crlf.edi"], None),
    ("sine, cosine, distances and bearings bit for bit", TRIG_BITS, [], None),
]


def prepare(folder, extra):
    os.makedirs(folder)
    for path, data in extra.items():
        os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(folder, path), "wb") as f:
            f.write(data)
    shutil.copy(os.path.join(source, "doc", "examples", "Vestrel.ini"), folder)
    shutil.copytree(EDI_DIR, os.path.join(folder, "edi"))
    os.makedirs(os.path.join(folder, "contest"))
    for name, data in CONTEST.items():
        with open(os.path.join(folder, "contest", name), "wb") as f:
            f.write(data)


def run(command, folder, stdin, env):
    p = subprocess.run(command, cwd=folder, input=stdin if stdin is not None else b"",
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
    return p.returncode, p.stdout, p.stderr


def files_under(folder):
    found = {}
    for top, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(top, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
            # A results folder's lock file records the folder's identity on its own system
            # (device and file number, volume and file index): only whether it is there counts.
            if n.endswith(".lock"):
                found[os.path.relpath(path, folder)] = b"(a lock file)"
    return found


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"byte {i}: {a[max(0, i - 40):i + 40]!r} / {b[max(0, i - 40):i + 40]!r}"
    return f"lengths {len(a)} / {len(b)}"


def main():
    work = tempfile.mkdtemp(prefix="vestrel-wine-")
    linux_env = dict(os.environ, LC_ALL="C.UTF-8", HOME=work)
    linux_env.pop("XDG_CONFIG_HOME", None)
    wine_env = dict(os.environ, WINEDEBUG="-all")
    failures = 0
    try:
        for number, (name, program, args, stdin, *extra) in enumerate(CASES):
            here = os.path.join(work, f"{number}-linux")
            there = os.path.join(work, f"{number}-windows")
            prepare(here, extra[0] if extra else {})
            prepare(there, extra[0] if extra else {})
            # On Windows a file of a folder is named with the system's separator, and a
            # backslash in a name is the separator, shown as given; on Linux the same names
            # are given and shown with "/".
            lin_args = [a.replace("\\", "/") for a in args]
            lin = run([os.path.normpath(os.path.join(linux_bin, program))] + lin_args, here, stdin,
                      linux_env)
            windows_names = [(f"{a}/".encode(), f"{a}\\".encode()) for a in args
                             if a == "contest"]
            windows_names += [(a.replace("\\", "/").encode(), a.encode()) for a in args
                              if "\\" in a]
            for linux_name, windows_name in windows_names:
                lin = (lin[0], lin[1].replace(linux_name, windows_name),
                       lin[2].replace(linux_name, windows_name))
            win = run(["wine", os.path.normpath(os.path.join(windows_bin, program + ".exe"))]
                      + args, there, stdin, wine_env)
            problems = []
            if lin[0] != win[0]:
                problems.append(f"exit status {lin[0]} / {win[0]}")
            for what, a, b in (("standard output", lin[1], win[1]),
                               ("standard error", lin[2], win[2])):
                if a != b:
                    problems.append(f"{what}: {first_difference(a, b)}")
            lin_files, win_files = files_under(here), files_under(there)
            if sorted(lin_files) != sorted(win_files):
                problems.append(f"files {sorted(set(lin_files) ^ set(win_files))}")
            for linux_name, windows_name in windows_names:
                lin_files = {path: data.replace(linux_name, windows_name)
                             for path, data in lin_files.items()}
            for path in sorted(set(lin_files) & set(win_files)):
                if lin_files[path] != win_files[path]:
                    problems.append(f"{path}: {first_difference(lin_files[path], win_files[path])}")
            status = "ok  " if not problems else "DIFF"
            print(f"{status} {name} (status {lin[0]}, {len(lin[1])} bytes out)")
            for p in problems:
                print(f"     {p}")
            failures += bool(problems)
        # A pipe whose reader has gone ends the program with status 2 and says so, where Linux
        # ends it by SIGPIPE.
        p = subprocess.Popen(["wine", os.path.join(windows_bin, "vestrel-qrb.exe"), "--own",
                              "JO62QM"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=wine_env, cwd=work)
        p.stdout.close()
        _, err = p.communicate(SWEEP * 20, timeout=120)
        ok = p.returncode == 2 and b"Broken pipe" in err
        print(f"{'ok  ' if ok else 'DIFF'} closed pipe ends vestrel-qrb.exe (status {p.returncode},"
              f" {err.strip()[:80]!r})")
        failures += not ok
        # The system's error texts in the user's language (a Russian Windows), as strerror
        # follows the locale on Linux; in English (above) they are the Linux ones.
        ru_env = dict(wine_env, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")
        p = subprocess.run(["wine", os.path.join(windows_bin, "vestrel-qrb.exe"), "--edi",
                            "--ppk", "1", "nothere.edi"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=ru_env, cwd=work, timeout=120)
        text = p.stderr.decode("utf-8", "replace")
        ok = (p.returncode == 1 and text.startswith("vestrel-qrb: nothere.edi: cannot open: ")
              and "No such file" not in text
              and any("\u0400" <= c <= "\u04ff" for c in text))
        print(f"{'ok  ' if ok else 'DIFF'} system error text in Russian under a Russian locale"
              f" ({text.strip()!r})")
        failures += not ok
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(CASES) + 2 - failures} of {len(CASES) + 2} cases agree")
    return 1 if failures else 0


sys.exit(main())
