#!/usr/bin/python3
# The keeper of one of the program's headless LibreOffice processes: starts it with the profile
# it is given, talks to it through LibreOffice's own UNO bridge (python3-uno), and converts
# documents on the program's requests, each closed again after its conversion.
#
#   office_keeper.py SOFFICE PROFILE_URL PIPE_NAME [WARM_UP_DOCUMENT]
#
# Lines from the program (standard input):
#   ID KIND SOURCE TARGET        KIND pdf, doc or xlsx; SOURCE and TARGET the paths' bytes in hex
#   ID load SOURCE               a section of a document to PDF: loaded and laid out, kept open
#   ID store FIRST LAST TARGET   the section loaded stored as PDF, its first page numbered FIRST
#                                (0: as the document says), its pages 1 to LAST (0: all), closed
#   ID drop                      the section loaded closed unstored
# Lines to the program (standard output):
#   ready                 the office answers; requests are taken
#   fail TEXT             it could not be started (the keeper ends)
#   ID ok                 TARGET was written (the document is closed after this answer)
#   ID pages N            the section loaded has N pages
#   ID refused TEXT       the office is well but could not convert this document
#   ID dead TEXT          the office went away (the keeper ends)
#
# The warm-up document is converted once the office has started, and again after a while without
# requests, so that the import, the layout with the program's fonts and the PDF export are in
# memory when a document of the program's comes; an office that ends by itself meanwhile is
# started again at once. Nobody waits for either.
#
# When standard input closes or fails (the program ended, or was killed), the office is ended and
# so is the keeper, with everything of its process group. Its descriptor 3, when it is the
# profile's ryvale.lock, holds the profile until then, and the file says "ending" meanwhile.
# LibreOffice's own output goes to standard error, which the program points at a log file, never
# at its own output.

import os
import signal
import subprocess
import sys
import threading
import queue
import time

# LibreOffice's memory creeps up with every document it has loaded, closed or not; a fresh
# office after this many conversions keeps it flat. The fresh one starts beside the old one,
# with a profile of its own, while the old one converts on; it takes over once it has started
# and converted the warm-up document, so nobody waits for the change.
CONVERSIONS_PER_OFFICE = 50
# How long a normal end may take before everything is killed.
END_GRACE = 5.0
# How often an idle keeper looks whether its office still runs, and after how long without a
# request it converts the warm-up document again: the system hands the memory of code nobody ran
# for a while to other programs, and the next document would wait for it to come back.
IDLE_LOOK = 1.0
# A start between requests that fails (as one may on a busy machine) is tried again at the next
# look, so many times in all, before a request is left to find the office gone.
STARTS_BETWEEN_REQUESTS = 3
WARM_AFTER = float(os.environ.get("RYVALE_WARM_AFTER", "120"))  # tests set it shorter

FILTERS = {
    "doc": "MS Word 97",
    "xlsx": "Calc MS Excel 2007 XML",
}

out = sys.stdout.buffer
out_lock = threading.Lock()


def say(line):
    data = (line.replace("\r", " ").replace("\n", " ") + "\n").encode("utf-8", "replace")
    with out_lock:
        try:
            out.write(data)
            out.flush()
        except Exception:
            # Nobody to answer to: the program has gone.
            end_everything()


def mark_ending(profile_url):
    # A program started meanwhile reads that the profile's holder is ending and waits for it
    # rather than starting a new profile, which takes far longer.
    try:
        path = os.path.join(profile_url[len("file://"):], "ryvale.lock")
        mine, theirs = os.fstat(3), os.stat(path)
        if (mine.st_dev, mine.st_ino) == (theirs.st_dev, theirs.st_ino):
            os.ftruncate(3, 0)
            os.pwrite(3, b"ending\n", 0)
    except (OSError, ValueError):
        pass


def end_everything():
    # The keeper leads its process group: LibreOffice and whatever it started go with it.
    try:
        os.killpg(os.getpgid(0), signal.SIGKILL)
    finally:
        os._exit(1)


