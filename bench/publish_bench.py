#!/usr/bin/python3
"""Publishing and whole-process timings on the full synthetic archive.

  bench/publish_bench.py BUILD [--keep DIR] [--pairs N] [--no-publish] [--no-ratio]

1. The three stages as a user runs them (oglavlenie-cli collect of every issue
   workbook, index, build: whole processes, timed from outside) against
   LibreOffice's headless load and save of the same content.xls, pair by pair:
   each pair runs ours, then LibreOffice's, so that a busy moment of the
   machine falls on both. The ratio of each pair and their median.
2. publish --no-issues (the three pages into DjVu) twice: the first run makes
   every page, the second finds nothing changed. For each run: wall time, CPU
   time of the whole process tree (perf's task-clock when perf is there, which
   counts every descendant; else the waited children only), the largest
   resident size of one process (what /usr/bin/time reports) and the peak of
   the tree's summed proportional size (shared pages counted once), and the
   time per page of output.
"""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def tree(root):
    """The pids of root's process tree."""
    kids = {}
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        kids.setdefault(ppid, []).append(int(p))
    out, stack = [], [root]
    while stack:
        p = stack.pop()
        out.append(p)
        stack += kids.get(p, [])
    return out


def field_kb(pid, name, path="smaps_rollup"):
    try:
        with open(f"/proc/{pid}/{path}") as f:
            m = re.search(rf"^{name}:\s+(\d+)", f.read(), re.M)
        return int(m.group(1)) if m else 0
    except OSError:
        return 0


class Measured:
    pass


def measure(argv, quiet=True):
    """Runs argv; wall, cpu, largest process peak (VmHWM) and tree PSS peak."""
    perf = shutil.which("perf")
    perf_out = None
    if perf:
        fd, perf_out = tempfile.mkstemp(suffix=".perf")
        os.close(fd)
        cmd = [perf, "stat", "-x,", "-e", "task-clock", "-o", perf_out, "--"] + argv
    else:
        cmd = argv
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL if quiet else None,
                            stderr=subprocess.DEVNULL if quiet else None)
    hwm = pss = 0
    while proc.poll() is None:
        pids = tree(proc.pid)
        pss = max(pss, sum(field_kb(p, "Pss") for p in pids))
        for p in pids:
            hwm = max(hwm, field_kb(p, "VmHWM", "status"))
        time.sleep(0.05)
    m = Measured()
    m.wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    m.cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    m.cpu_note = "waited children"
    if perf_out:
        with open(perf_out) as f:
            for line in f:
                parts = line.split(",")
                if len(parts) > 2 and parts[2].startswith("task-clock"):
                    try:
                        m.cpu = float(parts[0]) / 1000.0
                        m.cpu_note = "perf task-clock"
                    except ValueError:
                        pass
        os.unlink(perf_out)
    # Sampled, not the children's ru_maxrss: that is the largest child the
    # bench ever waited for (LibreOffice included), not this run's.
    m.hwm_mb = hwm / 1024.0
    m.pss_mb = pss / 1024.0
    m.status = proc.returncode
    return m


