#!/usr/bin/python3
"""The program at a pseudo-terminal whose screen is kept by a terminal emulator that never reflows
its rows (pyte), checked as a person reads it: edits that reach rows scrolled off the top, and a
window narrowed in the middle of an answer.

    screen_test.py PROGRAM

Exits 77 (skipped) when pyte is not installed (Debian: python3-pyte).
"""

import base64
import fcntl
import functools
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

try:
    import pyte
except ImportError:
    print("screen_test: pyte is not installed (python3-pyte)", file=sys.stderr)
    sys.exit(77)

PROGRAM = None

# Every wait for the program ends after this many seconds, however loaded the machine.
DEADLINE = 10.0
# How long the screen stays unchanged before it is taken to show what the program has drawn.
QUIET = 0.3



@functools.cache
def prompts():
    """The air-gapped interview's prompts by key, blanks around them removed, as the program's
    answers template gives them: the first comment of each key's block."""
    text = subprocess.run([PROGRAM, "baremetal", "-u", "--answers-template"], check=True,
                          capture_output=True, text=True).stdout
    found = {}
    for block in text.split("\n\n"):
        lines = block.splitlines()
        if lines and lines[0].startswith("# "):
            found[lines[-1].split(":")[0]] = lines[0][2:]
    return found


def printed(key):
    """The prompt of `key` as printed, with the one blank that follows it."""
    return prompts()[key] + " "


class AnsweringScreen(pyte.Screen):
    """A screen that sends the terminal's replies (the cursor's position) back to the program."""

    def __init__(self, columns, lines, reply):
        super().__init__(columns, lines)
        self._reply = reply

    def write_process_input(self, data):
        self._reply(data.encode())


class Terminal:
    """The program on a new pseudo-terminal that is its controlling terminal, every byte it writes
    fed to the emulator's screen."""

    def __init__(self, args, columns, lines=24):
        self.directory = tempfile.mkdtemp(prefix="screen_test.")
        self.screen = AnsweringScreen(columns, lines, self._write)
        self.stream = pyte.ByteStream(self.screen)
        self.closed = False
        environment = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
                # A runner started in the background hands these down ignored; Python ignores
                # SIGPIPE itself.
                for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE):
                    signal.signal(number, signal.SIG_DFL)
                os.chdir(self.directory)
                os.execve(PROGRAM, [PROGRAM] + args, environment)
            finally:
                os._exit(127)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        shutil.rmtree(self.directory, ignore_errors=True)

    def _write(self, data):
        while data:
            data = data[os.write(self.fd, data):]

    def type(self, keys):
        self._write(keys.encode())

    def _pump(self, seconds):
        """Feeds the screen what the program wrote within `seconds`; whether anything came."""
        if self.closed:
            return False
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the program has ended and closed the terminal.
            data = b""
        if not data:
            self.closed = True
            return False
        self.stream.feed(data)
        return True

    def rows(self):
        return [row.rstrip() for row in self.screen.display]

    def dump(self):
        cursor = self.screen.cursor
        shown = "\n".join(f"{n:2}|{row}" for n, row in enumerate(self.rows()))
        return f"screen (cursor at row {cursor.y}, column {cursor.x}):\n{shown}"

    def wait_for(self, holds, what):
        """Reads the screen until `holds()` is true; fails the test after the deadline."""
        deadline = time.monotonic() + DEADLINE
        while not holds():
            if time.monotonic() > deadline or self.closed:
                raise AssertionError(f"no {what} on the screen\n{self.dump()}")
            self._pump(0.05)

    def settle(self):
        """Reads the screen until nothing has come for a while (or the deadline has passed)."""
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline and self._pump(QUIET):
            pass

    def wait_for_echo_off(self):
        deadline = time.monotonic() + DEADLINE
        while termios.tcgetattr(self.fd)[3] & termios.ECHO:
            if time.monotonic() > deadline:
                raise AssertionError("the program never turned echo off")
            self._pump(0.05)

    def resize(self, lines, columns):
        """The window dragged to a new size: the emulator's screen changes (cut, not reflowed),
        then the kernel tells the program with SIGWINCH."""
        self.screen.resize(lines, columns)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))

    def answer(self, prompt_start, text):
        # A prompt wider than the window starts on a row and goes on below it.
        first_row = prompt_start.rstrip()[:self.screen.columns]
        self.wait_for(lambda: any(row.startswith(first_row) for row in self.rows()),
                      repr(prompt_start))
        self.settle()
        self.type(text + "\r")


