#!/usr/bin/python3
# The keeper of the program's one headless LibreOffice: starts it with the program's profile,
# talks to it through LibreOffice's own UNO bridge (python3-uno), and converts documents on the
# program's requests, each closed again after its conversion.
#
#   office_keeper.py SOFFICE PROFILE_URL PIPE_NAME
#
# Lines from the program (standard input):   ID KIND SOURCE TARGET
#   KIND pdf, doc or xlsx; SOURCE and TARGET the paths' bytes in hex.
# Lines to the program (standard output):
#   ready                 the office answers; requests are taken
#   fail TEXT             it could not be started (the keeper ends)
#   ID ok                 TARGET was written
#   ID refused TEXT       the office is well but could not convert this document
#   ID dead TEXT          the office went away (the keeper ends)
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
# office after this many conversions keeps it flat. The restart follows an answer, so the
# program waits for it only when it asks again at once.
CONVERSIONS_PER_OFFICE = 50
# How long a normal end may take before everything is killed.
END_GRACE = 5.0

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
    def __init__(self, soffice, profile_url, pipe_name):
        self.soffice = soffice
        self.profile_url = profile_url
        self.pipe_name = pipe_name
        self.process = None
        self.desktop = None
        self.conversions = 0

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
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        self.conversions = 0
        # Writer's libraries loaded now rather than at the operator's first print.
        try:
            doc = self.desktop.loadComponentFromURL(
                "private:factory/swriter", "_blank", 0, properties(Hidden=True))
            close(doc)
        except Exception:
            pass
        return None

    def alive(self):
        if self.process is None or self.process.poll() is not None:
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

    def convert(self, kind, source, target):
        import uno
        doc = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(source), "_blank", 0,
            properties(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0))
        if doc is None:
            raise RuntimeError("the document could not be loaded")
        try:
            if kind == "pdf":
                spreadsheet = doc.supportsService("com.sun.star.sheet.SpreadsheetDocument")
                name = "calc_pdf_Export" if spreadsheet else "writer_pdf_Export"
            else:
                name = FILTERS[kind]
            doc.storeToURL(uno.systemPathToFileUrl(target),
                           properties(FilterName=name, Overwrite=True))
        finally:
            close(doc)
        self.conversions += 1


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
    try:
        doc.close(True)
    except Exception:
        doc.dispose()


def main():
    if len(sys.argv) != 4:
        say("fail usage: office_keeper.py SOFFICE PROFILE_URL PIPE_NAME")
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
    office = Office(*sys.argv[1:4])
    why = office.start()
    if why:
        say("fail " + why)
        office.end()
        return 1
    say("ready")
    while True:
        idle.set()
        line = requests.get()
        idle.clear()
        if line is None:
            office.end()
            return 0
        fields = line.decode("ascii", "replace").split()
        if len(fields) != 4:
            continue
        ident, kind = fields[0], fields[1]
        try:
            source = os.fsdecode(bytes.fromhex(fields[2]))
            target = os.fsdecode(bytes.fromhex(fields[3]))
        except ValueError:
            say(ident + " refused malformed request")
            continue
        if kind not in ("pdf", "doc", "xlsx"):
            say(ident + " refused unknown kind " + kind)
            continue
        if not office.alive():
            say(ident + " dead LibreOffice is no longer running")
            return 1
        try:
            office.convert(kind, source, target)
        except Exception as e:
            text = "%s: %s" % (type(e).__name__, getattr(e, "Message", "") or str(e))
            if office.alive():
                say(ident + " refused " + text)
                continue
            say(ident + " dead " + text)
            return 1
        say(ident + " ok")
        if office.conversions >= CONVERSIONS_PER_OFFICE:
            office.end()
            why = office.start()
            if why:
                # The next request finds no office and is answered so.
                office.process = None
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
