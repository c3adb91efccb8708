#!/usr/bin/python3
"""End-to-end checks of the program: tools/run's sequence on a display of our own.

    e2e.py first-screen|login|account|charselect|run|play|world [--work DIR] [--program EXE] [--update-reference]

The realm (host build) serves the program, the stand-in login library and the
UI's files (ov/ui/testdata/gen_uidata.py) on 127.0.0.1:6112; the program runs
under Wine in a prefix of its own where it is the installed copy, with "bmp"
so that its screenshots are exact. The program is Ov.exe built with its log
kept in "Ov.log" beside it (ov_e2e_program), so that what it logs can be
checked. Everything runs in a network namespace of its own when the machine
allows one, so that port 6112 belongs to this run, on a 24-bit Xvfb screen
started here. Input goes through xdotool; pictures are the program's own
screenshots (the screenshot key, 174 in the default key map, is Print
Screen), checked against the X screen read with xwd, then with Pillow. With
reference/first-screen.png the first picture is compared with it;
--update-reference writes it when every check passes. The first screen is
the pregame's 3-D scene, drawn through post-processing (its clear colour
brightened by the scene's bloom where no model is), with the title buttons
and the download picture; once the login screen's forms are in the data set
it stands on that scene, and the reference is written anew, from a run whose
window covers the screen:

    /usr/bin/python3 ov/ui/e2e/e2e.py first-screen --update-reference
    OV_E2E_UPDATE_REFERENCE=1 tools/with-hosts tools/wine-ctest -R ov_e2e_first_screen

On the login screen the scene turns slowly: a picture of it alone (the UI
hidden with Ctrl+Shift+H) gives the rows it draws in, which comparisons of
pictures taken apart in time leave out.

"login" starts the program with a realm account ("-email") and logs in on
the login screen: a refused password shows the error box and sends no
log-in, the password and a click on the login button log in (the realm logs
the log-in transaction and its replies), the login frame goes and the
screenshot key still writes the program's own picture. A second run with a
name the login dialog refuses sends nothing to the realm.

"account" starts the program with no account named and clicks "BtnCreate"
on the login dialog: account creation shows; Create sends nothing while the
repeated password differs and changes its look once every entry passes; the
realm logs the creation; the success message's OK (Return) closes the wizard
back to the login, where the new account logs in (the realm remembers it).
A second run: Cancel returns to the login and nothing reaches the realm.

"charselect" logs in to the realm's character select account ("realm
--account charselect": Aria, Bram, Cato to be renamed, Dara, one empty slot)
and checks the strip's cards by the data set's art colours (a region
picture a character, the placeholder an empty slot), the arrow keys' steps
in slot order by the realm's "play" of each (Cato's Play opens the rename
dialog instead; Play on the current character sends nothing), the travel's
network-wait dialog, which waits for the transfer the realm holds (it runs
no world) until its Cancel, CharCreate's PvP page with its Next waiting likewise and its Back,
account management from "EditAcct" (its wizard buttons: Cancel shown, no
Back on the menu, Next enabled by a choice and asking about the account's
web page, Cancel closing it) and Logout back to the login screen. Its pictures are read with xwd: the
program draws its back buffer unscaled at the window's top left and takes
the mouse scaled from the window's size to it.

"run" runs the program with exactly tools/run's arguments (tools/run-args)
against the realm without its world: it logs in by itself and shows
character select with the account's two characters; Play on a character
whose status keeps it from playing shows the error box in the middle of the
screen, and OK (Return) closes it. The README names the account. Its pictures are compared with
reference/run-charselect.png and reference/run-play.png, written with
--update-reference (OV_E2E_UPDATE_REFERENCE=1 ... -R ov_e2e_run).

"play" is tools/run as it is: the realm with its game world ("--world
outpost", the generated world's pack), the program with tools/run's
arguments and "-bmp". Play on the selected character shows the loading
screen (its bar's art); the realm logs the transfer, the game login, the
world sent and 143, and no 138 (the outpost's map loads), and the game
connection stays open; the screenshot key's picture equals the screen.
Both pictures are compared with reference/play-loading.png and
reference/play-outpost.png (--update-reference writes them).

"world" is "play" carried on to the game view: the loading screen gives
way to it, the screenshot key's picture is compared with
reference/world-outpost.png, a click and the forward key walk the
character, a click beyond the house's wall walks it around the corner,
Escape keeps the view and the exit button quits with exit code 0 and no
leak.

"game-chat" is "world" carried on to the chat: Enter opens it, a line and
Enter send it; the realm logs the line with the tab's designator and
echoes it, the echo shows in the log above the chat's button, and the
screenshot key's picture is compared with reference/game-chat.png.

"attributes" is "world" played with the strip's next character (Bram, whose
profession has attributes): the attributes key (C) opens the attributes
window (reference/attributes-window.png) and closes it; the deck builder's
key (K) opens its attribute list, whose "BtnInc" makes the realm log the
raise of an attribute. "merchant" is "world" with the outpost's merchant
brought before the player ("merchant near" in the chat): a click on it opens
the vendor window (reference/merchant-window.png), one purchase and one
sale, each logged by the realm and followed by the gold display.

"game-party" is "world"'s outpost as a mission to enter ("realm --world
formation"): the party window shows once the realm names the party, "Bram"
typed into its invite box and Enter make the realm log the invitation and
Bram join, the screenshot key's picture with both players is compared with
reference/game-party.png, and Enter Mission makes the realm log 163 and
change the map, which the client enters (142).

Exit code 0 when every check passes, 1 when one fails or when a build or
tool it needs is missing.
"""
import argparse
import fcntl
import glob
import math
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image, ImageChops, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
TOOLS = os.path.join(ROOT, "tools")
# The base Wine prefix the win64 tree's tests copy (tools/wine-prefix).
WINE_BASE = os.environ.get("OV_WINE_BASE") or os.path.join(ROOT, "build", "win64", "wineprefix-base")
REALM = os.path.join(ROOT, "build", "host", "net", "realm", "host", "realm")
PROGRAM = os.path.join(ROOT, "build", "win64", "ov", "ui", "e2e", "program", "Ov.exe")
LOGIN = os.path.join(ROOT, "build", "win64", "ov", "net", "cli", "win32", "portalstub", "OvLoginClient.dll")
PACK = os.path.join(ROOT, "build", "host", "ov", "ui", "testdata", "uidata.pak")
WORK = os.path.join(ROOT, "build", "win64", "ov", "ui", "e2e", "work")
REFERENCE = os.path.join(HERE, "reference")
WINESERVER = "/usr/lib/wine/wineserver"

# The programs a run starts besides the builds: the X server, input, the
# screen's read-back and Wine.
TOOLS_NEEDED = ("Xvfb", "xdotool", "xwd", "unshare", WINESERVER, "/usr/lib/wine/wine64")

SCREEN = (1280, 1024)
NAMESPACE_ENV = "OV_E2E_NETNS"


class Failed(Exception):
    pass


def log(text):
    print("e2e: " + text, flush=True)


def wait_for(what, check, timeout, step=0.2):
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failed("timed out after %d s waiting for %s" % (timeout, what))
        time.sleep(step)


# --- the network namespace ------------------------------------------------

