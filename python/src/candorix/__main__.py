"""python -m candorix FILE: the candorix program itself, its messages, reason
lines, status and files."""
import os
import sys

from . import _native


def main() -> int:
    sys.stdout.flush()
    sys.stderr.flush()
    return _native.run_program([b"candorix"] + [os.fsencode(a) for a in sys.argv[1:]])


if __name__ == "__main__":
    sys.exit(main())