class Office:
    def __init__(self, soffice, profile_url, pipe_name, warm_up=None):
        self.soffice = soffice
        self.profile_url = profile_url
        self.pipe_name = pipe_name
        self.warm_up = warm_up
        self.process = None
        self.desktop = None
        self.conversions = 0
        self.section = None  # the section loaded and not yet stored
        self.used = time.monotonic()
        self.broken = False  # could not be started again between requests
        self.failed_starts = 0

    def successor(self, number):
        """An office to take over from this one, with the other of the two profiles."""
        relay = "/relay"
        url = self.profile_url
        url = url[:-len(relay)] if url.endswith(relay) else url + relay
        return Office(self.soffice, url, "%s-%d" % (self.pipe_name, number), self.warm_up)

    def start(self):
        """None when the office answers, else why not."""
        import uno
        accept = "pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe_name
        try:
            self.process = subprocess.Popen(
                [self.soffice, "-env:UserInstallation=" + self.profile_url, "--headless",
                 "--invisible", "--nocrashreport", "--nodefault", "--nologo", "--norestore",
                 "--nolockcheck", "--accept=" + accept],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=2, close_fds=True)
        except OSError as e:
            return "LibreOffice could not be started: %s" % e
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        while True:
            try:
                context = resolver.resolve("uno:" + accept)
                break
            except Exception:
                code = self.process.poll()
                if code is not None:
                    return "LibreOffice ended before it answered (exit code %d)" % code
                time.sleep(0.05)
        try:
            self.desktop = context.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.Desktop", context)
        except Exception as e:
            return "LibreOffice went away as it started: %s" % e
        self.conversions = 0
        self.warm()
        return None

    def warm(self):
        # Writer's libraries at least, when there is no warm-up document.
        try:
            if self.warm_up:
                side = "-relay" if self.profile_url.endswith("/relay") else ""
                target = os.path.splitext(self.warm_up)[0] + side + ".pdf"
                close(self.convert("pdf", self.warm_up, target))
            else:
                close(self.desktop.loadComponentFromURL(
                    "private:factory/swriter", "_blank", 0, properties(Hidden=True)))
        except Exception:
            pass
        self.used = time.monotonic()

    def running(self):
        return self.process is not None and self.process.poll() is None

    def alive(self):
        if not self.running():
            return False
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def end(self):
        if self.process is None:
            return
        try:
            if self.process.poll() is None:
                self.desktop.terminate()
                self.process.wait(END_GRACE)
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process = None
        self.desktop = None
        self.section = None

    def load(self, source):
        import uno
        doc = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(source), "_blank", 0,
            properties(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0))
        if doc is None:
            raise RuntimeError("the document could not be loaded")
        self.conversions += 1
        self.used = time.monotonic()
        return doc

    def convert(self, kind, source, target):
        """The document converted and still open: the caller closes it."""
        import uno
        self.drop()
        doc = self.load(source)
        try:
            if kind == "pdf":
                spreadsheet = doc.supportsService("com.sun.star.sheet.SpreadsheetDocument")
                name = "calc_pdf_Export" if spreadsheet else "writer_pdf_Export"
            else:
                name = FILTERS[kind]
            doc.storeToURL(uno.systemPathToFileUrl(target),
                           properties(FilterName=name, Overwrite=True))
        except Exception:
            close(doc)
            raise
        return doc

    def load_section(self, source):
        """The section loaded and laid out; its number of pages."""
        self.drop()
        self.section = self.load(source)
        return self.section.getCurrentController().PageCount

    def store_section(self, first, last, target):
        """The section loaded stored; the caller closes the document returned."""
        import uno
        doc, self.section = self.section, None
        if doc is None:
            raise RuntimeError("no section is loaded")
        try:
            if first > 0:
                # The heading the section begins with starts the page numbers anew.
                doc.getText().createEnumeration().nextElement().PageNumberOffset = first
            data = properties(PageRange="1-%d" % last) if last > 0 else ()
            args = properties(FilterName="writer_pdf_Export", Overwrite=True,
                              FilterData=uno.Any("[]com.sun.star.beans.PropertyValue", data))
            uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(target),
                                           uno.Any("[]com.sun.star.beans.PropertyValue", args)))
        except Exception:
            close(doc)
            raise
        self.used = time.monotonic()
        return doc

    def drop(self):
        doc, self.section = self.section, None
        if doc is not None:
            close(doc)


def properties(**values):
    from com.sun.star.beans import PropertyValue
    result = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        result.append(p)
    return tuple(result)


def close(doc):
    # Never raises: a document is closed after its answer, when an office that went away is
    # noticed at the next request (or between requests) rather than here.
    try:
        doc.close(True)
    except Exception:
        try:
            doc.dispose()
        except Exception:
            pass


class Relay:
    """A fresh office started beside the working one, on a thread of its own."""

    def __init__(self, office, number):
        self.office = office.successor(number)
        self.why = None
        self.done = threading.Event()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        self.why = self.office.start()
        self.done.set()


