#!/usr/bin/env python3
"""Real photographs for the qv7pack tests, read and measured with Pillow.

  photographs.py scale JPEG OUT.png WIDTH HEIGHT   the photograph scaled (Lanczos), as PNG
  photographs.py hand IN.png OUT.png               a careful hand simplification: a blur, six
                                                    colours, a mode filter
  photographs.py error A.png B.png [TOP BOTTOM]    the mean difference a channel between A and
                                                    B as the DAC shows B (6 bits a component),
                                                    over rows TOP to BOTTOM - 1 (all by default)
  photographs.py rest A.png B.png LAYER.png         the same, over the pixels LAYER leaves
                                                    wholly transparent
  photographs.py letter IN.png OUT.png LAYER.png SIZE light|dark X Y TEXT
                                                    TEXT lettered on IN at X, Y in DejaVu Sans
                                                    Bold of SIZE pixels, white with a dark
                                                    outline (light) or the reverse (dark); the
                                                    lettering alone, with alpha, into LAYER,
                                                    which glyph each pixel is of into
                                                    LAYER-glyphs.png; the glyphs' boxes printed,
                                                    one a line
  photographs.py agree SOURCE.png RESULT.png light|dark LAYER.png BOXES.txt
                                                    in the glyphs' boxes: the share of pixels
                                                    whose binarisation (of the glyph's own and
                                                    nearer its fill than its outline) agrees,
                                                    then the least share of a glyph's own fill
                                                    pixels (in either) that both hold; and the
                                                    glyphs whose strokes differ (pieces or holes)
  photographs.py convert IN OUT [lossless]         IN saved as OUT in the kind its name says
                                                    (a WebP lossless if asked)
  photographs.py rotate IN.png OUT.jpg ORIENTATION  IN stored turned as EXIF ORIENTATION (6 or
                                                    8) says it must be shown, as a JPEG with
                                                    that orientation; the upright picture as
                                                    the JPEG decodes, as OUT.jpg.png
"""
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LIGHT, DARK = (255, 255, 255), (20, 16, 24)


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
    elif argv[1] == "rest":
        a = Image.open(argv[2]).convert("RGB")
        b = Image.open(argv[3]).convert("RGB")
        layer = Image.open(argv[4]).convert("RGBA")
        pa, pb, pl = a.load(), b.load(), layer.load()
        total = count = 0
        for y in range(a.height):
            for x in range(a.width):
                if pl[x, y][3] == 0:
                    total += sum(abs(p - shown(q)) for p, q in zip(pa[x, y], pb[x, y]))
                    count += 3
        print("%.3f" % (total / count))
    elif argv[1] == "letter":
        letter(argv[2], argv[3], argv[4], int(argv[5]), argv[6], int(argv[7]), int(argv[8]),
               argv[9])
    elif argv[1] == "agree":
        agree(argv[2], argv[3], argv[4], argv[5], argv[6])
    elif argv[1] == "convert":
        picture = Image.open(argv[2])
        if argv[3].endswith(".jpg"):
            picture = picture.convert("RGB")
        picture.save(argv[3], lossless=len(argv) > 4)
    elif argv[1] == "rotate":
        picture = Image.open(argv[2]).convert("RGB")
        orientation = int(argv[4])
        stored = picture.transpose(Image.ROTATE_90 if orientation == 6 else Image.ROTATE_270)
        exif = Image.Exif()
        exif[0x0112] = orientation
        stored.save(argv[3], quality=92, exif=exif.tobytes())
        ImageOps.exif_transpose(Image.open(argv[3])).convert("RGB").save(argv[3] + ".png")
    else:
        sys.exit("unknown command " + argv[1])


def colours(mode):
    return (LIGHT, DARK) if mode == "light" else (DARK, LIGHT)


def glyphs_path(layer_path):
    return layer_path[:-4] + "-glyphs.png"


