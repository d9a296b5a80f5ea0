"""Converts an EULUMDAT file with the Candorix library from Python (ctypes):
`python3 convert.py LAMP.ldt` writes the files and messages `candorix LAMP.ldt`
does, or the reason for a refusal. The library is libcandorix.so.1 from the
library path, or the file CANDORIX_LIBRARY names."""
import ctypes, os, sys
from ctypes import POINTER, byref, c_char_p, c_size_t, c_void_p

lib = ctypes.CDLL(os.environ.get("CANDORIX_LIBRARY", "libcandorix.so.1"))
lib.candorix_convert.argtypes = [c_char_p, c_size_t, c_char_p, c_size_t]
lib.candorix_output_path.argtypes = [c_void_p, c_size_t, POINTER(c_size_t)]
lib.candorix_output_bytes.argtypes = lib.candorix_output_path.argtypes
lib.candorix_convert.restype = lib.candorix_output_bytes.restype = c_void_p
lib.candorix_reason.restype = lib.candorix_output_path.restype = c_char_p
lib.candorix_output_count.restype = c_size_t

path = os.fsencode(sys.argv[1])
with open(path, "rb") as f:
    data = f.read()
result = c_void_p(lib.candorix_convert(data, len(data), path, len(path)))
if not lib.candorix_ok(result):
    print(f"{sys.argv[1]}: {lib.candorix_reason(result).decode()}", file=sys.stderr)
for i in range(lib.candorix_output_count(result)):  # 0 after a refusal
    size = c_size_t()
    name = lib.candorix_output_path(result, i, byref(size))
    with open(name, "wb") as out:
        out.write(ctypes.string_at(lib.candorix_output_bytes(result, i, byref(size)), size.value))
    print(f"IESNA file {os.fsdecode(name)} written")
status = 0 if lib.candorix_ok(result) else 1
lib.candorix_free(result)
sys.exit(status)
