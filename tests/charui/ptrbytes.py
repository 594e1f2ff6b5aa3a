"""The printer configuration files as the tests expect them, built here from
the record layouts on their own (not with the code under test).

"shared/.asgn": a 2-byte count (low byte first), then 600-byte assignment
records, whose two 32-bit fields are in the machine's own byte order.
".ptrdest?.ins": a count, then 552-byte destination records; ".ptr3?": the
records alone; ".ptr1?": a count.  A suite's files hold the records of the
printers that serve it (the category of 13 characters or fewer: character
suite; 14 to 23: graphical; more: both).
"""

import struct
import sys

NATIVE = "<" if sys.byteorder == "little" else ">"


def count(n):
    return struct.pack("<H", n)


def field(text, size):
    """A name field: the bytes, zero-padded to `size` (cut to it)."""
    b = text.encode("latin-1") if isinstance(text, str) else text
    return b[:size].ljust(size, b"\0")


def display(name, marker, destination):
    """The 108-byte display line: blanks, the name, the marker "(G)" or "(C)"
    right after it, the destination at column 42 in 26 bytes padded with
    zero bytes."""
    line = bytearray(b" " * 108)
    n = name.encode("latin-1")
    line[0:len(n)] = n
    line[len(n):len(n) + len(marker)] = marker.encode()
    line[42:68] = field(destination, 26)
    return bytes(line)


def asgn_record(custom_name, printer, destination, *, kind, index, application=0, spooler=0,
                indirect=0, from_settings=0, description="", spool_options="", display_line=None,
                remove=0):
    r = bytearray(600)
    r[0:74] = field(custom_name, 74)
    r[74:111] = field(printer, 37)
    r[112:153] = field(destination, 41)
    r[153:312] = field(description, 159)
    r[313] = application
    r[314] = spooler
    r[315] = indirect
    r[316] = from_settings
    r[320:324] = struct.pack(NATIVE + "i", index)
    r[324:484] = field(spool_options, 160)
    r[484] = kind
    r[485:593] = display_line if display_line is not None else b" " * 108
    r[596:600] = struct.pack(NATIVE + "i", remove)
    return bytes(r)


def asgn_file(records):
    return count(len(records)) + b"".join(records)


def name_units(text):
    """The 16-bit name field of an ASCII name: (character, set 0) per
    character, then the terminating unit, in 74 bytes."""
    b = b"".join(bytes([c, 0]) for c in text.encode("latin-1")[:36]) + b"\0\0"
    return b.ljust(74, b"\0")


def dest_record(destination, kind, printer, name, *, spool_options="", switched=0,
                language="us"):
    r = bytearray(552)
    r[0:41] = field(destination, 41)
    r[41] = kind
    r[42:202] = field(spool_options, 160)
    r[202:239] = field(printer, 37)
    r[239:313] = name_units(name)
    r[313:315] = language.encode()
    r[315] = switched
    return bytes(r)


def suite_files(suite, app_records, spool_records):
    """The three files of a suite ("g" or "c") by their names under shared/:
    None for a file that must not be there."""
    n = len(app_records) + len(spool_records)
    return {
        "shared/.ptrdest%s.ins" % suite:
            count(len(app_records)) + b"".join(app_records) if app_records else None,
        "shared/.ptr3%s" % suite: b"".join(spool_records) if spool_records else None,
        "shared/.ptr1%s" % suite: count(n) if n else None,
    }


def three_printer_files():
    """The printer files of an answer on the printers Dot (character suite),
    Ink (graphical) and Laser (both): Dot printed by the suite on the lp
    queue lp1 (switched from the spooler), Ink through the spooler on the
    suite destination Room (switched from the suite), Laser on the lpr queue
    lpq as the earlier settings had it, with a custom name and spooler
    options."""
    dot = asgn_record("Dot", "Dot", "lp1", kind=11, index=0, application=1,
                      display_line=display("Dot", "(C)", "lp1"))
    ink = asgn_record("Ink", "Ink", "Room", kind=4, index=1, spooler=1, indirect=1,
                      from_settings=1, display_line=display("Ink", "(G)", "Room"))
    laser = asgn_record("Big Laser", "Laser", "lpq", kind=12, index=2, spooler=1,
                        from_settings=1, spool_options="-o raw",
                        display_line=display("Laser", "", "lpq"))
    dot_rec = dest_record("lp1", 4, "Dot", "Dot", switched=1)
    ink_rec = dest_record("Room", 11, "Ink", "Ink")
    laser_rec = dest_record("lpq", 12, "Laser", "Big Laser", spool_options="-o raw")
    files = {"shared/.asgn": asgn_file([dot, ink, laser])}
    files.update(suite_files("g", [], [ink_rec, laser_rec]))
    files.update(suite_files("c", [dot_rec], [laser_rec]))
    return files


# Every printer configuration file, in the order the listings give them.
PRINTER_FILES = ["shared/.asgn", "shared/.ptrdestg.ins", "shared/.ptr3g", "shared/.ptr1g",
                 "shared/.ptrdestc.ins", "shared/.ptr3c", "shared/.ptr1c"]
