#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""vestrel-robot's pages in a real browser: headless Chromium driven through Selenium.

  robot_browser.py --robot BIN --rules INI --work DIR [--chromium PATH] [--chromedriver PATH]

As a participant, with JavaScript off (the pages must work without it): the contest page, the
upload form with a log that has faults, its report (the faults with their lines), the mended
log uploaded again (its report says it replaces the first), and the logs received (the first
upload listed as replaced). As the committee: the login, uploads closed (a participant's
upload then refused), the cross-check run, previewed and published; the public then reads the
results. Every page is also drawn at a phone's width, where nothing may stick out sideways
(each station's plain-text report is only listed when it does).
Screenshots (the whole page) at 1280 and 390 px go to DIR/shots, with the first report and
the results printed to PDF. The browser's console must
stay free of errors (a page that breaks its own Content-Security-Policy shows one there).
Exit status 0 when all holds, 77 (skipped) without Chromium, ChromeDriver or Selenium, 1
otherwise.
"""

import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "load"))
from robot_server import Robot  # noqa: E402

SKIP = 77
# Each station's report from the cross-check is plain text, which a phone's browser lays out
# 980 px wide: listed when wider than 390 px, not failed. Every other page must fit.
TEXT_PAGES = ("/committee/preview/ubn/", "/results/ubn/")

# Two stations of the rules' contest (144 MHz, 4 July 2026) that work each other. OK1AAA's first
# log has two faults: a QSO outside the period (a day late) and a locator that is none.
HEADER = ("[REG1TEST;1]\r\nTName=Benchmark\r\nTDate=20260704;20260704\r\nPCall={call}\r\n"
          "PWWLo={wwl}\r\nPSect=Single\r\nPBand=144 MHz\r\n[Remarks]\r\n[QSORecords;{n}]\r\n")
LOG_AAA_FAULTY = [
    "260704;0905;OK1BBB;1;59;001;59;001;;JO70FD;1;;;;",
    "260704;0912;OK1CCC;1;59;002;59;004;;JO7X;1;;;;",
    "260705;0931;OK1DDD;1;59;003;59;011;;JN79IO;1;;;;",
]
LOG_AAA_MENDED = [
    "260704;0905;OK1BBB;1;59;001;59;001;;JO70FD;1;;;;",
    "260704;0912;OK1CCC;1;59;002;59;004;;JO70SB;1;;;;",
    "260704;0931;OK1DDD;1;59;003;59;011;;JN79IO;1;;;;",
]
LOG_BBB = [
    "260704;0905;OK1AAA;1;59;001;59;001;;JO60LJ;1;;;;",
]
WWL = {"OK1AAA": "JO60LJ", "OK1BBB": "JO70FD"}


def edi(call, records):
    return (HEADER.format(call=call, wwl=WWL[call], n=len(records))
            + "".join(r + "\r\n" for r in records) + "[END;]\r\n")


class Failures(list):
    def check(self, ok, text):
        if not ok:
            self.append(text)
            print("FAIL:", text, flush=True)
        return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--robot", required=True)
    ap.add_argument("--rules", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--chromedriver",
                    default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    args = ap.parse_args()
    try:
        from selenium import webdriver
        from selenium.common.exceptions import (StaleElementReferenceException,
                                                WebDriverException)
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select, WebDriverWait
    except ImportError:
        print("SKIP: python3-selenium is not installed")
        return SKIP
    for path in (args.chromium, args.chromedriver):
        if not os.access(path, os.X_OK):
            print(f"SKIP: {path} is missing (packages chromium and chromium-driver)")
            return SKIP

    shutil.rmtree(args.work, ignore_errors=True)
    shots = os.path.join(args.work, "shots")
    files = os.path.join(args.work, "files")
    os.makedirs(shots)
    os.makedirs(files)
    for name, call, records in (("OK1AAA-first.edi", "OK1AAA", LOG_AAA_FAULTY),
                                ("OK1AAA.edi", "OK1AAA", LOG_AAA_MENDED),
                                ("OK1BBB.edi", "OK1BBB", LOG_BBB)):
        with open(os.path.join(files, name), "w", newline="") as f:
            f.write(edi(call, records))

    robot = Robot(args.robot, args.rules, args.work)
    # The committee's account, made as the manual says a test makes one: without a terminal.
    password = "correct horse battery staple"
    subprocess.run([args.robot, "passwd", "--data", robot.data, "--user", "judge"],
                   input=password + "\n", text=True, check=True, timeout=60,
                   capture_output=True)
    robot.start()
    base = f"http://127.0.0.1:{robot.port}"

    profile = tempfile.mkdtemp(prefix="vestrel-robot-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", f"--user-data-dir={profile}",
                 "--window-size=1280,900", "--lang=en-GB"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    failures = Failures()
    # The plain-text pages wider than a phone's screen at 390 px.
    wide = []
    driver = None
    try:
        driver = webdriver.Chrome(service=Service(executable_path=args.chromedriver),
                                  options=options)
        driver.set_page_load_timeout(30)

        def console_errors(where, refused):
            for entry in driver.get_log("browser"):
                message = entry["message"]
                if entry.get("level") != "SEVERE" or "favicon.ico" in message:
                    continue
                if refused and "the server responded with a status of 4" in message:
                    continue  # the page itself is the refusal this step expects
                failures.check(False, f"{where}: the console shows {message}")

        def shoot(name, refused=False):
            """The whole page at 1280 and at 390 px (a phone, its viewport honoured); at
            390 px nothing may be wider than the screen."""
            for width, mobile in ((1280, False), (390, True)):
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": 800, "deviceScaleFactor": 1, "mobile": mobile})
                metrics = driver.execute_cdp_cmd("Page.getLayoutMetrics", {})
                size = metrics.get("cssContentSize") or metrics["contentSize"]
                height = min(int(size["height"]) + 1, 8000)
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": max(height, 400), "deviceScaleFactor": 1,
                    "mobile": mobile})
                driver.save_screenshot(os.path.join(shots, f"{name}-{width}.png"))
                if width == 390 and int(size["width"]) > width + 1:
                    where = driver.current_url[len(base):]
                    if where.startswith(TEXT_PAGES):
                        wide.append(f"{name} ({int(size['width'])} px)")
                    else:
                        failures.check(False, f"{name}: at 390 px the page {where} is "
                                              f"{int(size['width'])} px wide")
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            console_errors(name, refused)

        def text():
            return driver.find_element(By.TAG_NAME, "body").text

        def form(action):
            """The form that posts to action (a path)."""
            for f in driver.find_elements(By.TAG_NAME, "form"):
                target = f.get_attribute("action") or ""
                if target == base + action or target.endswith(action):
                    return f
            raise AssertionError(f"{driver.current_url}: no form posts to {action}")

        def fill(f, name, value):
            field = f.find_element(By.NAME, name)
            kind = (field.get_attribute("type") or "").lower()
            if field.tag_name == "select":
                Select(field).select_by_value(value)
            elif kind == "radio":
                f.find_element(By.CSS_SELECTOR, f'input[name="{name}"][value="{value}"]').click()
            elif kind == "file":
                field.send_keys(value)
            else:
                field.clear()
                field.send_keys(value)

        def gone(element):
            """Whether the element's page has been left. ChromeDriver tells it as a stale
            element, or now and then as a node that no longer belongs to the document."""
            try:
                element.is_enabled()
                return False
            except StaleElementReferenceException:
                return True
            except WebDriverException as e:
                if "does not belong to the document" in str(e):
                    return True
                raise

        def submit(f):
            buttons = f.find_elements(
                By.CSS_SELECTOR, 'button[type="submit"], input[type="submit"], button:not([type])')
            if failures.check(bool(buttons), f"{driver.current_url}: a form without a button"):
                buttons[0].click()
                # The answer is the next page: wait until this one is gone.
                WebDriverWait(driver, 20).until(lambda _: gone(f))

        def upload(path, email=None):
            driver.get(base + "/upload")
            f = form("/upload")
            fill(f, "log", path)
            if email:
                fill(f, "email", email)
            submit(f)
            return failures.check(re.search(r"/logs/[^/]+$", driver.current_url) is not None,
                                  f"the upload of {os.path.basename(path)} led to "
                                  f"{driver.current_url}: {text()[:300]!r}")

        # --- The participant, with JavaScript off.
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        driver.get(base + "/")
        page = text()
        failures.check("Benchmark" in page, "the contest page does not name the contest")
        failures.check("144" in page, "the contest page does not name the band")
        shoot("01-contest")

        upload(os.path.join(files, "OK1AAA-first.edi"), "op@example.org")
        first = driver.current_url
        page = text()
        failures.check("OK1AAA" in page, "the report does not name the call")
        problems = driver.find_elements(By.CSS_SELECTOR, "#problems tr")
        lines = " ".join(p.text for p in problems)
        # The faults' lines in the file: records start on line 10.
        failures.check(re.search(r"\b11\b", lines) is not None,
                       f"the bad locator's line 11 is not among the problems: {lines!r}")
        failures.check(re.search(r"\b12\b", lines) is not None,
                       f"the late QSO's line 12 is not among the problems: {lines!r}")
        failures.check(driver.find_elements(By.ID, "claimed")
                       and driver.find_elements(By.ID, "computed"),
                       "the report shows no claimed and computed points")
        shoot("02-report-with-faults")

        upload(os.path.join(files, "OK1AAA.edi"))
        second = driver.current_url
        failures.check(second != first, "the mended log got the first one's report page")
        page = text()
        failures.check("replaces" in page.lower(),
                       "the mended log's report does not say it replaces the first")
        left = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "#problems tr")
                if e.find_elements(By.TAG_NAME, "td")]
        failures.check(not left, f"the mended log still shows problems: {left}")
        shoot("03-report-mended")

        upload(os.path.join(files, "OK1BBB.edi"))
        shoot("04-report-second-station")
        driver.get(base + "/logs")
        rows = [r.text for r in driver.find_elements(By.CSS_SELECTOR, "#logs tr")]
        aaa = [r for r in rows if "OK1AAA" in r]
        failures.check(len(aaa) == 2, f"the logs received show OK1AAA {len(aaa)} times: {rows}")
        failures.check(sum("replaced" in r.lower() for r in aaa) == 1,
                       f"exactly one of OK1AAA's uploads is to be marked replaced: {aaa}")
        failures.check(any("OK1BBB" in r for r in rows), f"OK1BBB is not listed: {rows}")
        shoot("05-logs-received")

        driver.get(base + "/results/")
        failures.check("OK1AAA" not in text(),
                       "the results show a station before the committee published anything")
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

        # --- The committee.
        driver.get(base + "/committee/")
        failures.check("/committee/login" in driver.current_url,
                       f"the committee's page without a login went to {driver.current_url}")
        f = form("/committee/login")
        fill(f, "user", "judge")
        fill(f, "password", "not the password")
        submit(f)
        failures.check(driver.find_elements(By.NAME, "password"),
                       "a wrong password did not lead back to the login form")
        shoot("06-login-refused", refused=True)
        f = form("/committee/login")
        fill(f, "user", "judge")
        fill(f, "password", password)
        submit(f)
        failures.check(driver.current_url.rstrip("/").endswith("/committee"),
                       f"the login led to {driver.current_url}")
        failures.check(any("OK1AAA" in r.text
                           for r in driver.find_elements(By.CSS_SELECTOR, "#uploads tr")),
                       "the committee's page does not list OK1AAA's uploads")
        shoot("07-committee")

        # OK1AAA's first upload as the committee sees it: its versions and the original.
        first_id = first.rsplit("/", 1)[1]
        driver.get(f"{base}/committee/logs/{first_id}")
        failures.check(driver.find_elements(
            By.CSS_SELECTOR, f'a[href$="/committee/logs/{first_id}/original"]'),
            f"the committee's page of upload {first_id} has no link to its original")
        failures.check("JO7X" in text(), f"the committee's page of upload {first_id} does not "
                                         f"show its report")
        shoot("07b-committee-upload")
        driver.get(base + "/committee/")

        # A participant who opened the upload form before the committee closed uploads.
        committee_tab = driver.current_window_handle
        driver.switch_to.new_window("tab")
        driver.get(base + "/upload")
        late = form("/upload")
        fill(late, "log", os.path.join(files, "OK1BBB.edi"))
        participant_tab = driver.current_window_handle
        driver.switch_to.window(committee_tab)

        f = form("/committee/uploads")
        fill(f, "uploads", "closed")
        submit(f)
        failures.check("closed" in text().lower(), "the committee's page does not say closed")
        shoot("08-uploads-closed")

        # The form sent after the close gets a clear page; the upload page offers no form.
        driver.switch_to.window(participant_tab)
        submit(late)
        page = text().lower()
        failures.check("closed" in page or "deadline" in page,
                       f"an upload after closing did not say uploads are closed: {page[:200]!r}")
        failures.check(re.search(r"/logs/[^/]+$", driver.current_url) is None,
                       "an upload after closing got a report page")
        shoot("09-upload-refused", refused=True)
        driver.get(base + "/upload")
        failures.check(not driver.find_elements(By.CSS_SELECTOR, 'input[type="file"]'),
                       "the upload page still offers a file field after closing")
        console_errors("the upload page after closing", refused=True)
        driver.close()
        driver.switch_to.window(committee_tab)

        driver.get(base + "/committee/")
        submit(form("/committee/crosscheck"))
        failures.check("/committee/preview" in driver.current_url,
                       f"the cross-check led to {driver.current_url}")
        failures.check("OK1AAA" in text() and "OK1BBB" in text(),
                       "the preview does not rank both stations")
        shoot("10-preview")

        driver.get(base + "/committee/")
        submit(form("/committee/publish"))
        shoot("11-published")

        # The committee logs out; its pages then ask for the login again.
        driver.get(base + "/committee/")
        submit(form("/committee/logout"))
        driver.get(base + "/committee/")
        failures.check("/committee/login" in driver.current_url,
                       f"after the logout the committee's page is {driver.current_url}")

        # --- The public, without the committee's cookie.
        driver.delete_all_cookies()
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        driver.get(base + "/results/")
        page = text()
        failures.check("OK1AAA" in page and "OK1BBB" in page,
                       f"the published results do not show both stations: {page[:300]!r}")
        shoot("12-results")
        links = driver.find_elements(By.LINK_TEXT, "OK1AAA")
        if failures.check(bool(links), "the results do not link OK1AAA's own report"):
            links[0].click()
            failures.check("OK1AAA" in text() and "/results/" in driver.current_url,
                           f"OK1AAA's report from the results: {driver.current_url}")
            shoot("13-station-report")
        driver.get(base + "/committee/")
        failures.check("/committee/login" in driver.current_url,
                       "the committee's page opened after the cookies were gone")

        # Printed, as a participant prints the report and the results (last: printing resets
        # what ChromeDriver knows of the page's elements).
        for name, url in (("02-report-with-faults", first), ("12-results", base + "/results/")):
            driver.get(url)
            printed = driver.execute_cdp_cmd("Page.printToPDF", {"printBackground": True})
            with open(os.path.join(shots, f"{name}.pdf"), "wb") as out:
                out.write(base64.b64decode(printed["data"]))
    except (WebDriverException, AssertionError) as e:
        traceback.print_exc()
        failures.check(False, f"{type(e).__name__}: {e}")
        if driver:
            try:
                driver.save_screenshot(os.path.join(shots, "failure.png"))
                print("the page at the failure:", driver.current_url)
            except WebDriverException:
                pass
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        status = robot.stop()
        failures.check(status == 0, f"the robot stopped with status {status} on SIGTERM")

    print(f"screenshots in {shots}")
    if wide:
        print("plain-text pages wider than a phone at 390 px:", ", ".join(wide))
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("browser test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
