"""Reads an animated GIF with an independent reader (Pillow) for the headless tests.

Prints the size and loop count, then one line per frame: its duration in ms and the SHA-1 of
the composed frame's RGB bytes; then, for each raw screen dump given after the GIF (307,200
palette indices and 768 DAC bytes of 6 bits), the SHA-1 of the RGB picture it shows."""
import hashlib
import sys

from PIL import Image, ImageSequence


def dump_rgb(path):
    data = open(path, "rb").read()
    dac = [(v << 2) | (v >> 4) for v in data[307200:307200 + 768]]
    rgb = bytearray()
    for index in data[:307200]:
        rgb += bytes(dac[3 * index:3 * index + 3])
    return bytes(rgb)


with Image.open(sys.argv[1]) as gif:
    print(gif.size[0], gif.size[1], gif.info.get("loop"))
    for frame in ImageSequence.Iterator(gif):
        rgb = frame.convert("RGB")
        print("frame", frame.info.get("duration"), hashlib.sha1(rgb.tobytes()).hexdigest())
for path in sys.argv[2:]:
    print("dump", 0, hashlib.sha1(dump_rgb(path)).hexdigest())