def wrapped(text, columns):
    return [text[at:at + columns] for at in range(0, len(text), columns)]


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.terminals = []

    def tearDown(self):
        for terminal in self.terminals:
            terminal.close()

    def start(self, args, columns):
        terminal = Terminal(args, columns)
        self.terminals.append(terminal)
        return terminal

    def test_a_tall_answer_erased_leaves_no_stale_row(self):
        # A certificate of 2,036 base64 characters is 26 rows of an 80 by 24 window: the prompt and
        # the rows above the paste's last 24 have scrolled away when Ctrl-U erases it.
        certificate = base64.b64encode(random.Random(26).randbytes(1527)).decode()
        self.assertEqual(len(certificate), 2036)
        terminal = self.start(["baremetal", "-o", "out/"], 80)
        terminal.answer(printed("fqdn"), "ctl.example.com")
        terminal.answer(prompts()["advanced-configuration"], "yes")
        terminal.answer(prompts()["high-availability"], "no")
        terminal.answer(prompts()["controller-size"], "")
        terminal.answer(prompts()["generate-self-signed-certificates"], "no")
        terminal.wait_for(lambda: prompts()["certificate"] in terminal.rows(),
                          "certificate question")
        terminal.wait_for_echo_off()
        terminal.type(certificate)
        terminal.wait_for(lambda: certificate[-100:] in "".join(terminal.rows()),
                          "end of the pasted certificate")
        terminal.settle()

        terminal.type("\x15")
        terminal.settle()
        terminal.type("abc")
        wanted = printed("certificate") + "abc"
        terminal.wait_for(lambda: wanted in terminal.rows(), "prompt followed by abc")
        # Once the program has drawn all it will, the screen must still hold.
        terminal.settle()

        rows = terminal.rows()
        self.assertEqual(rows.count(wanted), 1, terminal.dump())
        at = rows.index(wanted)
        cursor = terminal.screen.cursor
        self.assertEqual((cursor.y, cursor.x), (at, len(wanted)), terminal.dump())
        self.assertEqual(rows[at + 1:], [""] * (len(rows) - at - 1), terminal.dump())
        pieces = {certificate[i:i + 12] for i in range(len(certificate) - 11)}
        for row in rows:
            self.assertFalse(any(row[i:i + 12] in pieces for i in range(len(row) - 11)),
                             f"old base64 left in {row!r}\n{terminal.dump()}")

    def test_a_window_narrowed_mid_answer_shows_the_prompt_and_the_answer_alone(self):
        # 255 characters, four labels of 63 and the dots between them: with the prompt, four rows
        # of a 100-column window, and nine of the 40-column window it is narrowed to.
        fqdn = ".".join(letter * 63 for letter in "abcd")
        self.assertEqual(len(fqdn), 255)
        terminal = self.start(["baremetal", "-o", "out/"], 100)
        terminal.wait_for(lambda: terminal.rows()[0] == prompts()["fqdn"], "FQDN question")
        terminal.wait_for_echo_off()
        terminal.type(fqdn)
        before = wrapped(printed("fqdn") + fqdn, 100)
        terminal.wait_for(lambda: terminal.rows()[:len(before)] == before, "typed FQDN")
        terminal.settle()

        terminal.resize(24, 40)
        # The program may redraw at once or at the next key, and a key typed before the terminal
        # has answered its question about the cursor must be taken as a key either way; this waits
        # only as a person would, looking before typing.
        terminal.settle()
        terminal.type("\x01X")
        after = wrapped(printed("fqdn") + "X" + fqdn, 40)
        expected = after + [""] * (24 - len(after))
        terminal.wait_for(lambda: terminal.rows() == expected, "prompt and edited answer alone")
        terminal.settle()

        self.assertEqual(terminal.rows(), expected, terminal.dump())
        cursor = terminal.screen.cursor
        column = len(printed("fqdn")) + 1
        self.assertEqual((cursor.y, cursor.x), (column // 40, column % 40), terminal.dump())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: screen_test.py PROGRAM [unittest options]")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
