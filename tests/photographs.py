#!/usr/bin/env python3
"""Real photographs for the qv7pack tests, read and measured with Pillow.

  photographs.py scale JPEG OUT.png WIDTH HEIGHT   the photograph scaled (Lanczos), as PNG
  photographs.py hand IN.png OUT.png               a careful hand simplification: a blur, six
                                                    colours, a mode filter
  photographs.py error A.png B.png [TOP BOTTOM]    the mean difference a channel between A and
                                                    B as the DAC shows B (6 bits a component),
                                                    over rows TOP to BOTTOM - 1 (all by default)
"""
import sys

from PIL import Image, ImageFilter


def shown(c):
    six = c >> 2
    return (six << 2) | (six >> 4)


def main(argv):
    if argv[1] == "scale":
        Image.open(argv[2]).convert("RGB").resize((int(argv[4]), int(argv[5])),
                                                  Image.LANCZOS).save(argv[3])
    elif argv[1] == "hand":
        picture = Image.open(argv[2]).convert("RGB")
        simple = picture.filter(ImageFilter.GaussianBlur(2)).quantize(
            6, dither=Image.Dither.NONE).filter(ImageFilter.ModeFilter(7))
        simple.convert("RGB").save(argv[3])
    elif argv[1] == "error":
        a = Image.open(argv[2]).convert("RGB")
        b = Image.open(argv[3]).convert("RGB")
        top, bottom = (int(argv[4]), int(argv[5])) if len(argv) > 5 else (0, a.height)
        pa, pb = a.load(), b.load()
        total = 0
        for y in range(a.height):
            if not top <= y < bottom:
                continue
            for x in range(a.width):
                total += sum(abs(p - shown(q)) for p, q in zip(pa[x, y], pb[x, y]))
        print("%.3f" % (total / (3 * a.width * (bottom - top))))
    else:
        sys.exit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
