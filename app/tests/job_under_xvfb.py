"""The job a user does, on the real program under Xvfb with real X input
(xdotool): open a loop made here from the command line, answer the reminder
that it has no length, move the sensitivity slider, add a slice with the pen
tool, mute a slice, zoom in with the navigator, undo once with Ctrl+Z,
export through the File menu (two bars for the loop without a length, AIFF
in the save dialog, 48 kHz, 24 bits and the MIDI file in the settings
dialog), and quit with Ctrl+Q. Each step is judged by the part of the screen
it must change or by the window it must open (and nothing else may end the
program); a screenshot of the screen after each step is kept. Then outside
tools judge what the program wrote: sox reads every slice file, a MIDI
reader the MIDI file, and the preferences file must hold the export choices.
The slice count those are held against is the one the window shows ("Slices:
N" in the slice row), read from the screen by OCR.

Usage: job_under_xvfb.py PROGRAM LOOP_WRITER SCREENSHOT_FOLDER SOURCE_DIR
"""
import collections
import os
import random
import re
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
    """An Xvfb of the test's own on a display no other server holds. Not
    -displayfd: two servers started at once that way can both take display
    0, and the one that loses removes the winner's socket."""
    for _ in range(20):
        number = random.randint(200, 2000)
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        name = ":%d" % number
        xvfb = subprocess.Popen(["Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(xvfb)
        # The display answers once Xvfb is up; a server that ends found its
        # display taken meanwhile.
        for _ in range(100):
            if xvfb.poll() is not None:
                break
            if subprocess.run(["xdpyinfo", "-display", name], capture_output=True).returncode == 0:
                return name
            time.sleep(0.1)
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
    fail("Xvfb did not start")


def x(*arguments, check=True):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, env=env)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(arguments), result.stderr))
    return result.stdout.strip()


