"""Opens a picture with Pillow and compares it with the pixels and palette it should hold.

usage: pillow_check.py IMAGE WIDTH HEIGHT PIXELS PALETTE
PIXELS holds one palette index per pixel, PALETTE 768 bytes of 8-bit components. Exit status 0
when Pillow reads IMAGE as a palette picture of that size with exactly those pixels and
palette, 1 with the first difference on standard output.
"""
import sys

from PIL import Image


def main():
    path, width, height, pixels_path, palette_path = sys.argv[1:6]
    size = (int(width), int(height))
    with open(pixels_path, "rb") as f:
        pixels = f.read()
    with open(palette_path, "rb") as f:
        palette = list(f.read())
    with Image.open(path) as image:
        image.load()
        if image.mode != "P":
            print(f"{path}: mode {image.mode}, not P")
            return 1
        if image.size != size:
            print(f"{path}: size {image.size}, not {size}")
            return 1
        got = image.tobytes()
        if got != pixels:
            at = next(i for i in range(len(pixels)) if i >= len(got) or got[i] != pixels[i])
            print(f"{path}: pixel {at % size[0]},{at // size[0]} differs")
            return 1
        got_palette = (image.getpalette() or []) + [0] * 768
        got_palette = got_palette[:768]
        if got_palette != palette:
            at = next(i for i in range(768) if got_palette[i] != palette[i])
            print(f"{path}: palette entry {at // 3} is {got_palette[at // 3 * 3:at // 3 * 3 + 3]}")
            return 1
        print(f"{path}: {image.format} {size[0]}x{size[1]} read as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
