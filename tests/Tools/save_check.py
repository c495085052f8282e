#!/usr/bin/env python3
"""plx-save --to-buffer writes its destination as the library writes a saved file: a save
that cannot be written whole (the file size limit stands in for a full disk) fails with
the system's reason and leaves the destination and its folder as they were; one that can
replaces the destination.

Usage: save_check.py PLX_SAVE
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile


def small_pdf():
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        b"<< /Length 5 >>\nstream\nBT ET\nendstream",
    ]
    out = b"%PDF-1.7\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f\r\n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n\r\n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return out


def limit_file_size(size):
    def apply():
        # Past the limit a write fails with EFBIG instead of ending the program.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


def main():
    plx_save = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.pdf")
        dest = os.path.join(folder, "out.pdf")
        with open(source, "wb") as f:
            f.write(small_pdf())
        earlier = b"earlier bytes"
        with open(dest, "wb") as f:
            f.write(earlier)

        # Without object streams the save keeps nothing in temporary files of its own: the
        # limit meets only the destination's write.
        command = [plx_save, "--to-buffer", "--no-object-streams", source, dest]
        run = subprocess.run(command, capture_output=True, preexec_fn=limit_file_size(100))
        with open(dest, "rb") as f:
            kept = f.read()
        if run.returncode != 1 or b"File too large" not in run.stderr:
            failures.append("a save past the size limit: status %d, %r"
                            % (run.returncode, run.stderr[-300:]))
        if kept != earlier:
            failures.append("a failed save left %d bytes in the destination" % len(kept))
        if sorted(os.listdir(folder)) != ["in.pdf", "out.pdf"]:
            failures.append("a failed save left files beside: %s" % sorted(os.listdir(folder)))

        run = subprocess.run(command, capture_output=True)
        with open(dest, "rb") as f:
            saved = f.read()
        if run.returncode != 0 or not saved.startswith(b"%PDF") or b"%%EOF" not in saved[-8:]:
            failures.append("a save without limit: status %d, %d bytes, %r"
                            % (run.returncode, len(saved), run.stderr[-300:]))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