def find_window(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = x("search", "--onlyvisible", "--name", name, check=False).split()
        if found:
            return found[0]
        if run.poll() is not None:
            fail("the program ended (status %d) while waiting for %r" % (run.returncode, name))
        time.sleep(0.1)
    return None


def expect_window(name, shot, failure):
    """The window that must open now; else the screen is kept and the test
    fails."""
    found = find_window(name)
    if found is None:
        Screen(shot)
        fail(failure)
    return found


def shown_windows():
    """The program's windows that are shown now."""
    return x("search", "--onlyvisible", "--class", "snipora", check=False).split()


def wait_gone(window, what, seconds=30):
    """Waits until the window is no longer shown (closed or unmapped)."""
    end = time.time() + seconds
    while time.time() < end:
        if window not in shown_windows():
            return
        if run.poll() is not None:
            fail("the program ended (status %d) while %s was open" % (run.returncode, what))
        time.sleep(0.1)
    Screen("not_closed", [window])
    fail("%s did not close" % what)


def find_popup(known, seconds=10):
    """The pop-up (menu or list) that opened: a shown window of the program
    that is none of the known ones."""
    end = time.time() + seconds
    while time.time() < end:
        for found in shown_windows():
            if found not in known:
                return found
        time.sleep(0.1)
    return None


def geometry_of(window):
    values = dict(line.split("=") for line in x("getwindowgeometry", "--shell", window).splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def dump_xwd(name, window="-root"):
    dump = os.path.join(work, name + ".xwd")
    arguments = ["-root"] if window == "-root" else ["-id", window]
    with open(dump, "wb") as out:
        subprocess.run(["xwd", *arguments, "-silent", "-display", display], stdout=out, check=True, env=env)
    data = open(dump, "rb").read()
    header = struct.unpack(">25I", data[:100])
    return data, header, header[0] + 12 * header[19]


class Screen:
    """The screen as xwd dumps it: rows of (r, g, b). Under Xvfb without a
    window manager the root's dump shows the windows opened after the first
    one black, so the given windows (dialogs, pop-ups) are dumped one by one
    and laid over it where they are."""

    def __init__(self, name, windows=()):
        # The program paints after the input: the screen is taken once two
        # dumps a moment apart agree (or after a few seconds).
        time.sleep(0.3)
        data, header, start = dump_xwd(name)
        for _ in range(15):
            time.sleep(0.2)
            again = dump_xwd(name)
            if again[0] == data:
                break
            data, header, start = again
        self.width, self.height, order, bpp, self.pitch = header[4], header[5], header[7], header[11], header[12]
        self.step = bpp // 8
        self.little = order == 0
        pixels = bytearray(data[start:])
        for window in windows:
            wx, wy, _, _ = geometry_of(window)
            part, part_header, part_start = dump_xwd(name + "_" + window, window)
            pw, ph, part_pitch = part_header[4], part_header[5], part_header[12]
            part_step = part_header[11] // 8
            # Both dumps hold (blue, green, red) in their first three bytes
            # (LSB first) or last three; the root's may have three bytes a
            # pixel where a window's has four.
            if part_header[7] != order or part_step < 3:
                continue
            skip = 0 if self.little else part_step - 3
            keep = 0 if self.little else self.step - 3
            first, last = max(wx, 0), min(wx + pw, self.width)
            count = last - first
            if count <= 0:
                continue
            for row in range(ph):
                sy = wy + row
                if sy < 0 or sy >= self.height:
                    continue
                source = part_start + row * part_pitch + (first - wx) * part_step
                line = part[source:source + count * part_step]
                target = sy * self.pitch + first * self.step
                out = bytearray(pixels[target:target + count * self.step])
                for channel in range(3):
                    out[keep + channel::self.step] = line[skip + channel::part_step]
                pixels[target:target + count * self.step] = out
        self.pixels = bytes(pixels)
        dump = os.path.join(work, name + ".xwd")
        with open(dump, "wb") as out:
            out.write(data[:start] + self.pixels)
        xwd_to_png.main(dump, os.path.join(shots, "job_%s.png" % name))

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

    def gray(self, px, py):
        r, g, b = self.pixel(px, py)
        return (r * 299 + g * 587 + b * 114) // 1000

    def read_text(self, left, top, right, bottom, scale):
        """What OCR reads in the window rectangle, enlarged to the scale."""
        pad = 16
        width = (right - left) * scale + 2 * pad
        rows = [bytes([255]) * width] * pad
        for py in range(oy + top, oy + bottom):
            row = bytes([255]) * pad
            row += bytes(self.gray(px, py) for px in range(ox + left, ox + right) for _ in range(scale))
            rows += [row + bytes([255]) * pad] * scale
        rows += [bytes([255]) * width] * pad
        image = os.path.join(work, "text.pgm")
        with open(image, "wb") as out:
            out.write(b"P5\n%d %d\n255\n" % (width, len(rows)) + b"".join(rows))
        result = subprocess.run(["tesseract", image, "-", "--psm", "7"], capture_output=True, text=True)
        return result.stdout.strip()


def expect_change(before, after, what, rect, least=3):
    changed = after.differs(before, *rect)
    print("%s: %d pixels changed in %s" % (what, changed, rect))
    if changed < least:
        fail("%s changed nothing on the screen" % what)


def read_slice_count(screen):
    """The number the slice row shows as "Slices: N", read at a few
    enlargements; the reading most of them agree on counts."""
    readings = [screen.read_text(*SLICES_LABEL, scale) for scale in (3, 4, 5, 6)]
    numbers = [int(m.group(1)) for m in (re.search(r"Slices:\s*(\d+)", r) for r in readings) if m]
    print("the slice row reads %s" % readings)
    if not numbers:
        fail("no slice count could be read from the slice row")
    value, votes = collections.Counter(numbers).most_common(1)[0]
    if votes < 2:
        fail("the slice row's count reads differently each time: %s" % readings)
    return value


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


def click_in(window, cx, cy):
    """A click at a point of another window (a dialog, a pop-up)."""
    wx, wy, _, _ = geometry_of(window)
    x("mousemove", "--sync", str(wx + cx), str(wy + cy))
    x("click", "1")
    time.sleep(0.2)


def choose_from_list(window, cx, cy, typed, known, shot):
    """Opens the popup (a combo box) at the point of the window, types the
    start of the item wanted, as a person looking for it does, and takes it
    with Return."""
    click_in(window, cx, cy)
    popup = find_popup(known)
    if popup is None:
        fail("the list of the popup at %d,%d of %s did not open" % (cx, cy, shot))
    x("type", "--delay", "60", typed)
    Screen(shot, [window, popup])
    x("key", "Return")
    end = time.time() + 5
    while popup in shown_windows() and time.time() < end:
        time.sleep(0.1)


def general_chunk(path):
    """The GNRL chunk's payload of the preferences file (an IFF CAT of type
    PREF)."""
    data = open(path, "rb").read()
    if data[:4] != b"CAT " or data[8:12] != b"PREF":
        fail("the preferences file is no CAT group of type PREF")
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        if kind == b"GNRL":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    fail("the preferences file has no GNRL chunk")


def marker_near(screen, wanted):
    """The middle of the slice marker (an orange tag above the wave) nearest
    to the window's x, as the screen shows it."""
    runs = []
    for px in range(40, width - 40):
        r, g, b = screen.pixel(ox + px, oy + MARKER_ROW)
        if r > 200 and 140 < g < 200 and b < 120:
            if runs and runs[-1][1] == px - 1:
                runs[-1][1] = px
            else:
                runs.append([px, px])
    middles = [(a + b) // 2 for a, b in runs if b - a >= 6]
    if not middles:
        fail("no slice markers on the screen")
    return min(middles, key=lambda m: abs(m - wanted))


# The row of the slice markers, in window coordinates.
MARKER_ROW = 230
# The slice row's "Slices: N" text, in window coordinates.
SLICES_LABEL = (174, 84, 260, 101)


try:
    # The outside judges (installed by tools/setup.sh) must be there.
    for tool in ("soxi", "tesseract"):
        if shutil.which(tool) is None:
            fail("%s is not installed" % tool)
    if subprocess.run([sys.executable, "-c", "import mido"], capture_output=True).returncode != 0:
        fail("%s has no MIDI reader (python3-mido)" % sys.executable)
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
    ox, oy, width, height = geometry_of(window)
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

    # The mute tool, and a click on a slice's marker (a click in the wave
    # only plays the slice): the slice is drawn muted.
    click(57, 42)
    click(marker_near(pen, width * 4 // 10), MARKER_ROW)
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

    # File > Export..., chosen in the menu bar's File menu with the mouse.
    click(19, 8)
    menu = find_popup([window])
    if menu is None:
        fail("the File menu did not open")
    Screen("7_file_menu", [menu])
    click_in(menu, 40, 78)

    # The loop has no length yet: the dialog asks for its bars; 2 and Return.
    no_length = expect_window("^No Length Specified", "8_no_export",
                              "Export did not ask for the length of a loop without one")
    x("windowfocus", "--sync", no_length, check=False)
    x("type", "--delay", "60", "2")
    Screen("8_no_length", [no_length])
    x("key", "Return")
    wait_gone(no_length, "the no-length dialog")

    # The save dialog: AIFF from its file-type popup, then the whole path of
    # a file in a folder of the test's own, and Return.
    save = expect_window("^Export the loop as", "9_no_save_dialog", "no save dialog after the loop's length was given")
    _, _, save_width, save_height = geometry_of(save)
    choose_from_list(save, save_width // 2, save_height - 24, "AIFF", [window, save], "9_file_types")
    target = os.path.join(work, "export")
    os.makedirs(target)
    x("key", "alt+n")
    x("key", "ctrl+a")
    x("type", "--delay", "20", os.path.join(target, "Job Loop.aif"))
    Screen("10_save_dialog", [save])
    x("key", "Return")
    wait_gone(save, "the save dialog")

    # The settings: 48 kHz, 24 bits, the MIDI file beside the slices, Export.
    # The places are those of the dialog's description.
    settings = expect_window("^Export Settings", "11_no_settings", "no export settings dialog after the save dialog")
    choose_from_list(settings, 230, 27, "48", [window, settings], "11_sample_rates")
    choose_from_list(settings, 230, 61, "24", [window, settings], "11_bit_depths")
    click_in(settings, 126, 99)
    Screen("11_settings", [settings])
    click_in(settings, 300, 146)
    wait_gone(settings, "the export settings dialog")
    midi = os.path.join(target, "Job Loop.mid")
    end = time.time() + 60
    while not os.path.exists(midi) and time.time() < end:
        time.sleep(0.2)
    # Whatever opens now (progress, an alert) must close again by itself.
    end = time.time() + 60
    while time.time() < end:
        others = [w for w in shown_windows() if w != window]
        if not others:
            break
        time.sleep(0.2)
    else:
        Screen("12_left_open", others)
        fail("a window stayed open after the export: %s" % [x("getwindowname", w, check=False) for w in others])
    exported = Screen("12_exported")
    slice_count = read_slice_count(exported)
    print("the window shows %d slices" % slice_count)

    # Ctrl+Q: the program ends cleanly. Without a window manager the
    # document window gets the keys again once it is clicked (on the
    # toolbar's empty part, which does nothing).
    click(width - 60, 40)
    x("windowfocus", "--sync", window, check=False)
    x("key", "--clearmodifiers", "ctrl+q", check=False)
    try:
        status = run.wait(timeout=30)
    except subprocess.TimeoutExpired:
        Screen("13_not_quit")
        fail("the program did not end on Ctrl+Q")
    if status != 0:
        fail("the program ended with %d" % status)

    # Every slice file, as sox reads it: AIFF at 48 kHz with 24 bits, one per
    # slice the window showed.
    slices = sorted(f for f in os.listdir(target) if f.endswith(".aif"))
    print("exported: %s" % ", ".join(sorted(os.listdir(target))))
    if slice_count < 2:
        fail("the window shows %d slices; the job's loop has more" % slice_count)
    if len(slices) != slice_count:
        fail("%d slice files for the %d slices the window shows" % (len(slices), slice_count))
    for index, name in enumerate(slices, 1):
        if name != "Job Loop %03d.aif" % index:
            fail("slice file %d is named %r" % (index, name))
        path = os.path.join(target, name)
        facts = {}
        for option in ("-t", "-r", "-b"):
            facts[option] = subprocess.run(["soxi", option, path], capture_output=True, text=True).stdout.strip()
        if facts != {"-t": "aiff", "-r": "48000", "-b": "24"}:
            fail("sox reads %s as %s, not an AIFF file at 48000 Hz with 24 bits" % (name, facts))

    # The MIDI file beside them: one note per slice, as a MIDI reader sees it.
    if not os.path.exists(midi):
        fail("no MIDI file beside the slices")
    reader = subprocess.run(
        [sys.executable, "-c", "import mido, sys\n"
         "print(sum(1 for t in mido.MidiFile(sys.argv[1]).tracks for m in t "
         "if m.type == 'note_on' and m.velocity > 0))", midi], capture_output=True, text=True)
    if reader.returncode != 0:
        fail("the MIDI reader cannot read the MIDI file: %s" % reader.stderr)
    notes = int(reader.stdout)
    if notes != slice_count:
        fail("the MIDI file has %d notes for %d slices" % (notes, slice_count))

    # The preferences file keeps the choices: 48000 Hz, 24 bits, the MIDI
    # file, and the kind by its first extension.
    preferences = os.path.join(work, "config", "Quenlark Software", "Snipora", "Snipora Preferences File")
    if not os.path.exists(preferences):
        fail("no preferences file written at the end")
    general = general_chunk(preferences)
    length = struct.unpack(">I", general[33:37])[0]
    extension = general[37:37 + length]
    rate, depth = struct.unpack(">ii", general[37 + length:45 + length])
    with_midi = general[45 + length]
    print("preferences: extension %r, %d Hz, %d bits, MIDI file %d" % (extension, rate, depth, with_midi))
    if (extension, rate, depth, with_midi) != (b"\xef\xbb\xbf.aif", 48000, 24, 1):
        fail("the preferences file does not hold the export choices")
    print("exported %d slices at 48 kHz, 24 bits, with their MIDI file; ended on Ctrl+Q" % slice_count)
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)