def run(argv):
    r = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode != 0:
        sys.stderr.write(r.stderr.decode("utf-8", "replace")[-2000:])
        sys.exit(f"publish_bench: failed: {' '.join(argv[:4])} ...")


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    keep, pairs, do_publish, do_ratio = None, 3, True, True
    i = 1
    while i < len(args):
        if args[i] == "--keep" and i + 1 < len(args):
            keep = args[i + 1]
            i += 1
        elif args[i] == "--pairs" and i + 1 < len(args):
            pairs = int(args[i + 1])
            i += 1
        elif args[i] == "--no-publish":
            do_publish = False
        elif args[i] == "--no-ratio":
            do_ratio = False
        else:
            sys.exit(__doc__)
        i += 1
    cli = os.path.join(build, "oglavlenie-cli")
    gen = os.path.join(build, "bench", "ogl-bench")
    work = keep or tempfile.mkdtemp(prefix="ogl-publish-bench-")
    if keep:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    archive = os.path.join(work, "archive")
    issues = subprocess.run([gen, "--generate", archive], check=True, capture_output=True,
                            text=True).stdout.split()
    stages = [[cli, "--folder", archive, "--quiet", "collect"] + issues,
              [cli, "--folder", archive, "--quiet", "index"],
              [cli, "--folder", archive, "--quiet", "build"]]
    try:
        if do_ratio:
            soffice = shutil.which("soffice")
            lo_out = os.path.join(work, "lo-out")
            os.makedirs(lo_out, exist_ok=True)
            profile = "file://" + os.path.join(work, "lo-profile")
            lo = [soffice or "soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "xls",
                  "--outdir", lo_out, os.path.join(archive, "content.xls")]
            for argv in stages:  # a first round makes content.xls and warms the caches
                run(argv)
            if soffice:
                run(lo)  # LibreOffice's profile is made outside the measurement
            print(f"{'pair':>4} {'collect':>8} {'index':>8} {'build':>8} {'ours':>8} {'LibreOffice':>12} {'ratio':>7}")
            ratios = []
            for n in range(1, pairs + 1):
                times = []
                for argv in stages:
                    start = time.monotonic()
                    run(argv)
                    times.append(time.monotonic() - start)
                ours = sum(times)
                if soffice:
                    start = time.monotonic()
                    run(lo)
                    theirs = time.monotonic() - start
                    ratios.append(theirs / ours)
                    print(f"{n:>4} {times[0]:>8.3f} {times[1]:>8.3f} {times[2]:>8.3f} {ours:>8.3f} {theirs:>12.3f} "
                          f"{theirs / ours:>7.1f}")
                else:
                    print(f"{n:>4} {times[0]:>8.3f} {times[1]:>8.3f} {times[2]:>8.3f} {ours:>8.3f} {'-':>12} {'-':>7}")
            if ratios:
                print(f"whole-process ratio (median of {len(ratios)} pairs): LibreOffice's load and save of "
                      f"content.xls takes {statistics.median(ratios):.1f} times the three stages")
            else:
                print("LibreOffice (soffice) is not installed: no ratio")
        if do_publish:
            browser = shutil.which("chromium-headless-shell") or shutil.which("chromium")
            if not (browser and all(shutil.which(t) for t in ("pdf2djvu", "djvused"))):
                print("publish: needs chromium-headless-shell (or chromium), pdf2djvu and djvused "
                      "(apt-get install chromium-headless-shell pdf2djvu djvulibre-bin)")
                return
            if not os.path.exists(os.path.join(archive, "all_authors.htm")):
                for argv in stages:
                    run(argv)
            publish = [cli, "--folder", archive, "--quiet", "publish", "--no-issues"]
            print(f"printing with {os.path.basename(browser)} (the first found of chromium-headless-shell, chromium)")
            print(f"{'publish':<9} {'wall s':>8} {'CPU s':>8} {'process MB':>11} {'tree MB':>8} {'pages':>6} "
                  f"{'s/page':>7}  CPU counted by")
            for label in ("first", "repeated"):
                m = measure(publish)
                if m.status != 0:
                    sys.exit(f"publish_bench: publish failed (status {m.status})")
                pages = 0
                for name in ("all_authors", "all_rubriks", "all_content"):
                    out = subprocess.run(["djvused", os.path.join(archive, name + ".djvu"), "-e", "n"],
                                         capture_output=True, text=True).stdout.strip()
                    pages += int(out) if out.isdigit() else 0
                print(f"{label:<9} {m.wall:>8.1f} {m.cpu:>8.1f} {m.hwm_mb:>11.0f} {m.pss_mb:>8.0f} {pages:>6} "
                      f"{m.wall / max(pages, 1):>7.3f}  {m.cpu_note}")
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
