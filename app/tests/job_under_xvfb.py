"""The job a user does, on the real program under Xvfb with real X input
(xdotool): open a loop made here from the command line, answer the reminder
that it has no length, move the sensitivity slider, add a slice with the pen
tool, mute a slice, zoom in with the navigator, undo once with Ctrl+Z, and
quit with Ctrl+Q. Each
step is judged by the part of the screen it must change (and nothing else may
end the program); a screenshot of the screen after each step is kept.

Usage: job_under_xvfb.py PROGRAM LOOP_WRITER SCREENSHOT_FOLDER SOURCE_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

program, loop_writer, shots, source_dir = sys.argv[1:5]
sys.path.insert(0, os.path.join(source_dir, "tools", "tests"))
import xwd_to_png  # noqa: E402

work = tempfile.mkdtemp(prefix="snipora-job-")
os.makedirs(shots, exist_ok=True)
processes = []


def fail(message):
    print("FAILED: " + message)
    log = os.path.join(work, "program.log")
    if os.path.exists(log):
        print(open(log, errors="replace").read()[-4000:])
    sys.exit(1)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    processes.append(xvfb)
    number = b""
    while not number.endswith(b"\n"):
        part = os.read(read, 32)
        if not part:
            break
        number += part
    os.close(read)
    if not number.strip():
        fail("Xvfb did not start")
    name = ":" + number.decode().strip()
    # The display answers once Xvfb is up.
    for _ in range(50):
        if subprocess.run(["xdpyinfo", "-display", name], capture_output=True).returncode == 0:
            return name
        time.sleep(0.1)
    fail("Xvfb's display %s does not answer" % name)


def x(*arguments, check=True):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, env=env)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(arguments), result.stderr))
    return result.stdout.strip()


def find_window(name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        found = x("search", "--name", name, check=False).split()
        if found:
            return found[0]
        if run.poll() is not None:
            fail("the program ended (status %d) while waiting for %r" % (run.returncode, name))
        time.sleep(0.1)
    return None


class Screen:
    """The screen as xwd dumps it: rows of (r, g, b)."""

    def __init__(self, name):
        dump = os.path.join(work, name + ".xwd")
        time.sleep(0.6)  # the program paints after the input
        with open(dump, "wb") as out:
            subprocess.run(["xwd", "-root", "-silent", "-display", display], stdout=out, check=True, env=env)
        xwd_to_png.main(dump, os.path.join(shots, "job_%s.png" % name))
        data = open(dump, "rb").read()
        header = struct.unpack(">25I", data[:100])
        self.width, self.height, order, bpp, self.pitch = header[4], header[5], header[7], header[11], header[12]
        self.step = bpp // 8
        self.little = order == 0
        self.pixels = data[header[0] + 12 * header[19]:]

    def pixel(self, px, py):
        at = py * self.pitch + px * self.step
        p = self.pixels[at:at + self.step]
        return (p[2], p[1], p[0]) if self.little else (p[-3], p[-2], p[-1])

    def differs(self, other, left, top, right, bottom):
        """How many pixels of the window rectangle differ from the other screen's."""
        count = 0
        for py in range(oy + top, oy + bottom):
            for px in range(ox + left, ox + right):
                if self.pixel(px, py) != other.pixel(px, py):
                    count += 1
        return count


def expect_change(before, after, what, rect, least=3):
    changed = after.differs(before, *rect)
    print("%s: %d pixels changed in %s" % (what, changed, rect))
    if changed < least:
        fail("%s changed nothing on the screen" % what)


def drag(x1, y1, x2, y2):
    x("mousemove", "--sync", str(ox + x1), str(oy + y1))
    x("mousedown", "1")
    for i in range(1, 6):
        x("mousemove", "--sync", str(ox + x1 + (x2 - x1) * i // 5), str(oy + y1 + (y2 - y1) * i // 5))
        time.sleep(0.03)
    x("mouseup", "1")


def click(cx, cy):
    x("mousemove", "--sync", str(ox + cx), str(oy + cy))
    x("click", "1")
    time.sleep(0.2)


try:
    display = start_xvfb()
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update(DISPLAY=display, XDG_CONFIG_HOME=os.path.join(work, "config"), SNIPORA_AUDIO_HARDWARE="0")

    loop = os.path.join(work, "Job Loop.wav")
    subprocess.run([loop_writer, loop], check=True, capture_output=True)
    log = open(os.path.join(work, "program.log"), "w")
    run = subprocess.Popen([program, loop], env=env, stdout=log, stderr=subprocess.STDOUT, cwd=work)
    processes.append(run)

    # The reminder that a plain sound file has no loop length: Return.
    reminder = find_window("^No loop length$")
    if reminder is None:
        fail("no reminder that the loop has no length")
    x("windowfocus", "--sync", reminder, check=False)
    time.sleep(0.3)
    x("key", "--clearmodifiers", "Return", check=False)
    end = time.time() + 5
    while x("search", "--name", "^No loop length$", check=False) and time.time() < end:
        time.sleep(0.1)

    window = find_window("^Job Loop")
    if window is None:
        fail("no window titled with the loop's name")
    x("windowactivate", "--sync", window, check=False)
    x("windowfocus", "--sync", window, check=False)
    geometry = dict(line.split("=") for line in x("getwindowgeometry", "--shell", window).splitlines())
    ox, oy = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    print("window at %d,%d, %d x %d" % (ox, oy, width, height))
    opened = Screen("1_opened")

    # The sensitivity slider's thumb, dragged to the right: the slider and
    # the slice count beside it change.
    drag(111, 94, 148, 94)
    sensitivity = Screen("2_sensitivity")
    expect_change(opened, sensitivity, "the sensitivity slider", (0, 82, 250, 106))

    # The pen tool, and a click in the waveform between slices: a slice
    # marker appears in the waveform.
    click(121, 42)
    click(width * 3 // 10 + 7, 380)
    pen = Screen("3_pen")
    expect_change(sensitivity, pen, "the pen's slice", (40, 205, width - 40, 510))

    # The mute tool, and a click on a slice: it is drawn muted.
    click(57, 42)
    click(width * 4 // 10 + 5, 380)
    muted = Screen("4_muted")
    expect_change(pen, muted, "muting a slice", (40, 205, width - 40, 510))

    # The navigator's right grip dragged to the middle: the waveform shows
    # part of the loop, so its ruler and wave change.
    navigator_y = height - 22
    drag(width - 73, navigator_y, width * 6 // 10, navigator_y)
    zoomed = Screen("5_zoomed")
    expect_change(muted, zoomed, "zooming in with the navigator", (40, 205, width - 40, height - 40), least=200)

    # Ctrl+Z undoes the mute, which is still in view.
    x("windowfocus", "--sync", window, check=False)
    x("key", "--clearmodifiers", "ctrl+z", check=False)
    undone = Screen("6_undone")
    expect_change(zoomed, undone, "undoing the mute", (40, 205, width - 40, 510))

    # Ctrl+Q: the program ends cleanly.
    x("windowfocus", "--sync", window, check=False)
    x("key", "--clearmodifiers", "ctrl+q", check=False)
    try:
        status = run.wait(timeout=10)
    except subprocess.TimeoutExpired:
        Screen("7_not_quit")
        fail("the program did not end on Ctrl+Q")
    if status != 0:
        fail("the program ended with %d" % status)
    preferences = [os.path.join(r, f) for r, _, fs in os.walk(os.path.join(work, "config")) for f in fs]
    if not preferences:
        fail("no preferences file written at the end")
    print("ended on Ctrl+Q; preferences in %s" % ", ".join(preferences))
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)