class Keeping:
    """The office that takes the requests, and the one that is to take over from it."""

    def __init__(self, office):
        self.office = office
        self.relay = None
        self.relays = 0

    def take_over(self):
        """A relay that has started takes over; the old office ends on a thread of its own."""
        relay = self.relay
        if relay is None or not relay.done.is_set() or self.office.section is not None:
            return
        self.relay = None
        if relay.why:
            # The old office converts on; another is tried after as many conversions again.
            relay.office.end()
            self.office.conversions = 0
            return
        old, self.office = self.office, relay.office
        threading.Thread(target=old.end, daemon=True).start()

    def relay_due(self):
        office = self.office
        if (self.relay is None and office.section is None and office.running() and
                office.conversions >= CONVERSIONS_PER_OFFICE):
            self.relays += 1
            self.relay = Relay(office, self.relays)

    def tend(self):
        """Between requests: an office that ended is started again, one idle for long warmed."""
        self.take_over()
        office = self.office
        if office.broken or office.section is not None or self.relay is not None:
            return
        if not office.running():
            office.end()
            if office.start():
                # Tried again at the next look; after the last try not until a request comes,
                # which is answered "dead".
                office.end()
                office.failed_starts += 1
                office.broken = office.failed_starts >= STARTS_BETWEEN_REQUESTS
            else:
                office.failed_starts = 0
        elif time.monotonic() - office.used >= WARM_AFTER:
            office.warm()
        self.relay_due()

    def end(self):
        if self.relay is not None:
            self.relay.done.wait()
            self.relay.office.end()
        self.office.drop()
        self.office.end()


def answer(office, ident, work):
    """Runs work (which may return a document to close once answered); False when the office
    went away, after saying so."""
    try:
        result = work()
    except Exception as e:
        text = "%s: %s" % (type(e).__name__, getattr(e, "Message", "") or str(e))
        if office.alive():
            say(ident + " refused " + text)
            return True
        say(ident + " dead " + text)
        return False
    if isinstance(result, int):
        say("%s pages %d" % (ident, result))
        return True
    say(ident + " ok")
    if result is not None:
        close(result)
    return True


def request(office, kind, args):
    """What a request asks of the office, as a function; None when it is malformed."""
    def path(field):
        return os.fsdecode(bytes.fromhex(field))
    if kind in FILTERS or kind == "pdf":
        if len(args) == 2:
            source, target = path(args[0]), path(args[1])
            return lambda: office.convert(kind, source, target)
    elif kind == "load":
        if len(args) == 1:
            source = path(args[0])
            return lambda: office.load_section(source)
    elif kind == "store":
        if len(args) == 3:
            first, last, target = int(args[0]), int(args[1]), path(args[2])
            return lambda: office.store_section(first, last, target)
    elif kind == "drop":
        if not args:
            return office.drop
    return None


def main():
    if len(sys.argv) not in (4, 5):
        say("fail usage: office_keeper.py SOFFICE PROFILE_URL PIPE_NAME [WARM_UP_DOCUMENT]")
        return 2
    requests = queue.Queue()
    idle = threading.Event()  # set while the keeper waits for a request

    def read_requests():
        try:
            for line in sys.stdin.buffer:
                requests.put(line)
        except BaseException:
            # A program killed with the keeper's words unread ends the connection with a reset
            # rather than an end of file: gone all the same, and nothing is waited for.
            end_everything()
        mark_ending(sys.argv[2])
        # The program has gone. An office that is idle is asked to end; one starting or
        # converting, or one that does not end in time, is not waited for.
        if idle.is_set():
            requests.put(None)
            time.sleep(END_GRACE + 1)
        end_everything()

    threading.Thread(target=read_requests, daemon=True).start()

    try:
        import uno  # noqa: F401
    except ImportError:
        say("fail python3-uno is not installed")
        return 1
    keeping = Keeping(Office(*sys.argv[1:]))
    why = keeping.office.start()
    if why:
        say("fail " + why)
        keeping.office.end()
        return 1
    say("ready")
    while True:
        idle.set()
        try:
            line = requests.get(timeout=IDLE_LOOK)
        except queue.Empty:
            idle.clear()
            if requests.empty():
                keeping.tend()
            continue
        idle.clear()
        if line is None:
            keeping.end()
            return 0
        keeping.take_over()
        office = keeping.office
        office.broken = False
        fields = line.decode("ascii", "replace").split()
        if len(fields) < 2:
            continue
        ident, kind = fields[0], fields[1]
        try:
            work = request(office, kind, fields[2:])
        except ValueError:
            work = None
        if work is None:
            say(ident + " refused malformed request")
            continue
        if not office.running():
            say(ident + " dead LibreOffice is no longer running")
            return 1
        if not answer(office, ident, work):
            return 1
        keeping.relay_due()
    return 0


if __name__ == "__main__":
    code = 1
    try:
        code = main()
        sys.stdout.flush()
    except BaseException:
        import traceback
        traceback.print_exc()
    # Whatever is left of the group (an office that would not end) goes with the keeper.
    try:
        os.killpg(os.getpgid(0), signal.SIGKILL)
    finally:
        os._exit(code)