def loopback_up():
    """Brings the namespace's loopback interface up (ioctl, no iproute2)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(s, 0x8913, request))[1]  # SIOCGIFFLAGS
        fcntl.ioctl(s, 0x8914, struct.pack("16sH14x", b"lo", flags | 1))  # SIOCSIFFLAGS, IFF_UP
    finally:
        s.close()


def reexec_in_namespace():
    """Runs this script again in a network namespace of its own; None when the
    machine allows none (the run then shares the machine's loopback)."""
    user = [] if os.getuid() == 0 else ["--map-root-user"]
    if subprocess.run(["unshare", *user, "--net", "true"], capture_output=True).returncode != 0:
        return None
    env = dict(os.environ, **{NAMESPACE_ENV: "1"})
    return subprocess.run(["unshare", *user, "--net", sys.executable, *sys.argv], env=env).returncode


def port_free(port):
    s = socket.socket()
    try:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


# --- pictures ---------------------------------------------------------------

def read_xwd(path):
    """Reads an xwd dump of a 24-bit TrueColor screen (ZPixmap)."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    size, fmt, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits, line = header[7], header[11], header[12]
    colours = header[19]
    modes = {24: ("BGR", "RGB"), 32: ("BGRX", "XRGB")}
    if fmt != 2 or bits not in modes:
        raise Failed("%s: not a ZPixmap dump of 24 or 32 bits a pixel (format %d, %d bits)" % (path, fmt, bits))
    start = size + colours * 12
    raw = data[start:start + line * height]
    return Image.frombuffer("RGB", (width, height), raw, "raw", modes[bits][byte_order != 0], line, 1)


def rgb(argb):
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)


def colour_share(picture, box, colour, tolerance=2):
    """The share of the box's pixels within the tolerance of the colour."""
    part = picture.crop(box).convert("RGB")
    n = part.width * part.height
    hits = sum(count for count, c in part.getcolors(n) if all(abs(a - b) <= tolerance for a, b in zip(c, colour)))
    return hits / n


def scaled_rows(rows, height):
    """Row flags for a picture of another height (a reduced copy): a row is
    flagged when any of the rows it covers is."""
    if len(rows) == height:
        return rows
    edges = [r * len(rows) // height for r in range(height + 1)]
    return numpy.array([rows[edges[r]:max(edges[r + 1], edges[r] + 1)].any() for r in range(height)])


def differing_share(a, b, tolerance=8, rows=None):
    """The share of the pixels that differ by more than the tolerance; with
    `rows` (a flag per row, see scene_rows) the flagged rows are left out of
    both the count and the whole."""
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L")
    if rows is None:
        hist = diff.histogram()
        return sum(hist[tolerance + 1:]) / (a.width * a.height)
    d = numpy.asarray(diff)
    kept = d[~scaled_rows(rows, d.shape[0])]
    return float((kept > tolerance).sum()) / max(kept.size, 1)


# --- the run ----------------------------------------------------------------

class Run:
    """tools/run's sequence on an Xvfb screen of its own."""

    def __init__(self, work, program, extra_args, login_args=("-email", "tester", "-password", "secret")):
        self.work = work
        self.login_args = list(login_args)
        self.program_source = program
        self.extra_args = extra_args
        self.procs = []
        self.prefix = os.path.join(work, "prefix")
        self.folder = os.path.join(work, "run")
        self.env = dict(os.environ)
        self.realm = None
        self.realm_args = []
        self.ov = None
        self.xvfb = None
        self.shots = 0
        self.rows = None   # the rows of the pregame's scene (scene_rows), once known

    # X server and input

    def start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise Failed("Xvfb did not start")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()
        log("display %s, %dx%dx24" % (self.env["DISPLAY"], *SCREEN))

    def x(self, *args, check=True):
        r = subprocess.run(list(args), env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failed("%s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def window(self):
        """The largest window named "Orvanta" on the screen (the update
        window has the name too)."""
        windows = self.x("xdotool", "search", "--onlyvisible", "--name", "^Orvanta$", check=False).split()
        sized = [(g[2] * g[3], w) for w in windows for g in [self.geometry(w)]]
        return max(sized)[1] if sized else None

    def geometry(self, window):
        values = {}
        for line in self.x("xdotool", "getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def key(self, chord, hold=0.15):
        """Presses a key chord in the program's window, held a moment so that
        a frame sees it down. The screen has no window manager: the window
        gets the input focus directly."""
        window = self.window()
        if window:
            self.x("xdotool", "windowfocus", "--sync", window, check=False)
        keys = chord.split("+")
        for k in keys:
            self.x("xdotool", "keydown", k)
        time.sleep(hold)
        for k in reversed(keys):
            self.x("xdotool", "keyup", k)

    def click(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))
        time.sleep(0.3)
        self.x("xdotool", "mousedown", "1")
        time.sleep(0.15)
        self.x("xdotool", "mouseup", "1")

    def move_mouse_away(self, geometry):
        """To the window's bottom right pixel, clear of the UI."""
        x, y, w, h = geometry
        self.x("xdotool", "mousemove", "--sync", str(x + w - 1), str(y + h - 1))

    def xwd(self, name):
        path = os.path.join(self.work, name + ".xwd")
        with open(path, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], env=self.env, stdout=f, check=True)
        picture = read_xwd(path)
        picture.save(os.path.join(self.work, name + ".png"))
        os.remove(path)
        return picture

    def scene_alone(self, name, geometry):
        """The window's picture with the UI hidden (Ctrl+Shift+H, key 72):
        the pregame's 3-D scene alone; then the UI is shown again."""
        left, top, width, height = geometry
        self.key("ctrl+shift+h")
        time.sleep(1.5)
        picture = self.xwd(name).crop((left, top, left + width, top + height))
        self.key("ctrl+shift+h")
        time.sleep(1.5)
        return picture

    # The program's own screenshots

    def screens(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        return sorted(glob.glob(os.path.join(users, "*", "Documents", "*", "Screens", "ov*.jpg.bmp")))

    def screenshot(self, name, timeout=20):
        """Presses the screenshot key and returns the program's new picture."""
        before = set(self.screens())
        self.key("Print")
        path = wait_for("the screenshot of '%s'" % name, lambda: (set(self.screens()) - before) or None, timeout)
        path = sorted(path)[0]
        # The file is complete once its size stops changing and it reads
        # whole (on a busy machine the writer may pause between writes).
        def whole():
            size = -1
            while size != os.path.getsize(path):
                size = os.path.getsize(path)
                time.sleep(0.2)
            try:
                return Image.open(path).convert("RGB")
            except (OSError, SyntaxError, ValueError):
                return None
        picture = wait_for("the whole screenshot of '%s'" % name, whole, timeout, 0.5)
        picture.save(os.path.join(self.work, name + ".png"))
        return picture, os.path.basename(path)

    # The sequence

    def prepare(self):
        os.makedirs(self.work, exist_ok=True)
        for old in glob.glob(os.path.join(self.work, "*.png")):
            os.remove(old)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        # A copy of its own in a folder of its own: its archive, log and leak
        # report start empty on every run.
        self.program = os.path.join(self.folder, "Ov.exe")
        shutil.copy2(self.program_source, self.program)
        self.env["WINEPREFIX"] = self.prefix
        self.env["WINEDEBUG"] = "-all"
        self.env.pop("OV_WITH_HOSTS", None)
        if not os.path.isdir(os.path.join(self.prefix, "drive_c")):
            # A copy of the tree's base prefix sharing its program images.
            log("making the Wine prefix")
            subprocess.run([os.path.join(TOOLS, "wine-prefix"), WINE_BASE, self.prefix], env=self.env,
                           check=True, stdout=subprocess.DEVNULL)
        # The installed copy is this one: the update window downloads the data
        # set instead of offering to install the program.
        subprocess.run([os.path.join(TOOLS, "wine-run"), "reg", "add", r"HKCU\Software\Tarnwick\Orvanta", "/v",
                        "Path", "/t", "REG_SZ", "/d", "Z:" + self.program.replace("/", "\\"), "/f"],
                       env=self.env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The user data folder stays in the prefix, emptied.
        for documents in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "Documents")):
            if os.path.islink(documents):
                os.remove(documents)
                os.mkdir(documents)
            for entry in os.listdir(documents):
                shutil.rmtree(os.path.join(documents, entry), ignore_errors=True)

    def start_realm(self):
        self.realm_log = os.path.join(self.work, "realm.log")
        out = open(self.realm_log, "w")
        self.realm = subprocess.Popen([REALM, "--port", "6112", "--program", self.program, "--login", LOGIN,
                                       "--pack", PACK, *self.realm_args],
                                      stdout=out, stderr=subprocess.STDOUT)
        out.close()
        # A busy machine may take a while to start it.
        wait_for("the realm", lambda: "listening on" in self.read(self.realm_log) or self.realm.poll() is not None,
                 60)
        if self.realm.poll() is not None:
            raise Failed("the realm did not start:\n" + self.read(self.realm_log))

    def start_program(self):
        self.ov_out = open(os.path.join(self.work, "wine.out"), "w")
        args = [os.path.join(TOOLS, "with-hosts"), os.path.join(TOOLS, "wine-run"), "./Ov.exe", "-authsrv", "127.0.0.1",
                *self.login_args, "-bmp", *self.extra_args]
        self.ov = subprocess.Popen(args, cwd=self.folder, env=self.env, stdout=self.ov_out, stderr=subprocess.STDOUT)

    def start(self):
        self.prepare()
        self.start_display()
        self.start_realm()
        self.start_program()

    def program_log(self):
        return self.read(os.path.join(self.folder, "Ov.log"))

    @staticmethod
    def read(path):
        try:
            with open(path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_exit(self, timeout):
        try:
            return self.ov.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not quit within %d s" % timeout)

    def stop(self):
        if self.ov and self.ov.poll() is None:
            self.ov.kill()
            self.ov.wait()
        if "WINEPREFIX" in self.env:
            subprocess.run([WINESERVER, "-k"], env=self.env, capture_output=True)
        for proc in (self.realm, self.xvfb):
            if proc and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self.ov:
            self.ov_out.close()


# --- the first screen -----------------------------------------------------

sys.path.insert(0, os.path.join(ROOT, "ov", "ui", "testdata"))
import gen_uidata  # noqa: E402  the forms and stand-in art the realm serves

TITLE_ART = 143762   # the title buttons' art
DNSTAT_ART = 8976    # the download picture
PREGAME_CLEAR = 0x111523
REFERENCE_SIZE = (256, 192)
NETWORK_GRAPH = (0xCDCD00, 0x00CDCD)  # "Bytes in", "Bytes out"
NOT_BUILT = " not built"


# The pregame's 3-D scene draws behind the UI through post-processing, with
# the scene's base bloom of 0.5 in screen mode. Its clear colour comes out
# of that chain brightened: the bright pass keeps a (a . L) of a flat colour
# a (luminance weights L), the blurs leave a flat field flat, and the
# screen combine gives 1 - (1 - a)(1 - 2 x 0.5 x bright).
LUMINANCE = (0.2125, 0.7154, 0.0721)
PREGAME_BLOOM = 0.5


def bloomed(colour, amount):
    a = [c / 255 for c in colour]
    lum = sum(x * w for x, w in zip(a, LUMINANCE))
    return tuple(round(255 * (1 - (1 - x) * (1 - 2 * amount * x * lum))) for x in a)


PREGAME_BACKGROUND = bloomed(rgb(PREGAME_CLEAR), PREGAME_BLOOM)
# On the login screen the scene turns slowly about the upright axis (its
# models move sideways along their rows); pictures compared there leave out
# the rows the scene draws in, grown by this margin for the glow and the
# turn between the pictures.
SCENE_MARGIN = 24


def scene_rows(scene, margin=SCENE_MARGIN):
    """Per row of a picture of the scene alone (the UI hidden): whether the
    scene draws there (any pixel off its background colour), grown by the
    margin."""
    a = numpy.asarray(scene.convert("RGB")).astype(int)
    drawn = (numpy.abs(a - numpy.array(PREGAME_BACKGROUND)).max(axis=2) > 8).any(axis=1)
    grown = drawn.copy()
    for y in numpy.nonzero(drawn)[0]:
        grown[max(0, y - margin):y + margin + 1] = True
    return grown


def extent(rows):
    """The first and last flagged row, for the log."""
    flagged = numpy.nonzero(rows)[0]
    return (int(flagged[0]), int(flagged[-1])) if len(flagged) else None


def scene_share(scene):
    """The share of a scene-alone picture's pixels off its background colour."""
    a = numpy.asarray(scene.convert("RGB")).astype(int)
    return float((numpy.abs(a - numpy.array(PREGAME_BACKGROUND)).max(axis=2) > 8).mean())


def login_forms():
    """The login screen's forms in the data set, if any have landed."""
    return [f[0] for f in gen_uidata.FORMS + gen_uidata.login_forms() if "login" in f[0].lower()]


def title_buttons(picture):
    """The body boxes of the title buttons' art, left to right: each a run of
    its colour along a row clear of the cell's index and corner marks
    (three quarters down the first one found)."""
    colour = gen_uidata.colour_of(TITLE_ART)
    boxes = []
    box = art_box(picture, TITLE_ART)
    if not box:
        return boxes
    row = box[1] + (box[3] - box[1]) * 3 // 4

    def near_colour(x):
        return max(abs(a - b) for a, b in zip(picture.getpixel((x, row)), colour)) <= ART_TOLERANCE
    x = box[0]
    while x < box[2]:
        if near_colour(x):
            start = x
            while x < box[2] and near_colour(x):
                x += 1
            boxes.append((start, box[1], x, box[3]))
        x += 1
    return boxes


def checker(checks, faults):
    """A check that records its outcome; every failed one fails the run."""
    def check(name, ok, detail=""):
        checks.append((name, bool(ok)))
        if not ok:
            faults.append(name)
        log(("ok     " if ok else "FAILED ") + name + ("" if not detail else " (" + detail + ")"))
        return ok
    return check


def first_screen(run, args):
    checks = []
    faults = []  # every check that failed
    check = checker(checks, faults)

    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    # The update window closes as the game window comes: the window of the
    # name that stays is the game's.
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    check("the window \"Orvanta\" covers the screen", geometry == (0, 0) + SCREEN, "at %s" % (geometry,))
    left, top = geometry[:2]
    run.move_mouse_away(geometry)
    time.sleep(2)
    # The scene alone, the UI hidden: the rows it draws in, which the
    # comparisons of pictures taken apart in time leave out (it turns).
    scene = run.scene_alone("scene-first", geometry)
    rows = scene_rows(scene)

    # The program's own picture, by the screenshot key, and its window as X
    # has it once the art has loaded (on a busy machine that takes a while).
    def window_picture():
        return run.xwd("xwd-first").crop((left, top, left + geometry[2], top + geometry[3]))
    shown = window_picture()
    end = time.monotonic() + 30
    while time.monotonic() < end:
        time.sleep(1)
        again = window_picture()
        if differing_share(shown, again, rows=rows) < 0.001:  # the caret may blink
            break
        shown = again
    first, name = run.screenshot("first")
    check("the screenshot key writes Screens\\ov001.jpg.bmp", name == "ov001.jpg.bmp", name)
    check("the screenshot is the window",
          first.size == shown.size and differing_share(first, shown, rows=rows) < 0.001,
          "%.4f of the pixels differ" % differing_share(first, shown, rows=rows) if first.size == shown.size else
          "%s against %s" % (first.size, shown.size))

    # The title buttons: three of the form's size, side by side at the top
    # right, as the form places them on a root over the whole screen.
    width, height = first.size
    boxes = title_buttons(first)
    screen_form = next(f for f in gen_uidata.FORMS if f[0] == "SCREEN")
    design_w = screen_form[1][0]
    form = dict((c[0], c[1:]) for c in screen_form[2])
    places = []
    if check("three title buttons", len(boxes) == 3, "%d found: %s" % (len(boxes), boxes)):
        scale = (boxes[2][2] - boxes[0][0]) / (form["BtnExit"][0] + form["BtnExit"][2] - form["BtnMin"][0])
        for key in ("BtnMin", "BtnRestore", "BtnExit"):
            x, y, w, h, anchors = form[key]
            right = design_w - x - w   # right-anchored: the gap to the root's right edge stays
            places.append((round(width - (right + w) * scale), round(y * scale),
                           round(width - right * scale), round((y + h) * scale)))
        off = max(max(abs(a - b) for a, b in zip(p, q)) for p, q in zip(places, boxes))
        check("the title buttons are at the form's place on a full-screen root", off <= 2,
              "drawn at %s, the form puts them at %s (scale %.3f)" % (boxes, places, scale))
        # Each shows its cell of the art unscaled (exit, restore, minimize:
        # cells 0, 2 and 4), its corners where the data set has them.
        for box, key, cell in zip(boxes, ("BtnMin", "BtnRestore", "BtnExit"), (4, 2, 0)):
            check_art_corners(check, first, TITLE_ART, box, "%s shows cell %d of its art unflipped" % (key, cell),
                              cell)

    # The pregame's 3-D scene draws through post-processing: where it has no
    # model the screen is its clear colour as the scene's bloom leaves it
    # (PREGAME_BACKGROUND). With no login forms in the data set nothing else
    # is drawn outside the scene's rows but the title buttons and the
    # download picture; with them, the login screen stands on it, and the
    # colour shows at the screen's top corners below the title buttons and at
    # its left edge a quarter down, clear of the scene and the login's panels.
    clear = colour_share(first, (0, 0, width, height), PREGAME_BACKGROUND)
    if login_forms():
        corners = [colour_share(first, box, PREGAME_BACKGROUND) for box in
                   ((0, 32, 16, 48), (width - 16, 32, width, 48), (0, height // 4, 16, height // 4 + 16))]
        check("the pregame's background is its clear colour through the scene's bloom",
              min(corners) > 0.99 and clear > 0.3,
              "%.3f of the screen; corners %s" % (clear, ", ".join("%.2f" % c for c in corners)))
    else:
        outside = numpy.asarray(first.convert("RGB")).astype(int)[~rows]
        share = float((numpy.abs(outside - numpy.array(PREGAME_BACKGROUND)).max(axis=1) <= 2).mean())
        check("the pregame's background is its clear colour through the scene's bloom", share > 0.99,
              "%.3f of the screen outside the scene's rows" % share)
    # The scene itself: with the UI hidden its models show on that
    # background, in a part of the screen (not nothing, not all of it).
    drawn = scene_share(scene)
    background = colour_share(scene, (0, 0, width, height), PREGAME_BACKGROUND)
    check("with the UI hidden the pregame's 3-D scene shows", 0.005 < drawn < 0.5 and background > 0.5,
          "%.3f of the screen drawn, %.3f background" % (drawn, background))
    # The reference is the first screen reduced (REFERENCE_SIZE) at the
    # screen's size. The login screen's forms lay out by the window's size,
    # so a window of another size (its check above fails) draws another
    # picture: then there is nothing to compare.
    full = geometry == (0, 0) + SCREEN
    if not full:
        log("the reference is not compared: the window is not at the screen's size")
    elif os.path.isfile(os.path.join(REFERENCE, "first-screen.png")) and not args.update_reference:
        # Outside the scene's rows: the scene has turned by another angle on
        # every run.
        reference = Image.open(os.path.join(REFERENCE, "first-screen.png")).convert("RGB")
        share = differing_share(first.resize(reference.size, Image.BOX), reference, rows=rows)
        check("the first screen matches its reference", share < 0.01, "%.4f of the pixels differ" % share)

    # Shift+F10 shows the network graph (its legend in its two colours), and
    # hides it again.
    run.key("shift+F10")
    time.sleep(1.5)
    graph, _ = run.screenshot("graph")
    changed = differing_share(first, graph)
    legend = [colour_share(graph, (0, 0, width, height), rgb(c), 0) * width * height for c in NETWORK_GRAPH]
    check("Shift+F10 shows the performance display", changed > 0.002, "%.4f of the pixels change" % changed)
    if not check("Shift+F10 shows the network graph", min(legend) >= 10,
                 "pixels of its legend colours: %d, %d" % tuple(legend)):
        # Where it is: the display's pages go round with Tab.
        pages = 0
        while min(legend) < 10 and pages < 4:
            run.key("Tab")
            pages += 1
            time.sleep(1)
            paged, _ = run.screenshot("graph-page%d" % pages)
            legend = [colour_share(paged, (0, 0, width, height), rgb(c), 0) * width * height for c in NETWORK_GRAPH]
        check("the network graph is a page of the performance display", min(legend) >= 10,
              "found after %d Tab presses" % pages if min(legend) >= 10 else "not in %d pages" % (pages + 1))
    run.key("shift+F10")
    time.sleep(1.5)
    back, _ = run.screenshot("graph-off")
    check("Shift+F10 again hides it", differing_share(first, back, rows=rows) < 0.001,
          "%.4f of the pixels differ from the first screen" % differing_share(first, back, rows=rows))

    # Ctrl+Shift+H (key 72) hides the UI: the title buttons go; again, they come back.
    run.key("ctrl+shift+h")
    time.sleep(1.5)
    hidden, _ = run.screenshot("ui-hidden")
    check("Ctrl+Shift+72 hides the UI", not title_buttons(hidden) and differing_share(first, hidden) > 0,
          "%d title buttons left" % len(title_buttons(hidden)))
    # The scene turns sideways: it keeps to the rows it drew in at first.
    later = scene_rows(hidden, 0)
    check("the turning scene keeps to its rows", later.any() and not (later & ~rows).any(),
          "rows %s against %s" % (extent(later), extent(rows)))
    run.key("ctrl+shift+h")
    time.sleep(1.5)
    shown_again, _ = run.screenshot("ui-shown")
    check("Ctrl+Shift+72 again shows it", differing_share(first, shown_again, rows=rows) < 0.001,
          "%.4f of the pixels differ from the first screen" % differing_share(first, shown_again, rows=rows))

    # The exit button quits: exit code 0, no leak reported.
    target = boxes[2] if len(boxes) == 3 else None
    if check("the exit button can be clicked", target is not None):
        run.click(left + (target[0] + target[2]) // 2, top + (target[1] + target[3]) // 2)
        try:
            code = run.wait_exit(60)
        except Failed as e:
            code = str(e)
        check("the exit button quits with exit code 0", code == 0, "exit code %s" % code)
        leaks = os.path.join(run.folder, "MemLeak.log")
        size = os.path.getsize(leaks) if os.path.exists(leaks) else 0
        check("no leak is reported", size == 0, "MemLeak.log holds %d bytes" % size)

    # Each absent subsystem said so once, in the whole run.
    lines = [line.partition("] ")[2] for line in run.program_log().splitlines()]
    absent = [line for line in lines if line.endswith(NOT_BUILT)]
    repeated = sorted({line for line in absent if absent.count(line) > 1})
    check("each absent subsystem logs once", absent and not repeated,
          "%d absent, repeated: %s" % (len(absent), "; ".join(repeated) or "none"))

    if args.update_reference and not full:
        log("no reference written: the window is not at the screen's size")
    elif args.update_reference and not faults:
        os.makedirs(REFERENCE, exist_ok=True)
        first.resize(REFERENCE_SIZE, Image.BOX).save(os.path.join(REFERENCE, "first-screen.png"), optimize=True)
        log("wrote the reference " + os.path.join(REFERENCE, "first-screen.png"))
    elif args.update_reference:
        log("no reference written: %d checks failed" % len(faults))
    return checks


# --- the login -------------------------------------------------------------

LOGIN_ACCOUNT = "player@realm.example"   # net/realm: no card, nothing after the login
LOGO_ART = 134737                        # the login frame's logo
BANNER_ART = 164426                      # the bottom bar
MARKER_ART = 192402                      # the link buttons' marker icons
MESSAGE_ICONS_ART = 144535               # the message and error boxes' icons
DIALOG_ART = 134710                      # the body of the login dialog and the message boxes
TOP_BAR_ART = 164437                     # the wizards' title bar


def colour_box(picture, colour, box=None, tolerance=2):
    """The bounding box of the colour's pixels (within box), or None."""
    part = picture.crop(box) if box else picture
    found = ImageChops.difference(part, Image.new("RGB", part.size, colour)).convert("L").point(
        lambda v: 255 if v <= tolerance else 0).getbbox()
    if found and box:
        found = (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1])
    return found


# The stand-in art's body runs GRADIENT around its colour (filtering stays
# within that range): the art is found by it, its outline, bevel, marks and
# id not counted.
ART_TOLERANCE = gen_uidata.GRADIENT + 2


def art_extent(picture, art, box=None):
    """The box of an art file drawn stretched whole (within box), or None:
    its body's box grown by its outline and bevel at the scale it is drawn."""
    found = art_box(picture, art, box)
    if not found:
        return None
    _, w, h = next(a for a in gen_uidata.all_art() if a[0] == art)
    fw = gen_uidata.frame_width(w, h)
    sx, sy = (found[2] - found[0]) / (w - 2 * fw), (found[3] - found[1]) / (h - 2 * fw)
    return (round(found[0] - fw * sx), round(found[1] - fw * sy), round(found[2] + fw * sx),
            round(found[3] + fw * sy))


def art_mask(picture, colours, tolerance=ART_TOLERANCE):
    """A mask of the pixels within the tolerance of any of the colours in
    every channel, opened: areas narrower than five pixels (text's strokes
    and edges that happen to come near the colour) are left out."""
    picture = picture.convert("RGB")
    mask = Image.new("L", picture.size, 0)
    for colour in colours:
        mask = ImageChops.lighter(mask, near(picture, colour, tolerance))
    return mask.filter(ImageFilter.MinFilter(5)).filter(ImageFilter.MaxFilter(5))


def art_box(picture, art, box=None):
    """The bounding box of an art file's body colour (within box), or None."""
    part = picture.crop(box) if box else picture
    found = art_mask(part, [gen_uidata.colour_of(art)]).getbbox()
    if found and box:
        found = (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1])
    return found


def art_picture(art, cell=None):
    """An art file's picture as the data set has it, or one of its cells."""
    base, w, h = next(a for a in gen_uidata.all_art() if a[0] == art)
    pixels = Image.fromarray(gen_uidata.art_pixels(base, w, h), "RGB")
    if cell is None:
        return pixels
    cw, ch, _ = gen_uidata.CELLS[art]
    per_row = w // cw
    x, y = cell % per_row * cw, cell // per_row * ch
    return pixels.crop((x, y, x + cw, y + ch))


def art_array(art, cell=None):
    """An art file's pixels (rows from the top) as the data set has them, or
    one of its cells', as a float array."""
    return numpy.asarray(art_picture(art, cell), dtype=numpy.float64)


CORNER_SCALES = [(k / 100, k / 100) for k in range(75, 126)]   # the screen's scales tried
# Texels a grid's corner may stop short of the picture's edge (filtering
# kept off the next cell).
CORNER_INSETS = (0.0, 0.5, 1.0)


def corner_window_size(texels):
    return max(2, int(min(10, texels // 2) * CORNER_SCALES[0][0]) - 1)


def corner_fits(picture, texture, corner, points_x, points_y, scale_x, scale_y, inset=0.0):
    """The mean difference of the picture's pixels near a corner of a drawn
    quad from the texture drawn there, for every corner point (x from
    points_x, y from points_y: an array of points_y by points_x) at the
    scales: the pixels from the corner point inwards that show the corner's
    texels (its outline, bevel, mark and some gradient), drawn filtered
    (bilinear) and nearest, the better of the two. A window leaving the
    picture counts 255."""
    th, tw = texture.shape[:2]
    # The same number of pixels for every scale tried (a smaller window
    # would match more easily): the corner's 10 x 10 texels at the smallest.
    nx, ny = corner_window_size(tw), corner_window_size(th)
    left, top = corner in (0, 2), corner in (0, 1)
    xs, ys = numpy.asarray(points_x, dtype=numpy.float64), numpy.asarray(points_y, dtype=numpy.float64)
    # Each point's window: the pixels whose middles lie inside the quad.
    pxs = (numpy.ceil(xs - 0.5)[:, None] + numpy.arange(nx)[None, :] if left else
           numpy.floor(xs - 0.5)[:, None] - nx + 1 + numpy.arange(nx)[None, :]).astype(int)
    pys = (numpy.ceil(ys - 0.5)[:, None] + numpy.arange(ny)[None, :] if top else
           numpy.floor(ys - 0.5)[:, None] - ny + 1 + numpy.arange(ny)[None, :]).astype(int)
    outside_x = (pxs.min(axis=1) < 0) | (pxs.max(axis=1) >= picture.shape[1])
    outside_y = (pys.min(axis=1) < 0) | (pys.max(axis=1) >= picture.shape[0])
    pxs, pys = numpy.clip(pxs, 0, picture.shape[1] - 1), numpy.clip(pys, 0, picture.shape[0] - 1)
    window = picture[pys[:, :, None, None], pxs[None, None, :, :]]
    # Texel coordinates of the pixels' middles; a quad's texture
    # coordinates may stop `inset` texels inside the picture's edge.
    u = inset + (pxs + 0.5 - xs[:, None]) / scale_x if left else tw - inset - (xs[:, None] - pxs - 0.5) / scale_x
    v = inset + (pys + 0.5 - ys[:, None]) / scale_y if top else th - inset - (ys[:, None] - pys - 0.5) / scale_y
    ui = numpy.clip(numpy.floor(u).astype(int), 0, tw - 1)
    vi = numpy.clip(numpy.floor(v).astype(int), 0, th - 1)
    nearest = texture[vi[:, :, None, None], ui[None, None, :, :]]
    best = numpy.abs(nearest - window).mean(axis=(1, 3, 4))
    uf, vf = numpy.clip(u - 0.5, 0, tw - 1), numpy.clip(v - 0.5, 0, th - 1)
    u0, v0 = numpy.minimum(uf.astype(int), max(tw - 2, 0)), numpy.minimum(vf.astype(int), max(th - 2, 0))
    fu, fv = (uf - u0)[None, None, :, :, None], (vf - v0)[:, :, None, None, None]
    V0, V1, U0, U1 = v0[:, :, None, None], (v0 + 1)[:, :, None, None], u0[None, None, :, :], (u0 + 1)[None, None, :, :]
    smooth = ((texture[V0, U0] * (1 - fu) + texture[V0, U1] * fu) * (1 - fv) +
              (texture[V1, U0] * (1 - fu) + texture[V1, U1] * fu) * fv)
    best = numpy.minimum(best, numpy.abs(smooth - window).mean(axis=(1, 3, 4)))
    best[outside_y, :] = 255.0
    best[:, outside_x] = 255.0
    return best


def fit_corner(picture, texture, corner, guess, scales, reach=2.0):
    """The best showing of the texture's corner drawn with that corner near
    `guess` (within `reach` pixels, by quarters) at one of the scales (each
    a pair, across and down): (mean difference, point, scale)."""
    best = (255.0, guess, scales[0])
    steps = numpy.arange(-reach, reach + 0.01, 0.25)
    xs, ys = guess[0] + steps, guess[1] + steps
    for inset in CORNER_INSETS:
        for scale in scales:
            fits = corner_fits(picture, texture, corner, xs, ys, *scale, inset)
            j, i = numpy.unravel_index(numpy.argmin(fits), fits.shape)
            if fits[j, i] < best[0]:
                best = (float(fits[j, i]), (float(xs[i]), float(ys[j])), scale)
    return best


REGION_MATCH = 4.0   # the mean difference of a corner drawn from its art at the screen's scale


def art_variants(art, cell=None):
    """The texture as a faulty drawing would take it: flipped, turned, cut
    two texels off or from another cell."""
    texture = art_array(art, cell)
    variants = {"flipped vertically": texture[::-1], "flipped horizontally": texture[:, ::-1],
                "turned half round": texture[::-1, ::-1]}
    if cell is None:
        whole = texture
        x0, y0 = 0, 0
    else:
        base, w, h = next(a for a in gen_uidata.all_art() if a[0] == art)
        whole = numpy.asarray(gen_uidata.art_pixels(base, w, h), dtype=numpy.float64)
        cw, ch, count = gen_uidata.CELLS[art]
        x0, y0 = cell % (w // cw) * cw, cell // (w // cw) * ch
        for other in range(count):
            if other != cell:
                variants["cell %d" % other] = art_array(art, other)
    th, tw = texture.shape[:2]
    # Texture coordinates a few texels off: the picture wraps round.
    padded = numpy.pad(whole, ((4, 4), (4, 4), (0, 0)), mode="wrap")
    for dx, dy in ((3, 0), (0, 3), (-3, 0), (0, -3)):
        variants["cut %+d, %+d texels off" % (dx, dy)] = padded[4 + y0 + dy:4 + y0 + dy + th, 4 + x0 + dx:4 + x0 + dx + tw]
    return texture, variants


def check_art_corners(check, picture, art, box, what, cell=None, corners=(0, 3), scales=None):
    """Checks the corners of an art file (or its cell) drawn over `box` (the
    box of its body, found by its colour): each corner's region as the data
    set's picture has it at the screen's scale, at its place (within two
    pixels), and the corners together clearly closer to it than to the
    texture flipped, turned, cut a few texels off or from another cell."""
    pixels = numpy.asarray(picture.convert("RGB"), dtype=numpy.float64)
    texture, variants = art_variants(art, cell)
    th, tw = texture.shape[:2]
    fw = gen_uidata.frame_width(tw, th)
    # A grid of nine keeps its corners at the screen's scale.
    scales = scales or CORNER_SCALES
    ok = True
    found = []
    total, faults = 0.0, dict.fromkeys(variants, 0.0)
    for corner in corners:
        left, top = corner in (0, 2), corner in (0, 1)
        guess = (box[0] if left else box[2], box[1] if top else box[3])
        diff, at, scale = fit_corner(pixels, texture, corner, guess, scales)
        total += diff
        for name, v in variants.items():
            faults[name] += fit_corner(pixels, v, corner, guess, scales)[0]
        # The body's box lies the frame inside the quad.
        edge_x, edge_y = fw * scale[0], fw * scale[1]
        near_box = abs(at[0] - (box[0] - edge_x if left else box[2] + edge_x)) <= 2 and \
            abs(at[1] - (box[1] - edge_y if top else box[3] + edge_y)) <= 2
        ok = ok and diff <= REGION_MATCH and near_box
        found.append("corner %d at (%.2f, %.2f) scale %.2f x %.2f: %.1f" % (corner, at[0], at[1], scale[0], scale[1],
                                                                            diff))
    nearest = min(faults, key=faults.get)
    ok = ok and total * 2 < faults[nearest]
    found.append("the nearest fault, %s: %.1f against %.1f" % (nearest, faults[nearest], total))
    return check(what, ok, "; ".join(found))


def login_screen(run, name):
    """Starts the run and waits for the login screen; its picture by xwd."""
    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    run.move_mouse_away(geometry)
    wait_for("the login screen", lambda: "Login: screen created" in run.program_log(), 60)
    time.sleep(2)
    left, top, width, height = geometry
    # The rows the pregame's turning scene draws in (see scene_rows), left
    # out where pictures taken apart in time are compared.
    run.rows = scene_rows(run.scene_alone(name + "-scene", geometry))

    # On a busy machine the art may come a while after the screen's texts:
    # the picture once the links' markers show (or the last one taken).
    def shown():
        picture = run.xwd(name).crop((left, top, left + width, top + height))
        return picture if art_box(picture, MARKER_ART) else None
    try:
        return wait_for("the login dialog's art", shown, 30, 1), geometry
    except Failed:
        return run.xwd(name).crop((left, top, left + width, top + height)), geometry


def login_button(picture, geometry):
    """The login button's centre on the X screen: the form "ActDlgLogin"
    puts it 140 units right of the first link's marker and 45 above it."""
    markers = art_box(picture, MARKER_ART)
    if not markers:
        return None
    dialog = {c[0]: c[1:] for c in next(f for f in gen_uidata.login_forms() if f[0] == "ActDlgLogin")[2]}
    button, link = dialog["BtnLogin"], dialog["BtnCreate"]
    return (geometry[0] + markers[0] + button[0] + button[2] // 2 - link[0],
            geometry[1] + markers[1] - (link[1] - button[1] - button[3] // 2))


def press_login(run, geometry, estimate):
    """Clicks the login button once a password is typed: where it is drawn
    enabled (the prominent button's art), else at the form's estimate. The
    estimate, from the form's units, falls a few pixels inside the button's
    top edge at the screen's scale, where a click could miss it."""
    time.sleep(1)
    left, top, width, height = geometry
    box = art_box(run.xwd("login-typed").crop((left, top, left + width, top + height)), PROMINENT_BUTTON_ART)
    centre = (left + (box[0] + box[2]) // 2, top + (box[1] + box[3]) // 2) if box else estimate
    run.click(*centre)


def type_text(run, text):
    window = run.window()
    if window:
        run.x("xdotool", "windowfocus", "--sync", window, check=False)
    run.x("xdotool", "type", "--delay", "60", text)


def login(run, args):
    checks = []
    check = checker(checks, [])

    def attempt(account, password, name):
        """A run of its own: the login screen, the password typed and a click
        on the login button; the screen before and the run."""
        attempt_run = run if account == LOGIN_ACCOUNT and password == "secret" else \
            Run(run.work, run.program_source, [], ("-email", account))
        shown, geometry = login_screen(attempt_run, name)
        centre = login_button(shown, geometry)
        if check("the login dialog shows its links (%s)" % name, centre is not None):
            type_text(attempt_run, password)
            press_login(attempt_run, geometry, centre)
        return attempt_run, shown, geometry

    # The password and a click on the login button log in.
    _, shown, geometry = attempt(LOGIN_ACCOUNT, "secret", "login-screen")
    left, top, width, height = geometry
    logo = art_box(shown, LOGO_ART)
    check_art_corners(check, shown, DIALOG_ART, art_box(shown, DIALOG_ART) or (0, 0, 0, 0),
                      "the login dialog's body shows its art's corners in place")
    check("the login screen shows the logo", logo is not None, "at %s" % (logo,))
    bar = art_extent(shown, BANNER_ART)
    check("the bottom bar spans the screen's bottom", bar and bar[2] - bar[0] > width // 2 and bar[3] > height * 3 // 4,
          "at %s" % (bar,))
    realm = wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log) and
                     run.read(run.realm_log), 60)
    check("the realm logs the log-in transaction", "log-in of %s, transaction" % LOGIN_ACCOUNT in realm)
    check("the realm logs its replies", "log-in answered 20 22 7 7 17 27 8" in realm)
    time.sleep(3)
    after = run.xwd("login-done").crop((left, top, left + width, top + height))
    check("the login frame goes once logged in", art_box(after, MARKER_ART) is None)
    picture, name = run.screenshot("after-login")
    check("the screenshot key writes the program's picture", picture.size == after.size and
          differing_share(picture, after, rows=run.rows) < 0.001, name)
    run.stop()

    # A refused password: the error box, and no log-in reaches the server.
    refused, shown, geometry = attempt(LOGIN_ACCOUNT, "wrong", "login-refused-before")
    try:
        left, top, width, height = geometry
        wait_for("the refused login", lambda: "OnAccountLogin err=" in refused.program_log(), 30)
        time.sleep(2)
        box = refused.xwd("login-refused").crop((left, top, left + width, top + height))
        check("a refused password shows the error box",
              refused.ov.poll() is None and differing_share(shown, box, rows=refused.rows) > 0.002,
              "%.4f of the pixels change" % differing_share(shown, box, rows=refused.rows))
        check("a refused password sends no log-in", "log-in of" not in refused.read(refused.realm_log))
    finally:
        refused.stop()

    # A name the login dialog refuses: nothing sent.
    bad, _, _ = attempt("tester", "secret", "login-bad-name")
    try:
        time.sleep(3)
        realm = bad.read(bad.realm_log)
        check("a bad name sends nothing", "accepted" in realm and "portal" not in realm and "log-in of" not in realm)
    finally:
        bad.stop()
    return checks


# --- account creation ---------------------------------------------------------

NEW_ACCOUNT = "made@realm.example"   # not scripted: the realm remembers it once created
NEW_PASSWORD = "hidden77"


def form_of(forms, name):
    return {c[0]: c[1:] for c in next(f for f in forms if f[0] == name)[2]}


def login_dialog_origin(picture, geometry):
    """The login dialog's top left on the X screen, from its links' markers
    (the first marker is "BtnCreate"'s), or None."""
    markers = art_box(picture, MARKER_ART)
    if not markers:
        return None
    link = form_of(gen_uidata.login_forms(), "ActDlgLogin")["BtnCreate"]
    return geometry[0] + markers[0] - link[0], geometry[1] + markers[1] - link[1]


def login_place(origin, key):
    """The centre of a login dialog control on the X screen."""
    x, y, w, h, _ = form_of(gen_uidata.login_forms(), "ActDlgLogin")[key]
    return origin[0] + x + w // 2, origin[1] + y + h // 2


def creation_places(page, geometry):
    """The creation wizard's controls on the X screen, from its bottom bar
    (the banner's colour) on the page's picture: "ActCreate-Base" is laid
    out at a scale of its own, the e-mail page "ActCrEmail" fills its
    "Email" row. Each a centre and a box."""
    forms, _ = gen_uidata.account_data()
    base, page_form = form_of(forms, "ActCreate-Base"), form_of(forms, "ActCrEmail")
    bar = art_extent(page, BANNER_ART)
    if not bar:
        raise Failed("the creation wizard's bottom bar is not shown")
    scale = (bar[2] - bar[0]) / base["BottomBar"][2]
    left = geometry[0] + bar[0] - base["BottomBar"][0] * scale
    top = geometry[1] + bar[1] - base["BottomBar"][1] * scale

    def place(x, y, w, h, *_):
        box = tuple(round(v) for v in (left + x * scale, top + y * scale, left + (x + w) * scale,
                                       top + (y + h) * scale))
        return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2, box
    places = {key: place(*base[key]) for key in ("BtnCreate", "BtnCancel")}
    ex, ey = base["Email"][:2]
    for key in ("EmailEdit", "EmailVerifyEdit", "PasswordEdit", "PasswordVerifyEdit"):
        x, y, w, h, _ = page_form[key]
        places[key] = place(ex + x, ey + y, w, h)
    return places


def picture_of(run, name, geometry):
    left, top, width, height = geometry
    return run.xwd(name).crop((left, top, left + width, top + height))


def login_again(run, name, geometry):
    """Waits for the login dialog's links to show again; the picture."""
    def shown():
        picture = picture_of(run, name, geometry)
        return picture if art_box(picture, MARKER_ART) else None
    time.sleep(1)
    return wait_for("the login screen again", shown, 30, 0.5)


def open_creation(run, name):
    """The login screen, then a click on "BtnCreate": the creation page."""
    shown, geometry = login_screen(run, name + "-login")
    origin = login_dialog_origin(shown, geometry)
    if origin is None:
        raise Failed("the login dialog's links are not shown")
    run.click(*login_place(origin, "BtnCreate"))
    run.move_mouse_away(geometry)
    wait_for("the creation page",
             lambda: differing_share(shown, picture_of(run, name + "-page", geometry), rows=run.rows) > 0.01, 30, 0.5)
    time.sleep(1.5)
    page = picture_of(run, name + "-page", geometry)
    return shown, page, geometry, origin


def account(run, args):
    checks = []
    check = checker(checks, [])
    run.login_args = []   # no account named: the login dialog starts empty

    # "BtnCreate" opens account creation over the login screen.
    login_shown, page, geometry, origin = open_creation(run, "account")
    left, top = geometry[:2]
    check("\"BtnCreate\" opens account creation", art_box(page, MARKER_ART) is None and
          differing_share(login_shown, page, rows=run.rows) > 0.01,
          "%.4f of the pixels change" % differing_share(login_shown, page, rows=run.rows))
    places = creation_places(page, geometry)

    def region(picture_, key):
        box = places[key][2]
        return picture_.crop((box[0] - left, box[1] - top, box[2] - left, box[3] - top))

    # The entries, each typed into its edit; Create stays disabled (a click
    # sends nothing) until the last one matches.
    entries = [("EmailEdit", NEW_ACCOUNT), ("EmailVerifyEdit", NEW_ACCOUNT), ("PasswordEdit", NEW_PASSWORD),
               ("PasswordVerifyEdit", NEW_PASSWORD[:-1])]
    for key, text in entries:
        run.click(*places[key][:2])
        time.sleep(0.3)
        type_text(run, text)
    run.move_mouse_away(geometry)
    time.sleep(1)
    partial = picture_of(run, "account-partial", geometry)
    run.click(*places["BtnCreate"][:2])
    time.sleep(2)
    check("Create sends nothing while the repeated password differs",
          "created" not in run.read(run.realm_log))
    run.click(*places["PasswordVerifyEdit"][:2])
    type_text(run, NEW_PASSWORD[-1])
    run.move_mouse_away(geometry)
    time.sleep(1)
    complete = picture_of(run, "account-complete", geometry)
    check("the matching entries enable Create",
          differing_share(region(partial, "BtnCreate"), region(complete, "BtnCreate")) > 0.02,
          "%.4f of the button's pixels change" %
          differing_share(region(partial, "BtnCreate"), region(complete, "BtnCreate")))

    # Create: the realm makes the account; the success message's OK closes
    # the wizard back to the login.
    run.click(*places["BtnCreate"][:2])
    realm = wait_for("the realm's account creation",
                     lambda: "account " in run.read(run.realm_log) and run.read(run.realm_log), 30)
    check("the realm creates the account", "account %s created" % NEW_ACCOUNT in realm)
    run.move_mouse_away(geometry)
    time.sleep(2)
    message = picture_of(run, "account-created", geometry)
    check("the success message shows", differing_share(complete, message, rows=run.rows) > 0.002,
          "%.4f of the pixels change" % differing_share(complete, message, rows=run.rows))
    run.key("Return")
    back = login_again(run, "account-back", geometry)
    check_art_corners(check, back, DIALOG_ART, art_box(back, DIALOG_ART) or (0, 0, 0, 0),
                      "back from the wizard, the login dialog's body shows its art's corners in place")
    check("the success message closes the wizard back to the login",
          login_dialog_origin(back, geometry) == origin, "dialog at %s, before at %s" %
          (login_dialog_origin(back, geometry), origin))

    # The new account logs in there: the empty account entry has the focus,
    # Tab takes it to the password.
    type_text(run, NEW_ACCOUNT)
    run.key("Tab")
    type_text(run, NEW_PASSWORD)
    press_login(run, geometry, login_button(back, geometry))
    realm = wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log) and
                     run.read(run.realm_log), 60)
    check("the new account logs in", "log-in of %s, transaction" % NEW_ACCOUNT in realm and
          "log-in answered 20 22 7 7 17 27 8" in realm)
    run.stop()

    # Cancel, with an address typed: back to the login, and no request
    # reaches the realm.
    cancel = Run(run.work, run.program_source, [], [])
    try:
        shown, page, geometry, origin = open_creation(cancel, "cancel")
        type_text(cancel, NEW_ACCOUNT)
        before = cancel.read(cancel.realm_log)
        cancel.click(*creation_places(page, geometry)["BtnCancel"][:2])
        cancel.move_mouse_away(geometry)
        back = login_again(cancel, "cancel-back", geometry)
        check("Cancel returns to the login", login_dialog_origin(back, geometry) == origin)
        time.sleep(2)
        after = cancel.read(cancel.realm_log)
        check("Cancel sends no request", after == before and "created" not in after,
              after[len(before):].strip() or "")
    finally:
        cancel.stop()
    return checks


# --- character select ---------------------------------------------------------

PLACEHOLDER_ART = 164398   # an empty slot's card
STRIP_BAND_ART = 200570    # the strip's band behind the cards
BUTTON_ART = 134705        # a button's background
PROMINENT_BUTTON_ART = 134702  # Play's
# The account of "realm --account charselect": its characters in the slot
# order a first log-in assigns (by name), in five slots; Aria is selected
# first and Cato must be renamed before it plays.
CHARSELECT_NAMES = ["Aria", "Bram", "Cato", "Dara"]
CHARSELECT_SLOTS = 5
MUST_RENAME = {"Cato"}


def near(picture, colour, tolerance):
    """A mask of the pixels within the tolerance of the colour in every channel."""
    bands = ImageChops.difference(picture, Image.new("RGB", picture.size, colour)).split()
    worst = ImageChops.lighter(ImageChops.lighter(bands[0], bands[1]), bands[2])
    return worst.point(lambda v: 255 if v <= tolerance else 0)


def column_runs(picture, colours, box, least=4, rows=None):
    """The runs of columns of the box holding at least `least` pixels of any
    of the art colours (in the rows from `rows`, relative to the box, when
    given): one a card, the cards standing side by side."""
    hits = art_mask(picture.crop(box), colours)
    if rows:
        hits = hits.crop((0, rows[0], hits.width, rows[1]))
    part = hits
    data = hits.load()
    columns = [sum(1 for y in range(part.height) if data[x, y]) >= least for x in range(part.width)]
    runs, start = [], None
    for x, on in enumerate(columns + [False]):
        if on and start is None:
            start = x
        elif not on and start is not None:
            if x - start >= 4:
                runs.append((box[0] + start, box[0] + x))
            start = None
    return runs


def strip_cards(picture):
    """The cards on the strip (the form's bottom 208 units): the characters'
    over their region pictures and the empty slots' placeholders, as column runs."""
    width, height = picture.size
    selector = next(c for c in gen_uidata.char_select_forms()[0][2] if c[0] == "Selector")
    box = (0, height - selector[4] * height // gen_uidata.DESIGN_SIZE[1], width, height)
    characters = column_runs(picture, [gen_uidata.colour_of(a) for a in gen_uidata.REGION_PICTURES], box)
    empty = column_runs(picture, [gen_uidata.colour_of(PLACEHOLDER_ART)], box)
    return characters, empty


def button_boxes(picture, art, box):
    """The boxes of a button art's colour in the box, left to right, one a run
    along the row through the first found."""
    found = art_box(picture, art, box)
    if not found:
        return []
    row = (found[1] + found[3]) // 2 - box[1]
    runs = column_runs(picture, [gen_uidata.colour_of(art)], box, 1, (row, row + 1))
    return [(x0, found[1], x1, found[3]) for x0, x1 in runs]


def click_picture(run, picture, box):
    """Clicks the middle of a box of the program's picture: the window takes
    the mouse scaled from its size to the picture's (the back buffer's)."""
    left, top, width, height = run.geometry(run.window())
    x = (box[0] + box[2]) / 2 * width / picture.width
    y = (box[1] + box[3]) / 2 * height / picture.height
    run.click(left + round(x), top + round(y))
    run.move_mouse_away((left, top, width, height))


def charselect_screen(run):
    """Logs in to the character select account and waits for the strip."""
    run.login_args = ["-email", LOGIN_ACCOUNT]
    run.realm_args = ["--account", "charselect"]
    shown, geometry = login_screen(run, "charselect-login")
    centre = login_button(shown, geometry)
    if not centre:
        raise Failed("the login dialog shows no links")
    type_text(run, "secret")
    press_login(run, geometry, centre)
    wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log), 60)
    wait_for("the character strip", lambda: art_box(run.xwd("charselect-wait"), STRIP_BAND_ART), 60, 1)
    run.move_mouse_away(geometry)
    time.sleep(3)  # the cards fade in


def realm_plays(run):
    return [line.partition("Realm: play ")[2].strip() for line in run.read(run.realm_log).splitlines()
            if "Realm: play " in line]


def account_management(run, check, shot, first):
    """Account management from "EditAcct" (beside Logout): its menu over
    character select with the wizard's buttons. Next with nothing chosen
    stays; the password entry chosen, Next asks about the account's web
    page (Escape keeps the menu); Back has no page to return to; Cancel
    returns to character select."""
    width, height = first.size
    picture = shot("before-account")
    # The button art's runs along the row: Logout's and "EditAcct"'s, each
    # split by its caption; the form places them side by side.
    top_left = button_boxes(picture, BUTTON_ART, (0, 0, width // 4, height // 8))
    if not check("\"EditAcct\" shows beside Logout", len(top_left) >= 2, "buttons at %s" % top_left):
        return
    row = {c[0]: c for c in gen_uidata.char_select_forms()[0][2]}
    logout, edit = row["Logout"], row["EditAcct"]
    unit = (top_left[-1][2] - top_left[0][0]) / (edit[1] + edit[3] - logout[1])
    edit_box = (round(top_left[0][0] + (edit[1] - logout[1]) * unit), top_left[0][1],
                round(top_left[0][0] + (edit[1] + edit[3] - logout[1]) * unit), top_left[0][3])
    click_picture(run, picture, edit_box)
    menu = shot("account-menu")
    bar = art_extent(menu, BANNER_ART)
    if not check("\"EditAcct\" opens account management", bar is not None and differing_share(picture, menu) > 0.01,
                 "%.4f of the pixels change" % differing_share(picture, menu)):
        return
    check_art_corners(check, menu, TOP_BAR_ART, art_box(menu, TOP_BAR_ART) or (0, 0, 0, 0),
                      "account management's title bar shows its art's corners in place")
    forms, _ = gen_uidata.account_data()
    base = form_of(forms, "ActEdit-TypeDefault")
    scale = (bar[2] - bar[0]) / base["BottomBar"][2]
    left, top = bar[0] - base["BottomBar"][0] * scale, bar[1] - base["BottomBar"][1] * scale

    def box(key):
        x, y, w, h, _ = base[key]
        return tuple(round(v) for v in (left + x * scale, top + y * scale, left + (x + w) * scale,
                                        top + (y + h) * scale))
    # The wizard's buttons are game buttons: Cancel with its art; Back only
    # where there is a page to return to.
    check("account management shows Cancel as a game button",
          art_box(menu.crop(box("BtnCancel")), BUTTON_ART) is not None)
    check("the menu shows no Back", art_box(menu.crop(box("BtnPrev")), BUTTON_ART) is None)
    click_picture(run, menu, box("BtnNext"))
    unchosen = shot("account-next-unchosen")
    check("Next with nothing chosen keeps the menu", differing_share(menu, unchosen) < 0.002,
          "%.4f of the pixels change" % differing_share(menu, unchosen))
    click_picture(run, unchosen, box("TypePasswordBtn"))
    chosen = shot("account-chosen")
    check("choosing an entry enables Next",
          differing_share(unchosen.crop(box("BtnNext")), chosen.crop(box("BtnNext"))) > 0.05,
          "%.4f of the button's pixels change" %
          differing_share(unchosen.crop(box("BtnNext")), chosen.crop(box("BtnNext"))))
    click_picture(run, chosen, box("BtnPrev"))
    back = shot("account-back")
    check("Back on the menu has no page to return to", differing_share(chosen, back) < 0.002,
          "%.4f of the pixels change" % differing_share(chosen, back))
    click_picture(run, back, box("BtnNext"))
    asked = shot("account-next")
    check("Next on the chosen entry asks about the account's web page", differing_share(back, asked) > 0.002,
          "%.4f of the pixels change" % differing_share(back, asked))
    run.key("Escape")
    kept = shot("account-next-escape")
    check("the question's Escape keeps the menu", differing_share(back, kept) < 0.002,
          "%.4f of the pixels differ from the menu" % differing_share(back, kept))
    click_picture(run, kept, box("BtnCancel"))
    closed = shot("account-cancel")
    check("Cancel returns to character select", art_box(closed, BANNER_ART) is None and
          art_box(closed, STRIP_BAND_ART) is not None)


def charselect(run, args):
    checks = []
    check = checker(checks, [])
    charselect_screen(run)
    first, _ = run.screenshot("charselect")
    width, height = first.size
    shots = [0]

    def shot(name):
        """The program's picture as X shows it: its back buffer, unscaled at
        the window's top left, once it is still: the pregame's 3-D scene
        swings its camera to each page and comes to rest there (only the
        login screen's scene keeps turning), and art may come a moment
        after its page."""
        time.sleep(1.5)
        shots[0] += 1
        left, top = run.geometry(run.window())[:2]

        def grab():
            return run.xwd("charselect-%02d-%s" % (shots[0], name)).crop((left, top, left + width, top + height))
        picture = grab()
        end = time.monotonic() + 6
        while time.monotonic() < end:
            time.sleep(0.5)
            again = grab()
            if differing_share(picture, again) < 0.001:  # a caret may blink
                return again
            picture = again
        return picture

    def play_button(picture):
        return art_box(picture, PROMINENT_BUTTON_ART, (0, height // 2, width, height))

    # One card a slot: the characters over their region pictures, the empty
    # slots on the placeholder.
    characters, empty = strip_cards(first)
    check("one card per slot on the strip", len(characters) + len(empty) == CHARSELECT_SLOTS,
          "%d character cards at %s, %d empty at %s" % (len(characters), characters, len(empty), empty))
    check("a card per character and per empty slot",
          len(characters) == len(CHARSELECT_NAMES) and len(empty) == CHARSELECT_SLOTS - len(CHARSELECT_NAMES),
          "%d and %d" % (len(characters), len(empty)))
    order = sorted(characters + empty)
    check("the characters come first in slot order, the empty slot last",
          len(order) == CHARSELECT_SLOTS and order[-1] in empty, "%s" % order)

    def cancel(waiting, name):
        """Escape presses the network-wait dialog's Cancel."""
        run.key("Escape")
        back = shot(name)
        check("the Cancel of %s returns to character select" % name,
              differing_share(back, waiting) > 0.002 and play_button(back) is not None,
              "%.4f of the pixels change" % differing_share(back, waiting))
        return back

    def play(name, sends):
        """Play on the selected character: the realm's play transaction (or
        none), then the travel waits for the transfer the realm holds (no
        world) until Cancel."""
        before = realm_plays(run)
        picture = shot("before-play-" + name)
        button = play_button(picture)
        if not check("Play shows for %s" % name, button is not None):
            return None
        click_picture(run, picture, button)
        try:
            sent = wait_for("the play of %s" % name, lambda: realm_plays(run)[len(before):], 10 if sends else 4)
        except Failed:
            sent = []
        if sends:
            check("Play on %s sends its play transaction" % name, sent == [name], "the realm logs %s" % sent)
        else:
            check("Play on the current character %s sends none" % name, not sent, "the realm logs %s" % sent)
        time.sleep(5)  # the dialog shows after 3 seconds
        waiting = shot("travel-" + name)
        check("the travel of %s waits for the realm's held transfer" % name,
              run.ov.poll() is None and play_button(waiting) is None and differing_share(picture, waiting) > 0.002,
              "%.4f of the pixels change" % differing_share(picture, waiting))
        cancel(waiting, "travel-" + name)
        return sent[0] if sent else None

    # Aria is selected first; the arrow keys step on in slot order. Play on
    # each sends its transaction; Cato opens the rename dialog instead.
    played = []
    for name in CHARSELECT_NAMES[1:]:
        run.key("Right")
        if name in MUST_RENAME:
            before = realm_plays(run)
            picture = shot("before-play-" + name)
            button = play_button(picture)
            if check("Play shows for %s" % name, button is not None):
                click_picture(run, picture, button)
                time.sleep(2)
                dialog = shot("rename-" + name)
                check_art_corners(check, dialog, DIALOG_ART, art_box(dialog, DIALOG_ART) or (0, 0, 0, 0),
                                  "the rename dialog's body shows its art's corners in place")
                try:
                    run.screenshot("charselect-rename-key", 10)
                    key = True
                except Failed:
                    key = False
                check("the screenshot key writes a picture over the rename dialog", key)
                sent = realm_plays(run)[len(before):]
                check("Play on %s (status 107) opens the rename dialog and sends nothing" % name,
                      not sent and differing_share(picture, dialog) > 0.002,
                      "sent %s; %.4f of the pixels change" % (sent, differing_share(picture, dialog)))
                run.key("Escape")
                time.sleep(1)
            played.append(name)
            continue
        played.append(play(name, True))
    # The empty slot, then round to Aria, not the current character any more.
    run.key("Right")
    run.key("Right")
    played.append(play("Aria", True))
    check("the arrow keys step through the characters in slot order", played == CHARSELECT_NAMES[1:] + ["Aria"],
          "played %s" % played)
    # Aria is now the current character: Play travels at once.
    play("Aria", False)

    # Back to the empty slot: CharCreate shows the PvP page, whose Next
    # waits for the realm's answer (it runs no world) until Cancel; Back
    # returns.
    run.key("Left")
    picture = shot("before-create")
    play_box, create = play_button(first), play_button(picture)
    # On the empty slot Play is disabled and Create is the prominent button.
    if check("on the empty slot CharCreate is the prominent button", play_box and create and create[0] > play_box[2],
             "Play at %s, the prominent button at %s" % (play_box, create)):
        click_picture(run, picture, create)
        page = shot("pvp")
        check("CharCreate shows the PvP page", any(art_box(page, a) for a, _, _ in gen_uidata.PREGAME_ART[:3]) and
              art_box(page, STRIP_BAND_ART) is None,
              "%.4f of the pixels change" % differing_share(picture, page))
        # Back at the bottom left, Next (prominent) at the bottom right.
        bottom = (0, height * 3 // 4, width, height)
        back_box = art_box(page, BUTTON_ART, bottom)
        next_box = art_box(page, PROMINENT_BUTTON_ART, bottom)
        if check("the PvP page shows Back and Next", back_box and next_box and back_box[2] < next_box[0],
                 "Back at %s, Next at %s" % (back_box, next_box)):
            # The page's scene keeps moving a little: its rows are left out
            # of the comparisons of pictures taken apart in time.
            rows = scene_rows(run.scene_alone("charselect-pvp-scene", run.geometry(run.window())))
            click_picture(run, page, next_box)
            time.sleep(5)
            waiting = shot("pvp-next")
            check("the PvP page's Next waits for the realm's answer",
                  run.ov.poll() is None and differing_share(page, waiting, rows=rows) > 0.002,
                  "%.4f of the pixels change" % differing_share(page, waiting, rows=rows))
            run.key("Escape")
            back = shot("pvp-cancel")
            check("the Cancel of the PvP page's Next returns to the page",
                  differing_share(back, page, rows=rows) < 0.002 and rows.sum() < 0.5 * len(rows),
                  "%.4f of the pixels differ from the page, the scene's rows %s" %
                  (differing_share(back, page, rows=rows), extent(rows)))
            click_picture(run, back, back_box)
        select = shot("pvp-back")
        check("the PvP page's Back returns to character select",
              art_box(select, STRIP_BAND_ART) is not None)

    # Account management from "EditAcct", then back.
    account_management(run, check, shot, first)

    # Logout: the login screen again.
    picture = shot("before-logout")
    screens = run.program_log().count("Login: screen created")
    logout = button_boxes(picture, BUTTON_ART, (0, 0, width // 4, height // 8))
    if check("Logout shows", logout):
        click_picture(run, picture, logout[0])
        try:
            wait_for("the login screen", lambda: run.program_log().count("Login: screen created") > screens, 20)
            again = True
        except Failed:
            again = False
        shown = shot("logout")
        check("Logout returns to the login screen", again and art_box(shown, LOGO_ART) and
              art_box(shown, STRIP_BAND_ART) is None)
    return checks


# --- tools/run's command ---------------------------------------------------------

RUN_ARGS = os.path.join(TOOLS, "run-args")
README = os.path.join(ROOT, "README.md")
RUN_CHARACTERS = ["Aria", "Bram"]   # net/realm: the test account's, status 100 and 101
RUN_REFERENCES = ("run-charselect", "run-play")
DOCS_PICTURE = os.path.join(ROOT, "docs", "run.png")   # the README's picture of what tools/run shows


def tools_run_args():
    """Ov.exe's arguments in tools/run, read as it reads them: every line of
    tools/run-args but those starting with '#'."""
    with open(RUN_ARGS) as f:
        return [line.rstrip("\n") for line in f if not line.startswith("#")]


class ToolsRun(Run):
    """The run with exactly tools/run's arguments for Ov.exe."""

    def start_program(self):
        self.ov_out = open(os.path.join(self.work, "wine.out"), "w")
        args = [os.path.join(TOOLS, "with-hosts"), os.path.join(TOOLS, "wine-run"), "./Ov.exe", *tools_run_args(), *self.extra_args]
        log("Ov.exe " + " ".join(args[3:]))
        self.ov = subprocess.Popen(args, cwd=self.folder, env=self.env, stdout=self.ov_out, stderr=subprocess.STDOUT)


def run_command(run, args):
    """tools/run without its world: the program logs in by itself with
    tools/run's account and shows character select with the account's two
    characters; Play on a character whose status keeps it from playing shows
    the error box of that code in the middle of the screen; OK closes it."""
    checks = []
    faults = []
    check = checker(checks, faults)
    arguments = tools_run_args()
    account = arguments[arguments.index("-email") + 1]
    with open(README) as f:
        readme = " ".join(f.read().split())
    check("the README names tools/run's account", account in readme and "tools/run-args" in readme,
          "looked for %s" % account)

    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    left, top, width, height = geometry
    full = geometry == (0, 0) + SCREEN
    check("the window \"Orvanta\" covers the screen", full, "%s" % (geometry,))
    run.move_mouse_away(geometry)
    wait_for("the login screen", lambda: "Login: screen created" in run.program_log(), 60)
    realm = wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log) and
                     run.read(run.realm_log), 60)
    check("the program logs in by itself with tools/run's account",
          "log-in of %s, transaction" % account in realm, realm.strip().splitlines()[-1])
    wait_for("the character strip", lambda: art_box(picture_of(run, "run-wait", geometry), STRIP_BAND_ART), 60, 1)
    run.move_mouse_away(geometry)
    time.sleep(3)  # the cards fade in
    select = picture_of(run, "run-charselect", geometry)
    characters, empty = strip_cards(select)
    check("character select shows the account's two characters", len(characters) == len(RUN_CHARACTERS),
          "%d character cards at %s, %d empty slots" % (len(characters), characters, len(empty)))

    # Play on the selected character (status 100): no play reaches the realm,
    # the error box shows in the middle of the screen, its icon at its top left.
    play = art_box(select, PROMINENT_BUTTON_ART, (0, height // 2, width, height))
    error = None
    if check("Play shows", play is not None):
        run.click(left + (play[0] + play[2]) // 2, top + (play[1] + play[3]) // 2)
        run.move_mouse_away(geometry)
        time.sleep(2)
        error = picture_of(run, "run-play", geometry)
        icon = art_box(error, MESSAGE_ICONS_ART)
        check_art_corners(check, error, DIALOG_ART, art_box(error, DIALOG_ART) or (0, 0, 0, 0),
                          "the error box's body shows its art's corners in place")
        check("Play on a character that cannot play sends nothing", not realm_plays(run), "%s" % realm_plays(run))
        # The dialog, at least 330 x 130, is centred: its icon lies in the
        # left half of the screen's middle, within the dialog's reach.
        check("the error box shows in the middle of the screen", icon is not None and
              width // 2 - 330 <= icon[0] < width // 2 and height // 2 - 130 <= icon[1] < height // 2,
              "icon at %s on a %dx%d screen" % (icon, width, height))
        run.key("Return")
        time.sleep(1.5)
        closed = picture_of(run, "run-closed", geometry)
        check("OK closes the error box back to character select",
              art_box(closed, MESSAGE_ICONS_ART) is None and
              differing_share(closed, select) < 0.002,
              "%.4f of the pixels differ from character select" % differing_share(closed, select))

    # The pictures against their references (reduced), at the screen's size.
    pictures = dict(zip(RUN_REFERENCES, (select, error)))
    unsettled = list(faults)
    for name, picture in pictures.items():
        path = os.path.join(REFERENCE, name + ".png")
        if picture is None or not full:
            log("%s: not compared (%s)" % (name, "no picture" if picture is None else "the window is not full"))
        elif args.update_reference:
            if unsettled:
                log("no reference %s written: %d checks failed" % (name, len(unsettled)))
            else:
                picture.resize(REFERENCE_SIZE, Image.BOX).save(path, optimize=True)
                log("wrote the reference " + path)
                if name == "run-charselect":
                    # The README shows it.
                    shutil.copyfile(path, DOCS_PICTURE)
                    log("wrote " + DOCS_PICTURE)
        elif os.path.isfile(path):
            reference = Image.open(path).convert("RGB")
            share = differing_share(picture.resize(reference.size, Image.BOX), reference)
            check("%s matches its reference" % name, share < 0.01, "%.4f of the pixels differ" % share)
        else:
            check("%s has a reference" % name, False, path)
    return checks


WORLD_PACK = os.path.join(ROOT, "build", "host", "worldgen", "world.pak")
TOOLS_RUN = os.path.join(TOOLS, "run")
LOADING_BAR_ART = 205455   # the loading screen's bar, across its top
PLAY_REFERENCES = ("play-loading", "play-outpost")
GAME_VIEW_ENTERED = "Game view: entered mission"


def press_play(run, check, geometry):
    """After the automatic log-in: Play on the selected character; returns
    whether Play showed and the loading screen's picture (None if unseen)."""
    left, top, width, height = geometry
    run.move_mouse_away(geometry)
    wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log), 120)
    wait_for("the character strip", lambda: art_box(picture_of(run, "play-wait", geometry), STRIP_BAND_ART), 60, 1)
    run.move_mouse_away(geometry)
    time.sleep(3)  # the cards fade in
    select = picture_of(run, "play-charselect", geometry)
    play = art_box(select, PROMINENT_BUTTON_ART, (0, height // 2, width, height))
    loading = None
    if not check("Play shows", play is not None):
        return False, None

    def view_entered():
        return GAME_VIEW_ENTERED in run.program_log()

    def loading_shown():
        picture = picture_of(run, "play-loading", geometry)
        return picture if art_box(picture, LOADING_BAR_ART) else view_entered() and "view"
    # A click while character select still settles may go unseen: Play
    # again only while character select stands unchanged.
    for attempt in range(3):
        run.click(left + (play[0] + play[2]) // 2, top + (play[1] + play[3]) // 2)
        run.move_mouse_away(geometry)
        try:
            loading = wait_for("the loading screen", loading_shown, 20, 0.3)
            break
        except Failed:
            if art_box(picture_of(run, "play-still", geometry), PROMINENT_BUTTON_ART,
                       (0, height // 2, width, height)) is None:
                break
    # The outpost's map loads quickly: the game view may have replaced the
    # loading screen before it is seen.
    check("Play shows the loading screen with its bar, or already the game view", loading is not None)
    return True, loading if loading != "view" else None


def compare_references(check, names_pictures, full, unsettled, update, limits=None, own_size=(), tolerances=None):
    """Each picture against reference/NAME.png (written anew with update):
    at most 1% of the pixels differ, or the share `limits` gives the name;
    a pixel differs by more than 8 levels, or the level `tolerances` gives
    the name. The pictures named in own_size (parts of the screen found in
    it) keep their size: one a pixel or two off its reference's is scaled
    to it."""
    for name, picture in names_pictures:
        path = os.path.join(REFERENCE, name + ".png")
        if picture is None or not full:
            log("%s: not compared (%s)" % (name, "no picture" if picture is None else "the window is not full"))
        elif update:
            if unsettled:
                log("no reference %s written: %d checks failed" % (name, len(unsettled)))
            else:
                (picture if name in own_size else picture.resize(REFERENCE_SIZE, Image.BOX)).save(path, optimize=True)
                log("wrote the reference " + path)
        elif os.path.isfile(path):
            reference = Image.open(path).convert("RGB")
            near = name not in own_size or all(abs(a - b) <= 3 for a, b in zip(reference.size, picture.size))
            tolerance = (tolerances or {}).get(name, 8)
            share = differing_share(picture.resize(reference.size, Image.BOX), reference, tolerance) if near else 1.0
            limit = (limits or {}).get(name, 0.01)
            check("%s matches its reference" % name, share < limit, "%.4f of the pixels differ" % share)
        else:
            check("%s has a reference" % name, False, path)


def play_command(run, args):
    """tools/run with its game world ("realm --world outpost" and the
    world's pack; "-bmp" added as an extra argument): the program logs in by
    itself, Play on the selected character travels and the loading screen
    shows (its bar's art); the realm logs the transfer,
    the game login and 143, and no 138 (the outpost's map loads); the
    screenshot key's picture of the outpost follows. Both pictures against
    their references (reference/play-loading.png, reference/play-outpost.png,
    written with --update-reference)."""
    checks = []
    faults = []
    check = checker(checks, faults)
    with open(TOOLS_RUN) as f:
        check("tools/run starts the realm with the outpost world", "--world outpost" in f.read())
    with open(README) as f:
        readme = " ".join(f.read().split())
    check("the README tells what Play shows with tools/run's world", "--world outpost" in readme and
          "Play waits" not in readme and "no world is drawn while" not in readme)
    run.realm_args = ["--world", "outpost", "--pack", WORLD_PACK]
    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    left, top, width, height = geometry
    full = geometry == (0, 0) + SCREEN
    check("the window \"Orvanta\" covers the screen", full, "%s" % (geometry,))
    outpost = None
    play, loading = press_play(run, check, geometry)
    if play:
        realm = wait_for("the realm's 143", lambda: "mission message 143" in run.read(run.realm_log) and
                         run.read(run.realm_log), 120)
        time.sleep(5)  # a 138 would follow the map's open at once
        realm = run.read(run.realm_log)
        lines = realm.splitlines()
        check("the realm answers the transfer", any("Realm: transfer answered" in l for l in lines))
        check("the program logs in to the game server", any(l.endswith(": game login") for l in lines))
        check("the realm's outpost world reaches the program", any("world outpost sent to Aria" in l for l in lines))
        check("the program sends its languages (143)", any("mission message 143" in l for l in lines))
        check("the outpost's map loads: no 138", not any("mission message 138" in l for l in lines),
              "\n".join(l for l in lines if "mission message" in l))
        check("the game connection stays open", not any("connection closed (game login)" in l for l in lines))
        program = run.program_log()
        # Each expands once, whether the map's conversion or its opening
        # names it first (a conversion before the tiles arrive substitutes).
        check("the outpost's five tile textures came with the pack and expand once each",
              program.count("Bloating terrain texture") == 5,
              "\n".join(l for l in program.splitlines() if "terrain texture" in l.lower()))
        # The map's props name the pack's prop models: its conversion on
        # arrival finds each in the archive.
        check("the outpost's props find their models in the pack", "Prop FileExists" not in program,
              "\n".join(l for l in program.splitlines() if "Prop FileExists" in l))
        outpost, _ = run.screenshot("play-outpost", 60)
        check("the screenshot key's picture is the screen's", outpost.size == (width, height) and
              differing_share(outpost, picture_of(run, "play-outpost-x", geometry)) < 0.002)

    compare_references(check, zip(PLAY_REFERENCES, (loading, outpost)), full, list(faults), args.update_reference)
    return checks


MOVE_REQUEST = re.compile(r"Realm: move request (\d+) (?:at|to) \((-?[\d.]+), (-?[\d.]+)\)(?:, )?(.*)")


def move_requests(run, since=0):
    """The movement requests the realm logged after the first `since`:
    (message, x, y, rest of the line)."""
    found = [(int(m.group(1)), float(m.group(2)), float(m.group(3)), m.group(4))
             for m in MOVE_REQUEST.finditer(run.read(run.realm_log))]
    return found[since:]


def walk(run, check, geometry):
    """Walking in the game view: a left click on the ground sends one point
    request (60) for a point on the map; the forward key (W) held sends
    direction requests (59) with movement code 1, and its release stops the
    character where it stands (69); the realm walks the player's agent to
    each point."""
    left, top, width, height = geometry
    before = len(move_requests(run))
    # The ground to the right of the character (which stands in the middle:
    # a click on it would pick it instead).
    run.click(left + width * 3 // 4, top + height * 2 // 3)
    run.move_mouse_away(geometry)
    try:
        wait_for("a point request (60)", lambda: any(m[0] == 60 for m in move_requests(run, before)), 15, 0.3)
    except Failed:
        pass
    # The walk to the clicked point ends before the forward key (a busy
    # machine's timing would otherwise decide where the two walks join, and
    # the walked picture with it).
    time.sleep(4)
    clicked = move_requests(run, before)
    points = [m for m in clicked if m[0] == 60]
    log("after the click: %s" % (clicked,))
    check("a click on the ground sends one point request (60)", len(points) == 1, "%s" % (clicked,))
    before = len(move_requests(run))
    run.key("w", hold=2.0)
    time.sleep(1.5)
    walked = move_requests(run, before)
    log("with the forward key: %s" % (walked,))
    forward = [m for m in walked if m[0] == 59]
    check("the forward key held sends direction requests (59) with movement code 1",
          forward and all(m[3].endswith("movement code 1") for m in forward), "%s" % (walked,))
    stops = [m for m in walked if m[0] == 69]
    check("its release stops the character: its position reported (69)", len(stops) >= 1, "%s" % (walked,))
    if forward and stops:
        moved = math.hypot(stops[-1][1] - forward[0][1], stops[-1][2] - forward[0][2])
        check("the character walked forward while the key was held", moved > 100, "%.1f units" % moved)


WALK_LOG = re.compile(r"Realm: agent 100 walks from \((-?[\d.]+), (-?[\d.]+)\) a path of (\d+) legs:((?: \(-?[\d.]+, -?[\d.]+\))+)")


def walks(run, since=0):
    """The player's walks the realm logged after the first `since`: (start x,
    start y, [(x, y) of each leg's end])."""
    found = []
    for m in WALK_LOG.finditer(run.read(run.realm_log)):
        legs = [tuple(float(v) for v in p.split(", ")) for p in re.findall(r"\((-?[\d.]+, -?[\d.]+)\)", m.group(4))]
        found.append((float(m.group(1)), float(m.group(2)), legs))
    return found[since:]


def say(run, line):
    """A chat line to the realm: Enter opens the chat, the line, Enter sends it."""
    run.key("Return")
    time.sleep(0.5)
    type_text(run, line)
    run.key("Return")


def say_until(run, line, logged, timeout=30):
    """A chat line to the realm, then a wait for the realm's log line that it
    brings; whether that line came."""
    say(run, line)
    try:
        wait_for("the realm's \"%s\"" % logged, lambda: logged in run.read(run.realm_log), timeout, 0.3)
    except Failed:
        pass
    return logged in run.read(run.realm_log)


def corner_walk(run, check, geometry):
    """A click beyond the wall of the outpost's house walks around its
    corner: the realm ("corner" in the chat) places the character beside
    the yard about the house, on open ground; a click ahead and to the left
    gives the ground's offset of that screen point (the camera keeps its
    direction); the realm ("corner DX DY") places the character so that the
    same offset crosses a corner of the yard, and the same click then makes
    the realm walk it along a way of two or more legs around the yard."""
    left, top, width, height = geometry
    # Ahead and to the left: a slanting offset, which can cut the yard's
    # corner (the camera keeps its direction; the click's ground offset
    # stays the same wherever the character stands).
    point = (left + int(width * 0.3), top + int(height * 0.38))
    # First beside the yard, on open ground (the hills about the start
    # stop a click ahead after a few hundred units).
    say(run, "corner")
    try:
        wait_for("the realm's placing", lambda: "beside the yard" in run.read(run.realm_log), 30, 0.3)
    except Failed:
        pass
    time.sleep(2)
    run.move_mouse_away(geometry)
    before = len(walks(run))
    run.click(*point)
    try:
        wait_for("the realm's walk", lambda: len(walks(run, before)) > 0, 15, 0.3)
    except Failed:
        pass
    measured = walks(run, before)
    if not check("a click straight ahead makes the realm walk the character", len(measured) > 0):
        return
    sx, sy, legs = measured[-1]
    dx, dy = legs[-1][0] - sx, legs[-1][1] - sy
    log("the click's offset on the ground: (%.1f, %.1f)" % (dx, dy))
    time.sleep(2)
    say(run, "corner %.1f %.1f" % (dx, dy))
    try:
        wait_for("the realm's placing", lambda: "across the yard" in run.read(run.realm_log), 30, 0.3)
    except Failed:
        pass
    placed = [l for l in run.read(run.realm_log).splitlines() if "across the yard" in l]
    if not check("the realm places the character before the house's yard",
                 placed and "placed at" in placed[-1], "%s" % (placed,)):
        return
    time.sleep(2)
    run.move_mouse_away(geometry)
    before = len(walks(run))
    run.click(*point)
    try:
        wait_for("the realm's way", lambda: len(walks(run, before)) > 0, 15, 0.3)
    except Failed:
        pass
    around = walks(run, before)
    log("the way beyond the wall: %s" % (around,))
    check("a click beyond the house's wall walks around its corner (a way of two or more legs)",
          len(around) > 0 and len(around[-1][2]) >= 2, "%s" % (around,))


# Where the walk ends varies with the forward key's timing: the ground's
# edge and the character's turn move from run to run (3% of the pixels
# differ as a rule; on a busy machine the key was once held long enough for
# 600 units instead of 450, and 16% differed); the character check below
# holds what matters.
WALKED_SHARE = 0.2
# The character in the middle of the view: the share of the box around it
# whose pixels are far from the ground's colour (the ground alone: none).
CHARACTER_BOX = (0.4, 0.4, 0.6, 0.7)
CHARACTER_SHARE = 0.05


def character_share(picture):
    """The share of the middle box's pixels far (more than 24 in a channel)
    from the ground's colour below and left of the middle."""
    w, h = picture.size
    ground = picture.convert("RGB").getpixel((w // 4, h * 3 // 4))
    box = tuple(int(f * d) for f, d in zip(CHARACTER_BOX, (w, h, w, h)))
    return 1.0 - colour_share(picture, box, ground, 24)


def world_command(run, args):
    """tools/run with its game world, to the game view: Play enters the
    outpost, the loading screen gives way to the game view (its HUD over
    the world, the own character in the middle, the camera behind it), the
    screenshot key's picture against reference/world-outpost.png; a click
    on the ground and the forward key walk the character (see walk), and
    the screenshot key's picture after it against
    reference/world-walked.png; Escape keeps the view and the exit button
    quits with exit code 0 and no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    run.realm_args = ["--world", "outpost", "--pack", WORLD_PACK]
    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    left, top, width, height = geometry
    full = geometry == (0, 0) + SCREEN
    check("the window \"Orvanta\" covers the screen", full, "%s" % (geometry,))
    view = walked = None
    play, _ = press_play(run, check, geometry)
    if play:
        entered = wait_for("the game view", lambda: GAME_VIEW_ENTERED in run.program_log(), 120, 0.5)
        check("the game view enters the outpost", entered)
        wait_for("the loading screen's end",
                 lambda: art_box(picture_of(run, "world-wait", geometry), LOADING_BAR_ART) is None, 60, 0.5)
        run.move_mouse_away(geometry)
        time.sleep(2)
        view, _ = run.screenshot("world-outpost", 60)
        check("the screenshot key's picture is the screen's", view.size == (width, height) and
              differing_share(view, picture_of(run, "world-outpost-x", geometry)) < 0.002)
        check("the own character stands in the middle of the view", character_share(view) > CHARACTER_SHARE,
              "%.3f of the middle is not ground" % character_share(view))
        walk(run, check, geometry)
        run.move_mouse_away(geometry)
        time.sleep(1)
        walked, _ = run.screenshot("world-walked", 60)
        check("the own character stands in the middle of the view after the walk",
              character_share(walked) > CHARACTER_SHARE, "%.3f of the middle is not ground" % character_share(walked))
        corner_walk(run, check, geometry)
        run.key("Escape")
        time.sleep(1)
        check("Escape keeps the game view", "Game view: left" not in run.program_log())
        boxes = title_buttons(picture_of(run, "world-buttons", geometry))
        target = boxes[2] if len(boxes) == 3 else None
        if check("the exit button can be clicked", target is not None):
            run.click(left + (target[0] + target[2]) // 2, top + (target[1] + target[3]) // 2)
            try:
                code = run.wait_exit(60)
            except Failed as e:
                code = str(e)
            check("the exit button quits with exit code 0", code == 0, "exit code %s" % code)
            leaks = os.path.join(run.folder, "MemLeak.log")
            size = os.path.getsize(leaks) if os.path.exists(leaks) else 0
            check("no leak is reported", size == 0, "MemLeak.log holds %d bytes" % size)
    compare_references(check, [("world-outpost", view), ("world-walked", walked)], full, list(faults),
                       args.update_reference, {"world-walked": WALKED_SHARE})
    return checks


CHAT_BUTTON_ART = 143014   # the chat window's state button, at the bottom left of its log
CHAT_TAB_ART = 134756      # its tab buttons, below the log while typing
CHAT_LINE_ROWS = 180       # the rows above the button searched for a line
CHAT_LINE_COLUMNS = 600


def chat_line_shown(picture):
    """Whether a chat line is drawn in the chat window's log, above its
    state button (and above its tabs while they show): text in the line's
    colour (comm type 3 draws white) with its dark outline, which the
    view's HUD over the map's colour has nowhere else there. False without
    the button."""
    button = art_box(picture, CHAT_BUTTON_ART)
    if not button:
        return False
    area = (button[0], max(0, button[1] - CHAT_LINE_ROWS), min(picture.width, button[0] + CHAT_LINE_COLUMNS),
            button[1] - 2)
    tabs = art_box(picture, CHAT_TAB_ART, area)
    box = (area[0], area[1], area[2], tabs[1] - 2 if tabs else area[3])
    if box[3] <= box[1]:
        return False
    pixels = numpy.asarray(picture.crop(box).convert("RGB"), dtype=numpy.int32)
    light = (pixels.min(axis=2) >= 200).sum()
    dark = (pixels.max(axis=2) <= 64).sum()
    return light >= 8 and dark >= 40


def game_chat_command(run, args):
    """"world"'s outpost, then the chat: Enter (the default key map binds it
    to the view's open-chat command) opens the chat for typing in its first
    tab, the line "hello realm" and Enter send it with the tab's designator
    "!"; the realm logs the chat line (98) and echoes it as a chat line of
    the same comm type from the player, which the window's log shows (its
    texts' string files may come from the file server first): the
    screenshot key's picture against reference/game-chat.png."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "outpost", "--pack", WORLD_PACK], "chat")
    chat = None
    if entered:
        # No line with visible text shows yet: the detection below sees only the echo.
        check("no chat line shows before the typed one", not chat_line_shown(picture_of(run, "chat-before", geometry)))
        run.key("Return")
        time.sleep(0.5)
        type_text(run, "hello realm")
        run.key("Return")
        line = "chat line 98 (agent 0): !hello realm"
        try:
            wait_for("the realm's chat line", lambda: line in run.read(run.realm_log), 30, 0.3)
        except Failed:
            pass
        realm = run.read(run.realm_log)
        check("Enter opens the chat and the realm receives the line with the tab's designator", line in realm,
              "\n".join(l for l in realm.splitlines() if "chat" in l))
        try:
            wait_for("the echo in the chat log", lambda: chat_line_shown(picture_of(run, "chat-echo", geometry)), 30,
                     0.5)
        except Failed:
            pass
        chat, _ = run.screenshot("game-chat", 60)
        check("the realm's echo shows in the chat log", chat is not None and chat_line_shown(chat))
    compare_references(check, [("game-chat", chat)], full, list(faults), args.update_reference)
    return checks


WORLDMAP_PACK = os.path.join(ROOT, "build", "host", "worldgen", "worldmap.pak")
START_BUTTON_ART = 143780  # the start menu's button on the HUD
START_ENTRY_COLOURS = ((255, 234, 184), (160, 160, 160))  # its entries' names: enabled, disabled
# The list's entries in an outpost from its bottom (frame y grows upward),
# separators (None) between groups: the start menu's order with the items
# listed there; item 8 opens the world map (action 140, which the default
# key map leaves unbound).
START_LIST_OUTPOST = (3, 12, 6, None, 16, 14, 5, 4, None, 10, 9, 8, None, 15, 2, 0, 7, 1)
WORLD_MAP_ITEM = 8
# The map screen's art that is not a tag's: arrows, rings, dots, flags,
# cursors and the cape's border.
MAP_SCREEN_ART = [(f, 0, 0) for f in (23867, 158487, 191421, 50465, 50466, 256682, 89821, 36880, 52793, 52795, 175175)]


# --- the character's windows and the merchant ------------------------------

def enter_outpost(run, check, realm_args, name, next_character=False):
    """tools/run's program against the realm with realm_args: Play (on
    the next character of the strip with next_character: the Right arrow
    key) enters the outpost and the loading screen gives way to the game
    view. Returns (geometry, whether the window covers the screen, whether
    it entered)."""
    run.realm_args = realm_args
    run.start()
    wait_for("the UI's start", lambda: "Ui: started" in run.program_log(), 180)
    time.sleep(3)
    window = wait_for("the game window \"Orvanta\"", run.window, 60)
    geometry = run.geometry(window)
    full = geometry == (0, 0) + SCREEN
    check("the window \"Orvanta\" covers the screen", full, "%s" % (geometry,))
    if next_character:
        run.move_mouse_away(geometry)
        wait_for("the realm's log-in", lambda: "log-in answered" in run.read(run.realm_log), 120)
        wait_for("the character strip", lambda: art_box(picture_of(run, name + "-strip", geometry), STRIP_BAND_ART),
                 60, 1)
        time.sleep(3)  # the cards fade in
        run.key("Right")
    play, _ = press_play(run, check, geometry)
    if not play:
        return geometry, full, False
    entered = wait_for("the game view", lambda: GAME_VIEW_ENTERED in run.program_log(), 120, 0.5)
    check("the game view enters the outpost", entered)
    wait_for("the loading screen's end",
             lambda: art_box(picture_of(run, name + "-wait", geometry), LOADING_BAR_ART) is None, 60, 0.5)
    run.move_mouse_away(geometry)
    time.sleep(2)
    return geometry, full, True


def open_world_map(run, check, geometry):
    """The world map the way a player opens it without a key: the start
    menu's button on the HUD, then the list's world map entry. Returns the
    picture of the screen after, or None."""
    return open_from_start_menu(run, check, geometry, WORLD_MAP_ITEM, "travel")


def open_from_start_menu(run, check, geometry, item, name):
    """The start menu's button on the HUD, then the list's entry of the
    item (in an outpost). Returns the picture of the screen after, or
    None."""
    view = picture_of(run, name + "-view", geometry)
    button = art_box(view, START_BUTTON_ART)
    if not check("the HUD shows the start menu's button", button is not None):
        return None
    click_picture(run, view, button)
    time.sleep(1)
    menu = picture_of(run, name + "-menu", geometry)
    # Each entry's name starts 30 pixels right of the button, the entries
    # going up from just above it (the list overlaps the button): the rows
    # of their first letters, in the enabled or disabled entry's colour,
    # are the entries in the list's order.
    names = (button[0] + 30, 0, button[0] + 46, button[3])
    entries = text_rows(menu, START_ENTRY_COLOURS, names, before=view)
    items = [i for i in START_LIST_OUTPOST if i is not None]
    log("start button %s, the list's entries (from the bottom): %s" % (button, entries))
    if not check("the button opens its list with an entry for each item listed in an outpost",
                 len(entries) == len(items), "%d entries, %d items" % (len(entries), len(items))):
        return None
    top, bottom = entries[items.index(item)]
    click_picture(run, menu, (names[0], top, names[0] + 60, bottom))
    time.sleep(2)
    return picture_of(run, name + "-opened", geometry)


def text_rows(picture, colours, box, gap=2, least=5, before=None):
    """The runs of rows (top, bottom) in the box that hold text in one of
    the colours (within 40 in each channel), from the bottom up: runs apart
    by at most `gap` rows joined, those lower than `least` rows left out.
    With a picture `before`, only pixels that differ from it count (what
    showed already, a window the game view opened by itself, is not text
    of the new list)."""
    pixels = numpy.asarray(picture.crop(box).convert("RGB"), dtype=numpy.int32)
    new = numpy.ones(pixels.shape[:2], dtype=bool)
    if before is not None:
        earlier = numpy.asarray(before.crop(box).convert("RGB"), dtype=numpy.int32)
        new = numpy.abs(pixels - earlier).max(axis=2) > 40
    rows = numpy.zeros(pixels.shape[0], dtype=bool)
    for colour in colours:
        rows |= ((numpy.abs(pixels - numpy.array(colour)).max(axis=2) <= 40) & new).any(axis=1)
    runs = []
    for y, on in enumerate(rows):
        if not on:
            continue
        if runs and y - runs[-1][1] <= gap:
            runs[-1][1] = y + 1
        else:
            runs.append([y, y + 1])
    return [(box[1] + a, box[1] + b) for a, b in reversed(runs) if b - a >= least]


def components(mask, least=40):
    """The boxes (x0, y0, x1, y1) of the mask's 4-connected areas of at
    least `least` pixels, largest first."""
    mask = numpy.array(mask, dtype=bool)
    h, w = mask.shape
    seen = numpy.zeros_like(mask)
    boxes = []
    for y0, x0 in zip(*numpy.nonzero(mask)):
        if seen[y0, x0]:
            continue
        seen[y0, x0] = True
        stack, n, box = [(y0, x0)], 0, [x0, y0, x0, y0]
        while stack:
            y, x = stack.pop()
            n += 1
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            for ny, nx in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)):
                if 0 <= ny < h and 0 <= nx < w and mask[ny, nx] and not seen[ny, nx]:
                    seen[ny, nx] = True
                    stack.append((ny, nx))
        if n >= least:
            boxes.append((n, (int(box[0]), int(box[1]), int(box[2]) + 1, int(box[3]) + 1)))
    return [b for _, b in sorted(boxes, reverse=True)]


def location_tags(picture):
    """The boxes of the location tags' art drawn on the world map screen."""
    _, _, art, _ = gen_uidata.mapwnd_files()
    tag_art = set(f for f, _, _ in art) - set(f for f, _, _ in MAP_SCREEN_ART)
    colours = [gen_uidata.colour_of(f) for f in sorted(tag_art)]
    # Wider areas are the continent's ground, whose colours come near.
    return [b for b in components(numpy.asarray(art_mask(picture, colours)) > 0)
            if b[2] - b[0] <= 120 and b[3] - b[1] <= 120]


TRAVEL_REQUEST = re.compile(r"Realm: travel request mission (\d+) territory (\d+) language (\d+) district (\d+)")
# The continent's overlays drift over the overview with the clock: over the
# whole parchment they shift its shades by up to 24 levels (18% of the
# pixels by more than 8, 1% by more than 24); its tags are checked apart.
OVERVIEW_SHARE = 0.05
OVERVIEW_TOLERANCE = 24
# The new outpost's picture follows the loading by a few seconds: the
# character's idle pose and the camera's settling vary a little (0.8% seen).
ARRIVED_SHARE = 0.03
# The overview's tags of locations held by no one show tinted (not in a
# tag art's own colour).
OVERVIEW_TINT = (196, 125, 143)


def travel_requests(run):
    return [tuple(int(v) for v in m.groups()) for m in TRAVEL_REQUEST.finditer(run.read(run.realm_log))]


def overview_tags(picture):
    """The overview's tags: in a tag art's colour or tinted."""
    tinted = components(numpy.asarray(art_mask(picture, [OVERVIEW_TINT], 12)) > 0)
    return [b for b in location_tags(picture) + tinted if 12 <= b[2] - b[0] <= 60 and 12 <= b[3] - b[1] <= 60]


def hold_press(run, geometry, seconds=0.5):
    """A left press held in the middle of the window (the world map zooms
    out after 0.2 s)."""
    left, top, width, height = geometry
    run.x("xdotool", "mousemove", "--sync", str(left + width // 2), str(top + height // 2))
    time.sleep(0.3)
    run.x("xdotool", "mousedown", "1")
    time.sleep(seconds)
    run.x("xdotool", "mouseup", "1")
    run.move_mouse_away(geometry)


TRAVEL_TARGET = 156   # a location of world 0 the realm's travel world's character knows
CONST_DATA = os.path.join(ROOT, "ov", "const", "data")


def const_row(table, key):
    """A row of a constant table (ov/const/data/TABLE.tsv) by its first
    column, as {column: text}."""
    with open(os.path.join(CONST_DATA, table + ".tsv")) as f:
        lines = [l.rstrip("\n").split("\t") for l in f if not l.startswith("#")]
    names = lines[0]
    return next(dict(zip(names, l)) for l in lines[1:] if l[0] == str(key))


def overview_point(mission, size):
    """A location's point on the world map's overview (the whole world
    fitted to the screen by its longer side, centred), in window pixels
    from the top: its icon position in continent units (y growing
    downward)."""
    m = const_row("mission", mission)
    w = const_row("world", m["world"])
    x0, y0, x1, y1 = (float(w[k]) for k in ("originX", "originY", "width", "height"))
    fw, fh = size
    fit = (x1 - x0) / fw if fw < fh else (y1 - y0) / fh
    return (fw / 2 + (float(m["iconX"]) - (x0 + x1) / 2) / fit, fh / 2 + (float(m["iconY"]) - (y0 + y1) / 2) / fit)


def travel_from_map(run, check, geometry):
    """On the world map screen: a held press zooms out to the overview; a
    click on the target location's place zooms in on it (its tag in the
    middle), a click on its tag opens the travel panel beside it and
    Travel sends the request. Returns (the overview's picture, the panel's
    picture, the request as the realm logs it) or Nones."""
    left, top, width, height = geometry
    hold_press(run, geometry)
    time.sleep(1.5)
    overview, _ = run.screenshot("travel-overview", 60)
    check("a held press zooms out to the overview with its tags", len(overview_tags(overview)) > 0)
    x, y = overview_point(TRAVEL_TARGET, (width, height))
    run.click(left + round(x), top + round(y))
    run.move_mouse_away(geometry)
    time.sleep(2.5)
    zoomed = picture_of(run, "travel-zoomed", geometry)
    tags = location_tags(zoomed)
    centre = (width / 2, height / 2)
    tags = [b for b in tags if math.hypot((b[0] + b[2]) / 2 - centre[0], (b[1] + b[3]) / 2 - centre[1]) < 100]
    log("zoomed in on (%.0f, %.0f): tags in the middle %s" % (x, y, tags))
    if not check("a click on the location's place zooms in on its tag", len(tags) > 0):
        return overview, None, None
    click_picture(run, zoomed, tags[0])
    time.sleep(1.5)
    shown = picture_of(run, "travel-panel-x", geometry)
    panel = art_box(shown, DIALOG_ART)
    # Travel is drawn as the prominent button while it is enabled.
    travel = panel and art_box(shown, PROMINENT_BUTTON_ART, panel)
    log("tag %s: panel %s, Travel %s" % (tags[0], panel, travel))
    if not check("a click on the tag opens its travel panel with Travel enabled", travel is not None):
        return overview, None, None
    beside = panel[0] - tags[0][2] if panel[0] >= tags[0][2] else tags[0][0] - panel[2]
    check("the panel opens beside the tag", 0 <= beside <= 60, "%d pixels apart" % beside)
    panel_picture, _ = run.screenshot("travel-panel", 60)
    before = len(travel_requests(run))
    click_picture(run, shown, travel)
    try:
        wait_for("the realm's travel request", lambda: len(travel_requests(run)) > before, 10, 0.3)
    except Failed:
        return overview, panel_picture, None
    return overview, panel_picture, travel_requests(run)[-1]


def game_travel_command(run, args):
    """"world"'s outpost in the realm's travel world (the character knows
    missions of worlds 0 and 3; the continent's files come with the
    start-up download): the world map opens from the start menu (its
    action has no key by default), a location's tag opens the travel panel
    beside it, and Travel sends the request: the realm logs it and
    redirects the character, the map closes, the loading screen shows and
    the game view enters the second outpost's map (which the realm sends
    after a travel). The screenshot key's pictures of the map, the panel
    and the new outpost against their references."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "travel", "--pack", WORLD_PACK, "--pack",
                                                         WORLDMAP_PACK], "travel")
    shown = overview = panel = arrived = None
    if entered:
        shown = open_world_map(run, check, geometry)
    if shown is not None:
        run.move_mouse_away(geometry)
        time.sleep(2)
        shown, _ = run.screenshot("travel-map", 60)
        check("the world map covers the view: the start menu's button is hidden",
              art_box(shown, START_BUTTON_ART) is None)
        check("the world map shows a location's tag beside the outpost", len(location_tags(shown)) > 0)
        overview, panel, request = travel_from_map(run, check, geometry)
    if panel is not None and check("the realm logs the travel request", request is not None):
        log("travel request: mission %d territory %d language %d district %d" % request)

        def loading_or_entered():
            if run.program_log().count(GAME_VIEW_ENTERED) >= 2:
                return "entered"
            return "loading" if art_box(picture_of(run, "travel-loading", geometry), LOADING_BAR_ART) else None
        seen = []
        try:
            while len(seen) < 2 and "entered" not in seen:
                got = wait_for("the loading screen or the new outpost", loading_or_entered, 120, 0.3)
                if not seen or seen[-1] != got:
                    seen.append(got)
        except Failed:
            pass
        log("after Travel: %s" % (seen,))
        check("the map closes and the loading screen shows", "loading" in seen)
        try:
            wait_for("the game view's entry", lambda: run.program_log().count(GAME_VIEW_ENTERED) >= 2, 120, 0.5)
        except Failed:
            pass
        program = run.program_log()
        check("the game view enters the travelled-to mission",
              "%s %d " % (GAME_VIEW_ENTERED, request[0]) in program,
              "\n".join(l for l in program.splitlines() if "Game view:" in l))
        realm = run.read(run.realm_log)
        check("the realm sends the second outpost's map", "world outpost_dest sent to" in realm and
              "mission message 138" not in realm)
        try:
            wait_for("the loading screen's end",
                     lambda: art_box(picture_of(run, "travel-wait2", geometry), LOADING_BAR_ART) is None, 60, 0.5)
        except Failed:
            pass
        run.move_mouse_away(geometry)
        time.sleep(3)
        arrived, _ = run.screenshot("travel-arrived", 60)
        check("the own character stands in the middle of the new outpost", character_share(arrived) > CHARACTER_SHARE,
              "%.3f of the middle is not ground" % character_share(arrived))
    compare_references(check, [("travel-map", shown), ("travel-overview", overview), ("travel-panel", panel),
                               ("travel-arrived", arrived)], full, list(faults), args.update_reference,
                       {"travel-overview": OVERVIEW_SHARE, "travel-arrived": ARRIVED_SHARE},
                       tolerances={"travel-overview": OVERVIEW_TOLERANCE})
    return checks


def quit_by_exit_button(run, check, geometry):
    """The title's exit button quits: exit code 0, no leak reported."""
    left, top = geometry[:2]
    boxes = title_buttons(picture_of(run, "exit-buttons", geometry))
    target = boxes[2] if len(boxes) == 3 else None
    if not check("the exit button can be clicked", target is not None):
        return
    run.click(left + (target[0] + target[2]) // 2, top + (target[1] + target[3]) // 2)
    try:
        code = run.wait_exit(60)
    except Failed as e:
        code = str(e)
    check("the exit button quits with exit code 0", code == 0, "exit code %s" % code)
    leaks = os.path.join(run.folder, "MemLeak.log")
    size = os.path.getsize(leaks) if os.path.exists(leaks) else 0
    check("no leak is reported", size == 0, "MemLeak.log holds %d bytes" % size)


def runs_along(mask, axis):
    """The runs of a mask's rows (axis 1) or columns (axis 0) holding any
    pixel: [(start, end)]."""
    hits = numpy.asarray(mask).any(axis=axis)
    runs, start = [], None
    for i, on in enumerate(list(hits) + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            runs.append((start, i))
            start = None
    return runs


def art_boxes(picture, art, box):
    """The separate boxes of an art's body colour within the box, top to
    bottom, then left to right: a row band each, split into its columns."""
    mask = art_mask(picture.crop(box), [gen_uidata.colour_of(art)])
    found = []
    for y0, y1 in runs_along(mask, 1):
        for x0, x1 in runs_along(mask.crop((0, y0, mask.width, y1)), 0):
            found.append((box[0] + x0, box[1] + y0, box[0] + x1, box[1] + y1))
    return found


WINDOW_TITLE_ART = 134731    # a floating window's title bar
WINDOW_BODY_ART = 134711     # and its body
EXPERIENCE_BAR_ART = 205489  # the attributes window's experience bar
ATTRIB_ARROWS_ART = 109042   # the attribute list's lower and raise buttons
ATTRIBUTES_KEY = "c"         # the default key map's: action 138 toggles the attributes window
DECK_KEY = "k"               # action 143 toggles the deck builder, which holds the attribute list
ATTRIB_REQUEST = re.compile(r"Realm: attribute (\d+) (raise|lower) asked for agent (\d+)")


def new_art_mask(picture, art, before, box):
    """The mask (within box) of an art's body colour where the earlier
    picture lacks it (the HUD draws some of the windows' art too)."""
    colour = [gen_uidata.colour_of(art)]
    mask = ImageChops.subtract(art_mask(picture.crop(box), colour), art_mask(before.crop(box), colour))
    return mask.filter(ImageFilter.MinFilter(5)).filter(ImageFilter.MaxFilter(5))


def window_box(picture, before):
    """The box of the widest floating window (its title bar and body) that
    the earlier picture lacks, or None: other new bits of the same art (a
    selected agent's frame) are left out."""
    whole = (0, 0) + picture.size
    mask = new_art_mask(picture, WINDOW_TITLE_ART, before, whole)
    bars = []
    for y0, y1 in runs_along(mask, 1):
        for x0, x1 in runs_along(mask.crop((0, y0, mask.width, y1)), 0):
            bars.append((x0, y0, x1, y1))
    if not bars:
        return None
    title = max(bars, key=lambda b: b[2] - b[0])
    below = (title[0], title[1], title[2], picture.height)
    body = new_art_mask(picture, WINDOW_BODY_ART, before, below).getbbox()
    return (title[0], title[1], title[2], below[1] + body[3] if body else title[3])


def attributes_command(run, args):
    """"world"'s outpost, then the character's windows: the attributes key
    (C, action 138 in the default key map) opens the attributes window
    (its experience bar in a floating window; the screenshot key's picture
    against reference/attributes-window.png) and closes it again; the deck
    builder's key (K, action 143) opens the deck builder, whose attribute
    panel holds the attribute list (where the player raises attributes): a
    click on the first row's "BtnInc" makes the realm log the request to
    raise that attribute for the player's agent; the exit button quits
    with exit code 0 and no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    # Bram, the next character, has a profession with attributes (Aria none).
    geometry, full, entered = enter_outpost(run, check, ["--world", "outpost", "--pack", WORLD_PACK], "attributes", True)
    window = None
    if entered:
        left, top, width, height = geometry
        before = picture_of(run, "attributes-before", geometry)
        run.key(ATTRIBUTES_KEY)
        try:
            wait_for("the attributes window", lambda: window_box(picture_of(run, "attributes-wait", geometry), before), 20, 0.5)
        except Failed:
            pass
        run.move_mouse_away(geometry)
        time.sleep(1)
        window, _ = run.screenshot("attributes-window", 60)
        box = window_box(window, before)
        check("the attributes key opens the attributes window with its experience bar",
              box is not None and art_box(window, EXPERIENCE_BAR_ART, box) is not None, "window at %s" % (box,))
        run.key(ATTRIBUTES_KEY)
        time.sleep(1.5)
        check("the attributes key closes it again", window_box(picture_of(run, "attributes-closed", geometry), before) is None)

        # The attribute list: the deck builder's attribute panel.
        run.key(DECK_KEY)

        # The window first, its buttons' art a little later (textures load
        # on their own; a loaded machine shows the rows without it a while).
        def deck_with_buttons():
            shown = picture_of(run, "deck", geometry)
            shown_box = window_box(shown, before)
            return shown if shown_box and art_boxes(shown, ATTRIB_ARROWS_ART, shown_box) else None
        try:
            deck = wait_for("the deck builder with its attribute buttons", deck_with_buttons, 30, 0.5)
        except Failed:
            deck = picture_of(run, "deck", geometry)
        box = window_box(deck, before)
        raise_buttons = art_boxes(deck, ATTRIB_ARROWS_ART, box) if box else []
        log("the deck builder at %s, attribute buttons %s" % (box, raise_buttons))
        if check("the deck builder's key opens it with the attribute list's buttons", raise_buttons,
                 "window at %s" % (box,)):
            # A row's buttons: lower at the left (hidden at rank 0), raise
            # at the right; the first row's rightmost is "BtnInc".
            first = raise_buttons[0]
            row = [b for b in raise_buttons if b[1] < first[3] and b[3] > first[1]]
            inc = max(row, key=lambda b: b[0])
            asked = len(ATTRIB_REQUEST.findall(run.read(run.realm_log)))
            click_picture(run, deck, inc)
            try:
                wait_for("the realm's attribute request",
                         lambda: len(ATTRIB_REQUEST.findall(run.read(run.realm_log))) > asked, 20, 0.3)
            except Failed:
                pass
            requests = ATTRIB_REQUEST.findall(run.read(run.realm_log))[asked:]
            check("a click on BtnInc makes the realm log the request to raise an attribute of the player's agent",
                  len(requests) == 1 and requests[0][1:] == ("raise", "100"), "%s" % (requests,))
            time.sleep(2)
            raised = picture_of(run, "deck-raised", geometry)
            # The row's rank (left of its buttons) and the header's points
            # change: the row's band left of the buttons differs.
            band = (box[0], first[1], min(b[0] for b in row), first[3])
            check("the raised attribute's row shows its new rank",
                  differing_share(deck.crop(band), raised.crop(band)) > 0.002,
                  "%.4f of the row's pixels change" % differing_share(deck.crop(band), raised.crop(band)))
        run.key(DECK_KEY)
        time.sleep(1.5)
        check("the deck builder's key closes it again", window_box(picture_of(run, "deck-closed", geometry), before) is None)
        quit_by_exit_button(run, check, geometry)
    compare_references(check, [("attributes-window", window)], full, list(faults), args.update_reference)
    return checks


GOLD_ART = 122674            # the gold coin beside each price and the gold display
MERCHANT_PLACED = "before the player"
MERCHANT_OFFERS = "Realm: merchant 101 offers buy"
PURCHASE = re.compile(r"Realm: merchant purchase \d+: item (\d+), quantity (\d+), for (\d+) gold")
SALE = re.compile(r"Realm: merchant sale: item (\d+), quantity (\d+), for (\d+) gold")
# Where the "Sell" tab's caption stands in the vendor window: across it and
# below the top of its body, in the window's widths.
SELL_TAB = (0.235, 0.062)
# The middle of the sell pane's first item row below the bag buttons, in the
# window's widths.
FIRST_SOLD_ROW = 0.103
# The buy and sell panes' Buy or Sell button lies at the left of their row,
# Done at the right, 264 of the pane's 400 units apart.
PANE_BUTTON_GAP = 264 / 120   # in widths of the Done button


def changed_box(a, b, box, tolerance=24):
    """The bounding box of the pixels that differ between two pictures in
    the box, or None."""
    diff = ImageChops.difference(a.crop(box).convert("RGB"), b.crop(box).convert("RGB")).convert("L")
    found = diff.point(lambda v: 255 if v > tolerance else 0).filter(ImageFilter.MinFilter(3)).getbbox()
    return found and (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1])


def pane_buttons(picture, window):
    """The pane's buttons at the window's bottom: Done (the button's art) and
    the Buy or Sell button at its left, or None."""
    done = art_box(picture, BUTTON_ART, (window[0] + (window[2] - window[0]) // 2, window[1], window[2], window[3]))
    if not done:
        return None, None
    width = done[2] - done[0]
    shift = round(width * PANE_BUTTON_GAP)
    return (done[0] - shift, done[1], done[2] - shift, done[3]), done


def gold_display(picture, window):
    """The lowest gold coin of the window (the player's gold display of the
    buy pane), its row across the window: (box, its picture), or None."""
    coins = art_boxes(picture, GOLD_ART, window) if window else []
    if not coins:
        return None, None
    coin = max(coins, key=lambda b: b[1])
    box = (window[0], coin[1], window[2], coin[3])
    return box, picture.crop(box)


def pane_deal(run, check, geometry, window, picture, row_y, gold_of, deal):
    """Chooses the pane's item in the row at row_y (a third across the
    window) and presses the pane's button (deal: its caption, the deal's
    name and the realm's log line of it): the realm logs one deal and the
    gold display (gold_of: its box in a picture) changes. The picture after
    it, or None."""
    caption, name, logged = deal
    x = window[0] + (window[2] - window[0]) // 3
    click_picture(run, picture, (x, row_y, x + 1, row_y + 1))
    time.sleep(1.5)
    chosen = picture_of(run, "merchant-%s-chosen" % name, geometry)
    button, _ = pane_buttons(chosen, window)
    gold_box = gold_of(chosen)
    before = len(logged.findall(run.read(run.realm_log)))
    if not check("the pane shows its %s button and the gold display" % caption, button and gold_box,
                 "%s at %s, gold at %s" % (caption, button, gold_box)):
        return None
    click_picture(run, chosen, button)
    try:
        wait_for("the realm's %s" % name, lambda: len(logged.findall(run.read(run.realm_log))) > before, 20, 0.3)
    except Failed:
        pass
    time.sleep(2)
    after = picture_of(run, "merchant-%s-done" % name, geometry)
    deals = logged.findall(run.read(run.realm_log))[before:]
    check("%s makes the realm log one %s" % (caption, name), len(deals) == 1, "%s" % deals)
    share = differing_share(chosen.crop(gold_box), after.crop(gold_box))
    check("the gold display changes after the %s" % name, share > 0.002, "%.4f of its pixels change" % share)
    return after


def merchant_command(run, args):
    """"world"'s outpost, then its merchant (agent 101, who patrols out of
    view): "merchant near" in the chat has the realm place it before the
    player; a click on it talks to it (the realm logs 49 or 55 and sends
    its services), which opens the vendor window (the screenshot key's
    picture against reference/merchant-window.png); the buy pane's first
    good chosen and Buy: the realm logs the purchase and the gold display
    changes; the Sell tab, its first item chosen and Sell: the realm logs
    the sale and the gold display changes again; the exit button quits
    with exit code 0 and no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "outpost", "--pack", WORLD_PACK], "merchant")
    shown = None
    if entered:
        left, top, width, height = geometry
        before = picture_of(run, "merchant-before", geometry)
        say_until(run, "merchant near", MERCHANT_PLACED)
        time.sleep(3)
        run.move_mouse_away(geometry)
        near = picture_of(run, "merchant-near", geometry)
        # The merchant shows in the view above the own character (the chat
        # and the HUD's bars below are left out).
        box = changed_box(before, near, (width // 5, height // 10, width * 4 // 5, height * 3 // 4))
        log("the merchant at %s" % (box,))
        if check("the realm places the merchant before the player, in view",
                 MERCHANT_PLACED in run.read(run.realm_log) and box is not None):
            target = (left + (box[0] + box[2]) // 2, top + (box[1] + box[3]) // 2)
            run.click(*target)
            try:
                wait_for("the merchant's services", lambda: MERCHANT_OFFERS in run.read(run.realm_log), 20, 0.3)
            except Failed:
                # A double click talks whatever the merchant's allegiance.
                run.x("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
                try:
                    wait_for("the merchant's services", lambda: MERCHANT_OFFERS in run.read(run.realm_log), 30,
                             0.3)
                except Failed:
                    pass
            realm = run.read(run.realm_log)
            talk = [l for l in realm.splitlines() if re.search(r"character message (49|55): 101 ", l)]
            check("a click on the merchant talks to it (49 or 55) and the realm sends its services",
                  talk and MERCHANT_OFFERS in realm, "%s" % talk)
        run.move_mouse_away(geometry)
        try:
            wait_for("the vendor window", lambda: window_box(picture_of(run, "merchant-wait", geometry), before), 30, 0.5)
        except Failed:
            pass
        time.sleep(1)
        shown, _ = run.screenshot("merchant-window", 60)
        window = window_box(shown, before)
        coins = art_boxes(shown, GOLD_ART, window) if window else []
        log("the vendor window at %s, gold coins %s" % (window, coins))
        if check("the vendor window opens with its goods' prices", window and len(coins) >= 2,
                 "window at %s" % (window,)):
            # The first good: the row of the topmost coin.
            after = pane_deal(run, check, geometry, window, shown, (coins[0][1] + coins[0][3]) // 2,
                              lambda picture: gold_display(picture, window)[0], ("Buy", "purchase", PURCHASE))
            if after:
                # The Sell tab: the player's inventory with its bag buttons.
                body = art_box(after, WINDOW_BODY_ART, window) or window
                tab = (window[0] + round((window[2] - window[0]) * SELL_TAB[0]),
                       body[1] + round((window[2] - window[0]) * SELL_TAB[1]))
                click_picture(run, after, tab + (tab[0] + 1, tab[1] + 1))
                time.sleep(1.5)
                sell_page = picture_of(run, "merchant-sell", geometry)
                bags = art_box(sell_page, 116978, window)
                coins = art_boxes(sell_page, GOLD_ART, window)
                if check("the Sell tab shows the player's inventory with its bag buttons", bags,
                         "bags at %s, coins %s" % (bags, coins)):
                    # The gold display is the coin above the bag buttons, the
                    # first item the row below them.
                    shown_gold = [c for c in coins if c[3] <= bags[1]]
                    gold_box = (window[0], shown_gold[-1][1], window[2], shown_gold[-1][3]) if shown_gold else None
                    pane_deal(run, check, geometry, window, sell_page,
                              bags[3] + round((window[2] - window[0]) * FIRST_SOLD_ROW), lambda picture: gold_box,
                              ("Sell", "sale", SALE))
        run.key("Escape")
        time.sleep(1)
        quit_by_exit_button(run, check, geometry)
    compare_references(check, [("merchant-window", shown)], full, list(faults), args.update_reference)
    return checks


INVENTORY_KEY = "i"         # the default key map's: action 139 toggles the inventory window
ITEM_LOADER_ART = 257172    # an item image's pending mark: the data set has no item models
TRASH_ART = 157728          # the trash: the last cell of the slot backgrounds, in their base colour
BAG_ART = 134698            # the bag pane's background
POTIONS, DYE, BACKPACK = 5, 6, 2   # net/realm: the backpack's first two items
ITEM_MOVE = re.compile(r"Realm: item message 112: item (\d+) to bag (\d+) slot (\d+)")
ITEM_DESTROY = re.compile(r"Realm: item message 103$", re.M)


def drag(run, geometry, source, target):
    """Presses the left button on source, moves it a few pixels (a drag
    starts at 3), then onto target, and releases it there (screen points
    within the window)."""
    left, top = geometry[:2]
    run.x("xdotool", "mousemove", "--sync", str(left + source[0]), str(top + source[1]))
    time.sleep(0.3)
    run.x("xdotool", "mousedown", "1")
    time.sleep(0.3)
    for step in (4, 8):
        run.x("xdotool", "mousemove", "--sync", str(left + source[0] + step), str(top + source[1]))
        time.sleep(0.2)
    run.x("xdotool", "mousemove", "--sync", str(left + target[0]), str(top + target[1]))
    time.sleep(0.6)
    run.x("xdotool", "mousemove", "--sync", str(left + target[0] + 1), str(top + target[1]))
    time.sleep(0.4)
    run.x("xdotool", "mouseup", "1")


def middle(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def inventory_command(run, args):
    """"world"'s outpost, then the inventory: the inventory key (I, action
    139 in the default key map) opens the inventory window (the screenshot
    key's picture against reference/inventory-window.png); the open bag
    (the backpack) shows the realm's potions and dye as its first two
    items (the lowest row of item pictures): the potions dragged onto the
    empty cell below them make the realm log the move into the backpack
    (112), the dye dragged onto the trash asks first and OK makes the
    realm log its destruction (103); the exit button quits with exit code
    0 and no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "outpost", "--pack", WORLD_PACK], "inventory")
    shown = None
    if entered:
        before = picture_of(run, "inventory-before", geometry)
        run.key(INVENTORY_KEY)
        try:
            wait_for("the inventory window", lambda: window_box(picture_of(run, "inventory-wait", geometry), before),
                     20, 0.5)
        except Failed:
            pass
        run.move_mouse_away(geometry)
        time.sleep(1)
        shown, _ = run.screenshot("inventory-window", 60)
        window = window_box(shown, before)
        # The window reaches down to its open bag, below the title's box.
        region = window and (window[0], window[1], window[2], shown.height)
        items = art_boxes(shown, ITEM_LOADER_ART, region) if region else []
        trash = art_box(shown, TRASH_ART, region) if region else None
        log("the inventory window at %s, items %s, trash %s" % (window, items, trash))
        lowest = [b for b in items if items and b[1] == max(i[1] for i in items)]
        if check("the inventory key opens the inventory window with its open bag's items and the trash",
                 len(lowest) >= 2 and trash is not None, "window at %s" % (window,)):
            potions, dye = sorted(lowest)[:2]
            # The cell below the potions: a row is 50 units high, a column 41 wide.
            pitch = dye[0] - potions[0]
            below = (middle(potions)[0], middle(potions)[1] + round(pitch * 50 / 41))
            moved = len(ITEM_MOVE.findall(run.read(run.realm_log)))
            drag(run, geometry, middle(potions), below)
            try:
                wait_for("the realm's item move", lambda: len(ITEM_MOVE.findall(run.read(run.realm_log))) > moved,
                         20, 0.3)
            except Failed:
                pass
            moves = ITEM_MOVE.findall(run.read(run.realm_log))[moved:]
            check("the potions dragged onto an empty cell make the realm log their move into the backpack (112)",
                  len(moves) == 1 and moves[0][:2] == (str(POTIONS), str(BACKPACK)), "%s" % moves)
            run.move_mouse_away(geometry)
            time.sleep(1.5)
            dropped = picture_of(run, "inventory-moved", geometry)
            drag(run, geometry, middle(dye), middle(trash))
            run.move_mouse_away(geometry)
            time.sleep(1.5)
            asked = picture_of(run, "inventory-trash-asked", geometry)
            # The question's buttons: the confirming one in the prominent
            # button's art, Cancel beside it in the plain one.
            whole = (0, 0) + asked.size
            confirm = [b for b in art_boxes(asked, PROMINENT_BUTTON_ART, whole) if b not in
                       art_boxes(dropped, PROMINENT_BUTTON_ART, whole)]
            cancel = [b for b in art_boxes(asked, BUTTON_ART, whole) if b not in art_boxes(dropped, BUTTON_ART, whole)]
            log("the trash's question: confirm %s, cancel %s" % (confirm, cancel))
            destroyed = len(ITEM_DESTROY.findall(run.read(run.realm_log)))
            if check("the dye dropped on the trash asks first (OK and Cancel) and nothing is destroyed yet",
                     len(confirm) == 1 and len(cancel) == 1 and destroyed == 0,
                     "confirm %s, cancel %s, %d destroyed" % (confirm, cancel, destroyed)):
                click_picture(run, asked, confirm[0])
                try:
                    wait_for("the realm's destruction", lambda: ITEM_DESTROY.search(run.read(run.realm_log)), 20, 0.3)
                except Failed:
                    pass
                check("OK makes the realm log the item's destruction (103)",
                      len(ITEM_DESTROY.findall(run.read(run.realm_log))) == 1)
        quit_by_exit_button(run, check, geometry)
    compare_references(check, [("inventory-window", shown)], full, list(faults), args.update_reference)
    return checks


DECK_ITEM = 2                 # the start menu's deck builder (action 143)
TEMPLATE_ICONS_ART = 265579   # the template storage menu's button and its entries' icons
SECONDARY_TAKEN = "Realm: agent 100 takes secondary profession 3 with attribute 14"
TEMPLATE_LIST_ART = 265578    # the template list's icons: folder, "..", template
TEMPLATE_NAME = "Build one"
TEMPLATE_CASES = os.path.join(ROOT, "ov", "ui", "game", "templates", "testdata", "gen_template_cases.py")
BUILD_LOADED = ("Realm: character message 63: agent 100 takes secondary profession 3",
                "Realm: character message 14: 1 attributes for agent 100",
                "Realm: character message 91: a skill bar of 8 for agent 100")


def realm_build_code():
    """The code of the realm's Bram with the secondary profession "!secondary"
    gives him, as the template oracle's script computes it."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "codes.h")
        subprocess.run([sys.executable, TEMPLATE_CASES, "--uihost", CONST_DATA, out], check=True)
        found = re.search(r'kUiHostRealmBuild\[\] = L"([^"]*)"', open(out).read())
    return found.group(1) if found else None


def template_entry(run, check, geometry, menu, picture, index, name):
    """Opens the deck builder's template menu (its button at menu) and
    chooses its entry of the index (load 0, save 1, manage 2, code 3: the
    skill menu of an agent) by its caption, right of its icon (the first
    entry's icon lies over the button's). Returns the picture after, or
    None."""
    click_picture(run, picture, menu)
    time.sleep(1.5)
    opened = picture_of(run, name + "-menu", geometry)
    icons = sorted(b for b in art_boxes(opened, TEMPLATE_ICONS_ART, (0, 0) + opened.size)
                   if b[1] > menu[1] and b[0] < menu[2] + 40 and b[2] > menu[0])
    log("the template menu's entries' icons below the first: %s" % (icons,))
    if not check("the template menu opens its four entries (load, save, manage, code)", len(icons) == 3,
                 "%s" % (icons,)):
        return None
    pitch = icons[1][1] - icons[0][1]
    icon = icons[index - 1] if index else (icons[0][0], icons[0][1] - pitch, icons[0][2], icons[0][3] - pitch)
    click_picture(run, opened, (icon[2] + 10, icon[1], icon[2] + 30, icon[3]))
    time.sleep(2)
    return picture_of(run, name, geometry)


def templates_command(run, args):
    """"world"'s outpost with Bram, given secondary profession 3 by the
    realm ("!secondary"): the start menu's deck builder entry opens the
    deck builder; its template menu's Save opens the skills save window; a
    click into its name edit, the name typed and Enter write the template
    file into the prefix's user data folder (Templates\Skills), whose code
    is the template oracle's for the realm's build; the menu's Load opens
    the load window, the entry chosen and Load make the realm log the
    secondary profession (63), the attributes (14) and the skill bar (91);
    the exit button quits with exit code 0 and no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "outpost", "--pack", WORLD_PACK], "templates", True)
    if entered:
        check("the realm gives Bram secondary profession 3 (\"!secondary\")",
              say_until(run, "!secondary", SECONDARY_TAKEN))
        time.sleep(1)
        run.move_mouse_away(geometry)
        before = picture_of(run, "templates-before", geometry)
        deck = open_from_start_menu(run, check, geometry, DECK_ITEM, "templates")
        window = deck and window_box(deck, before)
        # The menu's button at the left of the profession's row (the box of
        # the window's title bar may start right of the body's edge).
        region = window and (max(0, window[0] - 60), window[1], window[2], window[3])
        try:
            deck = wait_for("the template menu's button", lambda: region and art_box(
                picture_of(run, "templates-deck", geometry), TEMPLATE_ICONS_ART, region) and
                picture_of(run, "templates-deck", geometry), 20, 0.5)
        except Failed:
            pass
        menu = art_box(deck, TEMPLATE_ICONS_ART, region) if region else None
        log("the deck builder at %s, its template menu at %s" % (window, menu))
        saving = None
        if check("the start menu's entry opens the deck builder with its template menu", menu is not None):
            saving = template_entry(run, check, geometry, menu, deck, 1, "templates-save")
        save_window = saving and window_box(saving, deck)
        buttons = art_boxes(saving, BUTTON_ART, (save_window[0], save_window[1], save_window[2], saving.height)) \
            if save_window else []
        log("the save window at %s, its buttons %s" % (save_window, buttons))
        if check("Save opens the save window (Show Code, Cancel and Refresh)", len(buttons) == 3):
            # The name edit: the row between Show Code and the bottom row.
            show_code, cancel = buttons[0], buttons[1]
            edit_y = (show_code[3] + cancel[1]) // 2
            click_picture(run, saving, (save_window[0] + (save_window[2] - save_window[0]) // 2, edit_y) * 2)
            type_text(run, TEMPLATE_NAME)
            time.sleep(0.5)
            picture_of(run, "templates-typed", geometry)
            run.key("Return")
            files = []
            try:
                files = wait_for("the template file", lambda: glob.glob(os.path.join(
                    run.prefix, "drive_c", "users", "*", "Documents", "*", "Templates", "Skills",
                    TEMPLATE_NAME + ".txt")), 20, 0.3)
            except Failed:
                pass
            time.sleep(1)
            code = open(files[0], errors="replace").read().strip() if files else None
            expected = realm_build_code()
            log("the template file %s: %s (the oracle's %s)" % (files, code, expected))
            check("the typed name and Enter write the template into the user data folder's Templates\\Skills",
                  len(files) == 1)
            check("the file holds the template oracle's code of the realm's build", code == expected and expected,
                  "%s, expected %s" % (code, expected))
            saved = picture_of(run, "templates-saved", geometry)
            loading = template_entry(run, check, geometry, menu, saved, 0, "templates-load")
            load_window = loading and window_box(loading, saved)
            region = load_window and (load_window[0], load_window[1], load_window[2], loading.height)
            entry = art_box(loading, TEMPLATE_LIST_ART, region) if region else None
            buttons = art_boxes(loading, BUTTON_ART, region) if region else []
            log("the load window at %s, its entry's icon %s, its buttons %s" % (load_window, entry, buttons))
            if check("Load opens the load window with the saved template's entry, Cancel and Refresh",
                     entry is not None and len(buttons) == 2):
                # The entry's name right of its icon, then the window's Load
                # ("Apply"), right of Cancel and as wide.
                click_picture(run, loading, (entry[2] + 10, entry[1], entry[2] + 30, entry[3]))
                time.sleep(1)
                cancel = buttons[0]
                run.move_mouse_away(geometry)
                chosen = picture_of(run, "templates-chosen", geometry)
                early = [l for l in BUILD_LOADED if l in run.read(run.realm_log)]
                check("choosing the entry sends nothing yet", not early, "%s" % early)
                click_picture(run, chosen, (cancel[2], cancel[1], 2 * cancel[2] - cancel[0], cancel[3]))
                try:
                    wait_for("the loaded build", lambda: all(l in run.read(run.realm_log) for l in BUILD_LOADED),
                             20, 0.3)
                except Failed:
                    pass
                realm = run.read(run.realm_log)
                check("the entry and Load make the realm log the build's requests (63, 14, 91) once each",
                      all(realm.count(l) == 1 for l in BUILD_LOADED),
                      "%s" % [realm.count(l) for l in BUILD_LOADED])
                time.sleep(1)
                loaded = picture_of(run, "templates-loaded", geometry)
                check("the load window closes", window_box(loaded, saved) is None)
        quit_by_exit_button(run, check, geometry)
    return checks


SKILL_USED = re.compile(r"Realm: skill (\d+) \(copy (\d+)\) used")
GAME_MAP_SKILL, SECOND_SKILL = "8", "73"   # net/realm: hot key 0 on a game map, hot key 1 after "!skills"
SKILLS_GIVEN = "Realm: skill 73 on hot key 1"
SKILL_BAR_SLOTS = 8


def skill_uses(run, since=0):
    return SKILL_USED.findall(run.read(run.realm_log))[since:]


def game_skills_command(run, args):
    """"world"'s outpost as a game map (the realm's `--world explorable`:
    in an outpost the bar uses no skill), whose bar starts with skill 8 on
    hot key 0; "!skills" in the chat has the realm put skill 73 on hot key
    1, and its slot (the second of the HUD's bar) is what changes in the
    bar's band. Key 1 (the default key map's action 164) makes the realm
    log the use of skill 8, a click on the second slot that of skill 73;
    the bar's picture (the band of its eight slots) against
    reference/skills-bar.png; the exit button quits with exit code 0 and
    no leak."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "explorable", "--pack", WORLD_PACK], "skills")
    bar = None
    if entered:
        left, top, width, height = geometry
        band = (width // 4, height * 3 // 4, width * 3 // 4, height)
        before = picture_of(run, "skills-before", geometry)
        given_skill = say_until(run, "!skills", SKILLS_GIVEN)
        time.sleep(2)
        run.move_mouse_away(geometry)
        given = picture_of(run, "skills-given", geometry)
        slot = changed_box(before, given, band)
        log("the second slot at %s" % (slot,))
        if check("\"!skills\" puts a skill on the bar's second slot",
                 given_skill and slot is not None and slot[2] - slot[0] < width // 10):
            shot, _ = run.screenshot("skills-bar", 60)
            # The bar: the second slot's row band, from a slot and a half
            # before it to seven and a fifth after it (slots 1.125 wide apart).
            w = slot[2] - slot[0]
            bar = shot.crop((max(0, slot[0] - round(w * 1.5)), slot[1] - 6, min(width, slot[2] + round(w * 7.2)),
                             slot[3] + 6))
            bar.save(os.path.join(run.work, "skills-bar-crop.png"))
            used = len(skill_uses(run))
            run.key("1")
            try:
                wait_for("the realm's skill use", lambda: len(skill_uses(run)) > used, 20, 0.3)
            except Failed:
                pass
            uses = skill_uses(run, used)
            check("key 1 makes the realm log the use of skill 8 (hot key 0)",
                  [u[0] for u in uses] == [GAME_MAP_SKILL], "%s" % uses)
            used = len(skill_uses(run))
            click_picture(run, given, slot)
            try:
                wait_for("the realm's skill use", lambda: len(skill_uses(run)) > used, 20, 0.3)
            except Failed:
                pass
            uses = skill_uses(run, used)
            check("a click on the second slot makes the realm log the use of skill 73 (hot key 1)",
                  [u[0] for u in uses] == [SECOND_SKILL], "%s" % uses)
        time.sleep(3)
        quit_by_exit_button(run, check, geometry)
    compare_references(check, [("skills-bar", bar)], full, list(faults), args.update_reference,
                       own_size=("skills-bar",))
    return checks


PARTY_MODE_ART = 293027   # the party window's mode buttons, at the top left of its formation panel
PARTY_ICON_ART = 301079   # the roster's ready icons and the invite button, at the bottom left of the roster
PARTY_WINDOW_REACH = (40, 60, 400, 700)   # the window about its mode buttons: left, up, right, down


def mask_bands(mask, axis, least=1):
    """The runs of rows (axis 0) or columns (axis 1) of a mask holding at
    least `least` set pixels: [(first, end)]."""
    counts = (numpy.asarray(mask) > 0).sum(axis=1 - axis)
    runs, start = [], None
    for i, on in enumerate(list(counts >= least) + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            runs.append((start, i))
            start = None
    return runs


def party_window(picture):
    """The party window's region on the picture, found by its mode buttons
    (None when they do not show), and the mode buttons' box."""
    mode = art_box(picture, PARTY_MODE_ART)
    if not mode:
        return None, None
    left, up, right, down = PARTY_WINDOW_REACH
    return (max(0, mode[0] - left), max(0, mode[1] - up), min(picture.width, mode[0] + right),
            min(picture.height, mode[1] + down)), mode


def invite_button(picture, region):
    """The invite button: the lowest of the icons' art in the party window
    (the roster's ready icons stand above it)."""
    mask = art_mask(picture.crop(region), [gen_uidata.colour_of(PARTY_ICON_ART)])
    rows = mask_bands(mask, 0)
    if not rows:
        return None
    top, bottom = rows[-1]
    columns = mask_bands(mask.crop((0, top, mask.width, bottom)), 1)
    if not columns:
        return None
    return (region[0] + columns[0][0], region[1] + top, region[0] + columns[0][1], region[1] + bottom)


CONTROL_BUTTON_ART = 134709   # the controls' buttons: Enter Mission, and Accept and Decline below it


def art_bands(picture, region, below, art):
    """The boxes of an art's bands of rows, top to bottom, in the region
    below the row `below` (outlines part stacked buttons)."""
    box = (region[0], below, region[2], region[3])
    mask = art_mask(picture.crop(box), [gen_uidata.colour_of(art)])
    found = []
    for top, bottom in mask_bands(mask, 0, 20):
        columns = mask_bands(mask.crop((0, top, mask.width, bottom)), 1)
        if bottom - top >= 8 and columns:
            found.append((box[0] + columns[0][0], below + top, box[0] + columns[-1][1], below + bottom))
    return found


def party_players(run):
    """The players the realm logged joining the own party."""
    return re.findall(r"Realm: player (\d+) joined the party", run.read(run.realm_log))


def enter_mission(run, check, geometry, invite):
    """Enter Mission, the first of the controls' buttons below the roster
    (between Leave Party and Party Search; the join panel's Accept and
    Decline further down): the realm logs 163, changes the map to its game
    mission 6, and the client answers the map entered (142)."""
    left, top, width, height = geometry
    picture = picture_of(run, "party-buttons", geometry)
    region, _ = party_window(picture)
    buttons = art_bands(picture, region, invite[3], CONTROL_BUTTON_ART) if region else []
    log("buttons below the roster %s" % (buttons,))
    if not check("the party window shows Enter Mission and the join panel's two buttons", len(buttons) == 3,
                 "%s" % (buttons,)):
        return
    enter = buttons[0]
    run.click(left + (enter[0] + enter[2]) // 2, top + (enter[1] + enter[3]) // 2)
    run.move_mouse_away(geometry)
    try:
        wait_for("the realm's map change", lambda: "mission message 142" in run.read(run.realm_log), 30, 0.3)
    except Failed:
        pass
    realm = run.read(run.realm_log)
    check("Enter Mission is logged by the realm (163) and the party enters its mission",
          "Realm: party message 163" in realm and "Realm: the party entered its mission" in realm,
          "\n".join(l for l in realm.splitlines() if "party" in l))
    check("the client enters the mission's map (142)", "mission message 142: the map was loaded" in realm)


def game_party_command(run, args):
    """"world"'s outpost as a mission the party enters ("realm --world
    formation": the same map, mission 125 of kind 5), then the party window:
    the realm names the party once the client is in its map (its 143), and
    the game view shows the window (its formation panel); "Bram" typed into
    its invite box and Enter: the realm logs the invitation (159) and its
    Bram joins; the screenshot key's picture with both players against
    reference/game-party.png; Enter Mission sends 163, the realm logs it and
    changes the map, whose loading the client answers (142)."""
    checks = []
    faults = []
    check = checker(checks, faults)
    geometry, full, entered = enter_outpost(run, check, ["--world", "formation", "--pack", WORLD_PACK], "party")
    left, top, width, height = geometry
    party = None
    if entered:
        try:
            wait_for("the realm's parties", lambda: "Realm: parties sent" in run.read(run.realm_log), 30, 0.3)
        except Failed:
            pass
        realm = run.read(run.realm_log)
        lines = realm.splitlines()
        sent = [i for i, l in enumerate(lines) if "Realm: parties sent" in l]
        placed = [i for i, l in enumerate(lines) if "mission message 143" in l]
        check("the realm names the party once the client is in its map (after its 143)",
              len(sent) == 1 and placed and placed[0] < sent[0],
              "\n".join(l for l in lines if "parties sent" in l or "mission message" in l))
        try:
            found = wait_for("the party window", lambda: party_window(picture_of(run, "party-window", geometry))[0],
                             30, 0.5)
        except Failed:
            found = None
        if check("the game view shows the party window in the outpost", found is not None):
            shown = picture_of(run, "party-shown", geometry)
            region, _ = party_window(shown)
            button = invite_button(shown, region)
            log("party window %s, invite button %s" % (region, button))
            if check("the party window has its invite button", button is not None):
                # The invite box fills the row right of the button.
                y = (button[1] + button[3]) // 2
                run.click(left + button[2] + 40, top + y)
                time.sleep(0.5)
                type_text(run, "Bram")
                run.key("Return")
                try:
                    wait_for("Bram's joining", lambda: party_players(run), 30, 0.3)
                except Failed:
                    pass
                realm = run.read(run.realm_log)
                check("the realm logs the invitation typed (159)", "Realm: party message 159" in realm and
                      'Realm: invitation of "Bram"' in realm,
                      "\n".join(l for l in realm.splitlines() if "party" in l or "invitation" in l))
                check("the realm's Bram joins the party", party_players(run) == ["6"], "%s" % party_players(run))
                run.move_mouse_away(geometry)
                time.sleep(2)
                party, _ = run.screenshot("game-party", 60)
                enter_mission(run, check, geometry, button)
    compare_references(check, [("game-party", party)], full, list(faults), args.update_reference)
    return checks


SCENARIOS = {"login": login, "account": account, "charselect": charselect, "run": run_command, "play": play_command,
             "world": world_command, "game-chat": game_chat_command,
             "game-travel": game_travel_command, "game-party": game_party_command}
SCENARIOS["attributes"] = attributes_command
SCENARIOS["merchant"] = merchant_command
SCENARIOS["inventory"] = inventory_command
SCENARIOS["templates"] = templates_command
SCENARIOS["game-skills"] = game_skills_command
OUTPOST_SCENARIOS = ("attributes", "merchant", "inventory", "templates", "game-skills")   # carried on from "world"'s outpost


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("scenario", choices=["first-screen", *SCENARIOS])
    parser.add_argument("--work", default=WORK, help="folder for the prefix, the run and the pictures")
    parser.add_argument("--program", default=PROGRAM, help="the program to run (Ov.exe with its log kept)")
    parser.add_argument("--update-reference", action="store_true", help="write the reference pictures anew")
    args = parser.parse_args()
    # Through ctest: OV_E2E_UPDATE_REFERENCE=1 tools/with-hosts tools/wine-ctest -R ov_e2e_first_screen
    args.update_reference = args.update_reference or os.environ.get("OV_E2E_UPDATE_REFERENCE") == "1"

    missing = [p for p in (REALM, args.program, LOGIN, PACK) if not os.path.isfile(p)]
    if args.scenario in ("play", "world", "game-chat", "game-party", *OUTPOST_SCENARIOS) and not os.path.isfile(WORLD_PACK):
        missing.append(WORLD_PACK)
    if args.scenario == "game-travel":
        missing += [p for p in (WORLD_PACK, WORLDMAP_PACK) if not os.path.isfile(p)]
    missing += [t for t in TOOLS_NEEDED if not shutil.which(t)]
    if missing:
        log("FAILED: missing: " + ", ".join(missing))
        return 1
    if os.environ.get(NAMESPACE_ENV) == "1":
        loopback_up()
    else:
        code = reexec_in_namespace()
        if code is not None:
            return code
        log("no network namespace: the run shares the machine's loopback")
    if not port_free(6112):
        log("port 6112 is taken on 127.0.0.1")
        return 1

    if args.scenario == "login":
        run = Run(os.path.abspath(args.work), args.program, [], ("-email", LOGIN_ACCOUNT))
    elif args.scenario == "run":
        run = ToolsRun(os.path.abspath(args.work), args.program, [])
    elif args.scenario in ("play", "world", "game-chat", "game-travel", "game-party", *OUTPOST_SCENARIOS):
        # tools/run passes extra arguments on: "-bmp" keeps the screenshots exact.
        run = ToolsRun(os.path.abspath(args.work), args.program, ["-bmp"])
    else:
        run = Run(os.path.abspath(args.work), args.program, [])
    try:
        checks = SCENARIOS.get(args.scenario, first_screen)(run, args)
    except Failed as e:
        log("FAILED " + str(e))
        log("program log:\n" + run.program_log())
        checks = [("run", False)]
    finally:
        run.stop()
    failed = [name for name, ok in checks if not ok]
    log("%d checks, %d failed" % (len(checks), len(failed)))
    if not failed:
        # A passing run's prefix and program copy go (a hundred megabytes
        # and more each); its log and pictures stay. A failing run keeps all.
        shutil.rmtree(run.prefix, ignore_errors=True)
        if getattr(run, "program", None):
            try:
                os.remove(run.program)
            except OSError:
                pass
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