def letter(src, out, layer_path, size, mode, x, y, text):
    fill, outline = colours(mode)
    font = ImageFont.truetype(FONT, size)
    stroke = max(2, size // 12)
    picture = Image.open(src).convert("RGB")
    layer = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    draw.text((x, y), text, font=font, fill=fill + (255,), stroke_width=stroke,
              stroke_fill=outline + (255,))
    picture.paste(layer, (0, 0), layer)
    picture.save(out)
    layer.save(layer_path)
    # Which glyph each pixel belongs to (k + 1 for the k-th printed, 0 for none): each glyph
    # drawn alone, its pixels at least half opaque.
    glyphs = Image.new("L", picture.size, 0)
    at, k = x, 0
    for ch in text:
        if ch != " ":
            alone = Image.new("L", picture.size, 0)
            ImageDraw.Draw(alone).text((at, y), ch, font=font, fill=255, stroke_width=stroke,
                                       stroke_fill=255)
            k += 1
            glyphs.paste(k, (0, 0), alone.point(lambda a: 255 if a >= 128 else 0))
            box = draw.textbbox((at, y), ch, font=font, stroke_width=stroke)
            left, top, right, bottom = (int(round(v)) for v in box)
            print(max(0, left), max(0, top), min(picture.width, right),
                  min(picture.height, bottom))
        at += draw.textlength(ch, font=font)
    glyphs.save(glyphs_path(layer_path))


def binarised(picture, glyphs, k, box, fill, outline):
    """The pixels of glyph k nearer its fill's colour than its outline's, in the box, as rows
    of booleans."""
    px, owner = picture.load(), glyphs.load()
    rows = []
    for y in range(box[1], box[3]):
        row = []
        for x in range(box[0], box[2]):
            c = px[x, y]
            if owner[x, y] != k:
                row.append(False)
                continue
            near_fill = sum((a - b) ** 2 for a, b in zip(c, fill))
            near_outline = sum((a - b) ** 2 for a, b in zip(c, outline))
            row.append(near_fill < near_outline)
        rows.append(row)
    return rows


def pieces(rows, value, least=3):
    """Connected pieces of at least `least` pixels equal to `value`: 8 neighbours for the
    strokes, 4 for the ground between them."""
    h, w = len(rows), len(rows[0])
    seen = [[False] * w for _ in range(h)]
    count = 0
    steps = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)] if value \
        else [(-1, 0), (1, 0), (0, -1), (0, 1)]
    for sy in range(h):
        for sx in range(w):
            if seen[sy][sx] or rows[sy][sx] != value:
                continue
            size = 0
            stack = [(sy, sx)]
            seen[sy][sx] = True
            while stack:
                y, x = stack.pop()
                size += 1
                for dy, dx in steps:
                    ny, nx = y + dy, x + dx
                    if 0 <= ny < h and 0 <= nx < w and not seen[ny][nx] and rows[ny][nx] == value:
                        seen[ny][nx] = True
                        stack.append((ny, nx))
            count += size >= least
    return count


def strokes(rows):
    """The glyph's pieces of stroke and the pieces of ground between them (its holes)."""
    return pieces(rows, True), pieces(rows, False)


def agree(src, result, mode, layer_path, boxes_path):
    fill, outline = colours(mode)
    glyphs = Image.open(glyphs_path(layer_path))
    a = Image.open(src).convert("RGB")
    b = Image.open(result).convert("RGB")
    b = Image.eval(b, lambda c: ((c >> 2) << 2) | (c >> 6))
    same = total = 0
    worst = 100.0
    differ = []
    for k, line in enumerate(open(boxes_path), 1):
        box = tuple(int(v) for v in line.split())
        ra = binarised(a, glyphs, k, box, fill, outline)
        rb = binarised(b, glyphs, k, box, fill, outline)
        # The glyph's own: its pixels under the lettering in either, agreeing.
        mine = agreeing = 0
        for row_a, row_b in zip(ra, rb):
            same += sum(1 for p, q in zip(row_a, row_b) if p == q)
            total += len(row_a)
            mine += sum(1 for p, q in zip(row_a, row_b) if p or q)
            agreeing += sum(1 for p, q in zip(row_a, row_b) if p and q)
        if mine > 0:  # a glyph cut off by the picture's edge has none
            worst = min(worst, 100.0 * agreeing / mine)
        if strokes(ra) != strokes(rb):
            differ.append("glyph %d at %s: strokes and holes %s, then %s" %
                          (k, line.strip(), strokes(ra), strokes(rb)))
    print("%.3f %.3f" % (100.0 * same / total, worst))
    for d in differ:
        print(d)


if __name__ == "__main__":
    main(sys.argv)
