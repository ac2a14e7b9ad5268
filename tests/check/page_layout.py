#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Lays out vestrel-check's results.html in headless Chromium as a reader sees it.

  page_layout.py VESTREL_CHECK

Writes a contest of twelve stations on two bands (long club names, lists of operators, a
rejected and a superseded file, a checklog, a category over both bands), runs VESTREL_CHECK
--rules ... --out on it and loads the page: in a window 1280 pixels wide nothing is wider than
the window; 390 pixels wide (a phone) every table shows rank, call and points and nothing is
wider than the screen; printed on A4 (print media, the page's width less its margins) no table
is wider than the paper and the headings keep with what follows. Checks the layout's boxes,
not pixels. Exits 0 when all holds, 1 when something does not, 77 (skipped) without Chromium
or Selenium. Runs on Debian's own python3 (python3-selenium, chromium-driver).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(77)

CLUBS = ["Radio Club Oltenia Craiova - Asociatia Radioamatorilor Doljeni",
         "CSM Cluj-Napoca Radioclub YO5KAD", "", "Radioclubul Municipal Bucuresti",
         "Clubul Sportiv Municipal Arad sectia Radioamatorism si Unde Scurte"]
STATIONS = [("YO7LYM", "KN14QW"), ("YO5OJC", "KN17PQ"), ("YO2KQT", "KN05OS"),
            ("YO3KPA", "KN34BK"), ("YO8KRR", "KN37AF"), ("YO6POK", "KN26HQ"),
            ("YO9HRB", "KN25ST"), ("YO4KCC", "KN45DA"), ("LZ1KWT", "KN12OQ"),
            ("HA5KDQ", "JN97LN"), ("YU1EV", "KN04FR"), ("YO2LAM", "KN05PR")]
RULES = """[contest]
name=Field Day 2016
begindate=20160501
enddate=20160518
beginhour=0000
endhour=2359
bands=2
periods=1
categories=3
[band1]
band=144
regexp=144
[band2]
band=432
regexp=432
multiplier=2
[period1]
begindate=20160507
enddate=20160508
beginhour=1200
endhour=1159
bands=band1,band2
[category1]
name=Single Operator
regexp=so
bands=band1
[category2]
name=Single Operator 432
regexp=so
bands=band2
[category3]
name=Multi Operator
regexp=mo
bands=band1,band2
"""


def write_contest(folder):
    rng = random.Random(3)
    logs = {}
    serial = {}
    where = dict(STATIONS)
    for band in (144, 432):
        present = [c for i, (c, _) in enumerate(STATIONS) if band == 144 or i % 3 != 2]
        for c in present:
            logs[(c, band)] = []
        for a in present:
            for b in present:
                if a >= b:
                    continue
                t = "%02d%02d" % (rng.randint(12, 23), rng.randint(0, 59))
                serial[(a, band)] = serial.get((a, band), 0) + 1
                serial[(b, band)] = serial.get((b, band), 0) + 1
                sa, sb = serial[(a, band)], serial[(b, band)]
                logs[(a, band)].append(f"160507;{t};{b};1;59;{sa:03d};59;{sb:03d};;{where[b]};;;;;")
                logs[(b, band)].append(f"160507;{t};{a};1;59;{sb:03d};59;{sa:03d};;{where[a]};;;;;")
    uploads = os.path.join(folder, "uploads")
    os.mkdir(uploads)
    for i, ((call, band), records) in enumerate(sorted(logs.items())):
        sect = ["SO", "MO", "Checklog"][i % 3]
        header = ["[REG1TEST;1]", "TName=Field Day 2016", "TDate=20160501;20160518",
                  f"PCall={call}", f"PWWLo={where[call]}", f"PSect={sect}", f"PBand={band} MHz",
                  f"PClub={CLUBS[i % len(CLUBS)]}"]
        header += ([f"MOpe1={call};YO7ABC;YO7XYZ;YO8QWERTY", "MOpe2=YO9AAA"] if i % 2
                   else [f"RCall={call}", f"MOpe1={call}"])
        with open(os.path.join(uploads, f"{call}_{band}.edi"), "w") as f:
            f.write("\n".join(header + [f"[QSORecords;{len(records)}]"] + records) + "\n")
    shutil.copy(os.path.join(uploads, "YO5OJC_144.edi"), os.path.join(uploads, "YO5OJC_old.edi"))
    with open(os.path.join(uploads, "broken.edi"), "w") as f:
        f.write("not a log\n")
    with open(os.path.join(folder, "rules.ini"), "w") as f:
        f.write(RULES)
    return uploads


def browser():
    driver_path = shutil.which("chromedriver")
    chromium = shutil.which("chromium")
    if not driver_path or not chromium:
        print("SKIP: chromium or chromium-driver is not installed")
        sys.exit(77)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ("--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--hide-scrollbars"):
        options.add_argument(arg)
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="vestrel-page-"))
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(driver_path), options=options)


# For each table: its right edge, and the headings a reader sees.
TABLES = """
return Array.from(document.querySelectorAll('table')).map(function (t) {
  return { right: t.getBoundingClientRect().right,
           seen: Array.from(t.querySelectorAll('th'))
             .filter(function (th) { return getComputedStyle(th).display !== 'none'; })
             .map(function (th) { return th.textContent.trim(); }) };
});
"""


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="vestrel-page-")
    failures = []
    driver = None
    try:
        uploads = write_contest(folder)
        run = subprocess.run([program, "--rules", "rules.ini", "--out", "out", uploads],
                             cwd=folder, capture_output=True, timeout=60)
        if run.returncode != 1:  # broken.edi is rejected
            failures.append(f"vestrel-check ended with {run.returncode}: {run.stderr!r}")
            return failures
        url = "file://" + os.path.join(folder, "out", "results.html")
        driver = browser()
        driver.set_page_load_timeout(30)

        def look(width, height, media, check):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1,
                "mobile": width < 600})
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": media})
            driver.get(url)
            page = driver.execute_script(
                "return document.documentElement.scrollWidth")
            tables = driver.execute_script(TABLES)
            if page > width:
                failures.append(f"{media} at {width} px: the page is {page} px wide")
            for i, t in enumerate(tables):
                if t["right"] > width + 0.5:
                    failures.append(f"{media} at {width} px: table {i + 1} ends at "
                                    f"{t['right']:.0f} px")
                check(i, t)
            return tables

        look(1280, 900, "screen", lambda i, t: None)

        def phone(i, t):
            if t["seen"] not in (["Rank", "Call", "Points"], ["Rank", "Call", "Bands", "Points"]):
                failures.append(f"a phone sees table {i + 1} as {t['seen']}")
        look(390, 844, "screen", phone)

        # A4 less the page's margins of 10 mm: 190 mm at 96 pixels per inch.
        a4 = int(190 / 25.4 * 96)
        tables = look(a4, 1000, "print", lambda i, t: None)
        if not tables:
            failures.append("the page has no tables")
        kept = driver.execute_script(
            "return Array.from(document.querySelectorAll('h2, h3')).map(function (h) {"
            " return getComputedStyle(h).breakAfter; });")
        if any(k != "avoid" for k in kept):
            failures.append(f"printed headings may stay alone at a page's foot: {kept}")
        repeated = driver.execute_script(
            "return Array.from(document.querySelectorAll('thead')).every(function (h) {"
            " return getComputedStyle(h).display === 'table-header-group'; });")
        if not repeated:
            failures.append("printed tables do not repeat their headings")
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(folder, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)
