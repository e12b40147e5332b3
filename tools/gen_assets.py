#!/usr/bin/python3
"""Builds every picture, font and sound under resources/.

Run it with Debian's python3 (it needs python3-pil and python3-numpy, see
tools/install-asset-deps):

    /usr/bin/python3 tools/gen_assets.py

Everything is drawn from code with fixed random seeds, so running it again
gives the same files.  The outputs are committed; nobody needs to run this to
build or use the program.  A contact sheet of all pictures and a few screen
mock-ups go to tools/out/ (not committed).
"""

import math
import random
import shutil
import subprocess
import sys
import wave
import zlib
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = Path(__file__).resolve().parent.parent
RES = ROOT / "resources"
OUT = ROOT / "tools" / "out"

FONT_DIR = Path("/usr/share/fonts/truetype/quicksand")
FONT_REGULAR_SRC = FONT_DIR / "Quicksand-Regular.ttf"
FONT_BOLD_SRC = FONT_DIR / "Quicksand-Bold.ttf"
FONT_REGULAR = "fonts/UTM Duepuntozero_1.ttf"
FONT_BOLD = "fonts/UTM DuepuntozeroBold_1.ttf"
EMOJI_FONT = Path("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")
EMOJI_SIZE = 109  # the only size at which the colour bitmaps exist

SS = 4  # supersampling factor for vector drawing

# Full-screen pictures: portrait, 1.5 x the 720 x 1200 design area in width.
BG_W, BG_H = 1080, 1920

WHITE = (255, 255, 255, 255)

# Every path written, in order, for the contact sheet.
PICTURES = []


# --------------------------------------------------------------------------
# Small helpers
# --------------------------------------------------------------------------

def seed_of(name):
    return zlib.crc32(name.encode("utf-8"))


def rgba(c, a=255):
    if isinstance(c, str):
        c = c.lstrip("#")
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


def mix(c0, c1, t):
    c0, c1 = rgba(c0), rgba(c1)
    return tuple(int(round(c0[i] + (c1[i] - c0[i]) * t)) for i in range(4))


def save_png(img, rel):
    path = RES / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    img.save(path, "PNG", optimize=True)
    PICTURES.append(rel)
    return img


def save_jpg(img, rel, quality=88):
    path = RES / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    img.convert("RGB").save(path, "JPEG", quality=quality, optimize=True,
                            progressive=False, subsampling="4:2:0")
    PICTURES.append(rel)
    return img


def font(path, size):
    return ImageFont.truetype(str(path), size)


class Art:
    """An RGBA picture drawn at SS x its size and reduced at the end.

    Shapes are drawn into masks in final-pixel coordinates and composited
    with `paint`, so translucent layers blend the way they look."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))

    # masks --------------------------------------------------------------
    def mask(self):
        return Mask(self)

    def paint(self, mask, fill):
        m = mask.img if isinstance(mask, Mask) else mask
        if isinstance(fill, Image.Image):
            layer = fill.convert("RGBA")
            if layer.size != self.img.size:
                layer = layer.resize(self.img.size, Image.BICUBIC)
        else:
            layer = Image.new("RGBA", self.img.size, rgba(fill))
        a = np.asarray(layer.getchannel("A"), dtype=np.float32)
        a *= np.asarray(m, dtype=np.float32) / 255.0
        layer.putalpha(Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)))
        self.img = Image.alpha_composite(self.img, layer)

    def shadow(self, mask, blur, dx=0, dy=0, color=(0, 0, 0, 110), knockout=False):
        """A blurred, shifted copy of mask painted in color.  With knockout
        the shadow is cut away under the shape itself, for translucent shapes."""
        src = mask.img if isinstance(mask, Mask) else mask
        m = src.filter(ImageFilter.GaussianBlur(blur * self.ss))
        if dx or dy:
            shifted = Image.new("L", m.size, 0)
            shifted.paste(m, (int(dx * self.ss), int(dy * self.ss)))
            m = shifted
        if knockout:
            a = np.asarray(m, np.float32) * (1 - np.asarray(src, np.float32) / 255.0)
            m = Image.fromarray(a.astype(np.uint8))
        self.paint(m, color)

    def glow(self, mask, blur, color):
        self.shadow(mask, blur, 0, 0, color)

    def paste(self, img, cx, cy):
        """Composites a final-resolution RGBA picture centred at (cx, cy)."""
        big = img.resize((img.width * self.ss, img.height * self.ss), Image.LANCZOS)
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        layer.paste(big, (int(round((cx - img.width / 2) * self.ss)),
                          int(round((cy - img.height / 2) * self.ss))))
        self.img = Image.alpha_composite(self.img, layer)

    def text(self, s, fnt_path, size, cx, cy, fill=WHITE, shadow=None):
        f = font(fnt_path, size * self.ss)
        m = Image.new("L", self.img.size, 0)
        d = ImageDraw.Draw(m)
        d.text((cx * self.ss, cy * self.ss), s, font=f, fill=255, anchor="mm")
        if shadow:
            self.shadow(m, *shadow)
        self.paint(m, fill)

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


class Mask:
    """A coverage mask of an Art; coordinates are final pixels."""

    def __init__(self, art):
        self.s = art.ss
        self.img = Image.new("L", art.img.size, 0)
        self.d = ImageDraw.Draw(self.img)

    def _p(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    def ellipse(self, cx, cy, rx, ry=None, fill=255, outline=None, width=0):
        ry = rx if ry is None else ry
        s = self.s
        self.d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s],
                       fill=fill if outline is None else None,
                       outline=outline, width=int(round(width * s)))
        return self

    def ring(self, cx, cy, r, width, value=255):
        """A ring whose stroke is centred on radius r."""
        self.ellipse(cx, cy, r + width / 2, fill=value)
        self.ellipse(cx, cy, r - width / 2, fill=0)
        return self

    def rrect(self, x0, y0, x1, y1, r, fill=255):
        s = self.s
        self.d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=r * s, fill=fill)
        return self

    def poly(self, pts, fill=255):
        self.d.polygon(self._p(pts), fill=fill)
        return self

    def line(self, pts, width, fill=255, caps=True):
        pts = self._p(pts)
        w = width * self.s
        self.d.line(pts, fill=fill, width=int(round(w)), joint="curve")
        if caps:
            for x, y in pts:
                self.d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=fill)
        return self

    def arc(self, cx, cy, r, a0, a1, width, fill=255):
        """Arc with round caps; angles in degrees, clockwise from 3 o'clock."""
        n = max(8, int(abs(a1 - a0) / 2))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        return self.line(pts, width, fill)

    def blur(self, radius):
        self.img = self.img.filter(ImageFilter.GaussianBlur(radius * self.s))
        return self

    def subtract(self, other):
        a = np.asarray(self.img, dtype=np.int16) - np.asarray(other.img, dtype=np.int16)
        self.img = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))
        self.d = ImageDraw.Draw(self.img)
        return self


def grad_image(size, stops, vertical=True, angle=None):
    """RGBA gradient image; stops are (position 0..1, colour)."""
    w, h = size
    if angle is not None:
        a = math.radians(angle)
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        t = (xx - w / 2) * math.cos(a) + (yy - h / 2) * math.sin(a)
        ext = abs(w / 2 * math.cos(a)) + abs(h / 2 * math.sin(a))
        t = (t / (2 * ext) + 0.5)
    elif vertical:
        t = np.repeat(np.linspace(0, 1, h, dtype=np.float32)[:, None], w, axis=1)
    else:
        t = np.repeat(np.linspace(0, 1, w, dtype=np.float32)[None, :], h, axis=0)
    pos = [p for p, _ in stops]
    out = np.zeros((h, w, 4), dtype=np.float32)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, [rgba(c)[ch] for _, c in stops])
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8), "RGBA")


def radial_image(size, center, radius, stops):
    w, h = size
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    t = np.sqrt((xx - center[0]) ** 2 + (yy - center[1]) ** 2) / radius
    pos = [p for p, _ in stops]
    out = np.zeros((h, w, 4), dtype=np.float32)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, [rgba(c)[ch] for _, c in stops])
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8), "RGBA")


# --------------------------------------------------------------------------
# Emoji
# --------------------------------------------------------------------------

_EMOJI_FONT = None


def emoji(ch, box):
    """The colour emoji `ch` fitted into a box x box square, on transparency."""
    global _EMOJI_FONT
    if _EMOJI_FONT is None:
        _EMOJI_FONT = ImageFont.truetype(str(EMOJI_FONT), EMOJI_SIZE)
    img = Image.new("RGBA", (200, 200), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((20, 20), ch, font=_EMOJI_FONT, embedded_color=True)
    bbox = img.getchannel("A").getbbox()
    if bbox is None:
        raise SystemExit("emoji %r has no glyph in %s" % (ch, EMOJI_FONT))
    img = img.crop(bbox)
    s = box / max(img.width, img.height)
    return img.resize((max(1, round(img.width * s)), max(1, round(img.height * s))), Image.LANCZOS)


def with_shadow(img, pad, blur=4, dy=3, alpha=0.45):
    """Puts img on a canvas `pad` larger on every side with a soft drop shadow."""
    w, h = img.width + 2 * pad, img.height + 2 * pad
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    a = img.getchannel("A").point(lambda v: int(v * alpha))
    sh = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shadow_layer = Image.new("RGBA", img.size, (10, 10, 30, 255))
    shadow_layer.putalpha(a)
    sh.paste(shadow_layer, (pad, pad + dy))
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    out = Image.alpha_composite(out, sh)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    layer.paste(img, (pad, pad))
    return Image.alpha_composite(out, layer)


def node_picture(ch, size=256, art=212):
    """A lock item: the emoji large on a transparent square, softly shadowed."""
    e = emoji(ch, art)
    canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pad = 12
    e = with_shadow(e, pad, blur=5, dy=5, alpha=0.40)
    canvas.alpha_composite(e, ((size - e.width) // 2, (size - e.height) // 2))
    return canvas


# --------------------------------------------------------------------------
# Palette
# --------------------------------------------------------------------------

VIOLET = "#7c5cff"
CYAN = "#38bdf8"
TEAL = "#2dd4bf"
GREEN = "#22c55e"
GREEN_DARK = "#15803d"
GLASS = (14, 18, 44)


def tile(size, c_top, c_bottom, radius=None, glyph=None, glyph_scale=1.0, emoji_char=None,
         emoji_box=None):
    """A rounded-square app-style icon tile with a white glyph or an emoji."""
    pad = max(3, size // 20)
    t = size - 2 * pad
    radius = radius if radius is not None else t * 0.28
    a = Art(size, size)
    body = a.mask().rrect(pad, pad, size - pad, size - pad, radius)
    a.shadow(body, 2.2, 0, 1.5, (0, 0, 0, 120))
    a.paint(body, grad_image(a.img.size, [(0, c_top), (1, c_bottom)]))
    # a soft sheen over the top half
    sheen = a.mask().rrect(pad, pad, size - pad, size - pad, radius)
    cut = a.mask().ellipse(size / 2, pad - t * 0.55, t * 1.1, t * 1.0)
    sheen_img = Image.fromarray(np.minimum(np.asarray(sheen.img), np.asarray(cut.img)))
    a.paint(sheen_img, (255, 255, 255, 34))
    rim = a.mask().rrect(pad, pad, size - pad, size - pad, radius)
    rim.subtract(a.mask().rrect(pad + 0.9, pad + 0.9, size - pad - 0.9, size - pad - 0.9, radius - 0.9))
    a.paint(rim, (255, 255, 255, 60))
    if glyph is not None:
        g = a.mask()
        glyph(g, size / 2, size / 2, t * 0.5 * glyph_scale)
        a.shadow(g, 1.0, 0, 1.0, (0, 0, 0, 70))
        a.paint(g, WHITE)
    img = a.done()
    if emoji_char is not None:
        e = emoji(emoji_char, emoji_box or int(t * 0.74))
        e = with_shadow(e, 4, blur=2, dy=2, alpha=0.35)
        img.alpha_composite(e, ((size - e.width) // 2, (size - e.height) // 2))
    return img


# Glyphs: each draws into a Mask around centre (cx, cy) with half-size r.

def g_padlock(m, cx, cy, r, open_=False):
    bw, bh = r * 1.20, r * 0.92
    bx0, by0 = cx - bw / 2, cy - bh * 0.18
    sw = r * 0.20
    sr = r * 0.36
    scx = cx + (r * 0.42 if open_ else 0)
    scy = by0 - (r * 0.18 if open_ else 0)
    # shackle: a U drawn as an arc plus two legs
    m.arc(scx, scy - sr * 0.15, sr, 180, 360, sw)
    leg_bottom = by0 + 1
    m.line([(scx - sr, scy - sr * 0.15), (scx - sr, leg_bottom if not open_ else scy + sr * 0.2)], sw)
    m.line([(scx + sr, scy - sr * 0.15), (scx + sr, leg_bottom)], sw)
    m.rrect(bx0, by0, bx0 + bw, by0 + bh, r * 0.2)
    # keyhole
    m.ellipse(cx, by0 + bh * 0.42, r * 0.12, fill=0)
    m.poly([(cx - r * 0.06, by0 + bh * 0.45), (cx + r * 0.06, by0 + bh * 0.45),
            (cx + r * 0.09, by0 + bh * 0.75), (cx - r * 0.09, by0 + bh * 0.75)], fill=0)


def g_key(m, cx, cy, r):
    # a key lying diagonally: ring head at the upper left, shaft to the lower right
    hx, hy = cx - r * 0.42, cy - r * 0.42
    m.ring(hx, hy, r * 0.36, r * 0.2)
    ex, ey = cx + r * 0.72, cy + r * 0.72
    sx, sy = hx + r * 0.27, hy + r * 0.27
    m.line([(sx, sy), (ex, ey)], r * 0.2)
    # two teeth at right angles to the shaft
    for f, ln in ((0.62, 0.30), (0.86, 0.22)):
        px, py = sx + (ex - sx) * f, sy + (ey - sy) * f
        m.line([(px, py), (px + ln * r * 0.7071 * 1.0, py - ln * r * 0.7071)], r * 0.18)


def heart_points(cx, cy, r, n=120):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 16.5, cy - y * r / 16.5 - r * 0.1))
    return pts


def g_heart(m, cx, cy, r):
    m.poly(heart_points(cx, cy, r * 0.95))


def g_picture(m, cx, cy, r):
    x0, y0, x1, y1 = cx - r * 0.85, cy - r * 0.68, cx + r * 0.85, cy + r * 0.68
    w = r * 0.16
    m.rrect(x0, y0, x1, y1, r * 0.16)
    m.rrect(x0 + w, y0 + w, x1 - w, y1 - w, r * 0.06, fill=0)
    m.ellipse(cx + r * 0.36, cy - r * 0.22, r * 0.14)
    m.poly([(x0 + w, y1 - w), (cx - r * 0.28, cy - r * 0.12), (cx + r * 0.06, cy + r * 0.22),
            (cx + r * 0.26, cy + r * 0.06), (x1 - w, y1 - w)])


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        rr = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def g_star(m, cx, cy, r):
    m.poly(star_points(cx, cy + r * 0.06, r * 0.95, r * 0.42))


def g_share(m, cx, cy, r):
    a = (cx + r * 0.52, cy - r * 0.58)
    b = (cx - r * 0.55, cy)
    c = (cx + r * 0.52, cy + r * 0.58)
    m.line([a, b, c], r * 0.14, caps=False)
    for p in (a, b, c):
        m.ellipse(p[0], p[1], r * 0.27)


def g_upload(m, cx, cy, r):
    # a photo with a round "+" badge at its lower right
    g_picture(m, cx - r * 0.1, cy - r * 0.08, r * 0.82)
    bx, by = cx + r * 0.58, cy + r * 0.55
    m.ellipse(bx, by, r * 0.44, fill=0)
    m.ellipse(bx, by, r * 0.34)
    m.line([(bx - r * 0.17, by), (bx + r * 0.17, by)], r * 0.1, fill=0)
    m.line([(bx, by - r * 0.17), (bx, by + r * 0.17)], r * 0.1, fill=0)


def g_gear(m, cx, cy, r):
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r * (0.95 if (i % 4) in (1, 2) else 0.72)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    m.poly(pts)
    m.ellipse(cx, cy, r * 0.32, fill=0)


def g_chevron(m, cx, cy, r, direction=-1, width=None):
    w = width or r * 0.26
    m.line([(cx - direction * r * 0.25, cy - r * 0.55), (cx + direction * r * 0.3, cy),
            (cx - direction * r * 0.25, cy + r * 0.55)], w)


def check_points(cx, cy, r):
    return [(cx - r * 0.48, cy + r * 0.02), (cx - r * 0.14, cy + r * 0.36), (cx + r * 0.5, cy - r * 0.34)]


def partial_polyline(pts, frac):
    lens = [math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    total = sum(lens) * frac
    out = [pts[0]]
    for i, ln in enumerate(lens):
        if total >= ln:
            out.append(pts[i + 1])
            total -= ln
        else:
            t = total / ln if ln else 0
            out.append((pts[i][0] + (pts[i + 1][0] - pts[i][0]) * t,
                        pts[i][1] + (pts[i + 1][1] - pts[i][1]) * t))
            break
    return out


# --------------------------------------------------------------------------
# General pictures
# --------------------------------------------------------------------------

def make_progress():
    """Spinner: 3 x 3 frames of 120 px, each 10 degrees further clockwise.

    The widget turns the whole sprite a quarter turn after the ninth frame,
    so frame k shows the comet at k x 10 degrees and the loop is seamless."""
    cell = 120
    sheet = Image.new("RGBA", (cell * 3, cell * 3), (0, 0, 0, 0))
    for k in range(9):
        a = Art(cell, cell)
        c = cell / 2
        r = 42
        track = a.mask().ring(c, c, r, 9)
        a.paint(track, (255, 255, 255, 38))
        head = -90 + k * 10
        tail_len = 250
        steps = 60
        for i in range(steps):
            f0 = i / steps
            seg = a.mask().arc(c, c, r, head - tail_len * (1 - f0), head - tail_len * (1 - f0 - 1 / steps) + 0.8, 9)
            alpha = int(255 * (f0 ** 1.1))
            col = mix(VIOLET, CYAN, f0)
            a.paint(seg, (col[0], col[1], col[2], alpha))
        hx = c + r * math.cos(math.radians(head))
        hy = c + r * math.sin(math.radians(head))
        dot = a.mask().ellipse(hx, hy, 6.5)
        a.glow(dot, 4, rgba(CYAN, 200))
        a.paint(dot, WHITE)
        sheet.alpha_composite(a.done(), ((k % 3) * cell, (k // 3) * cell))
    save_png(sheet, "common/progress.png")


def make_toast():
    # nine-slice with a 2 x 2 centre at (5, 5): 5 px corners
    a = Art(12, 12)
    a.paint(a.mask().rrect(0, 0, 12, 12, 5), (16, 18, 32, 215))
    rim = a.mask().rrect(0, 0, 12, 12, 5).subtract(a.mask().rrect(0.8, 0.8, 11.2, 11.2, 4.3))
    a.paint(rim, (255, 255, 255, 40))
    save_png(a.done(), "common/toast.png")


def make_arrow():
    """A right-pointing arrow, 26 px tall.

    The pattern screens stretch it as a nine-slice whose only stretchable
    column is x 0..5, so the shaft is uniform along x and the head sits in the
    fixed right part; the photo slots and the background hint use it whole."""
    w, h = 54, 26
    a = Art(w, h)
    cy = h / 2
    shaft = a.mask().rrect(-4, cy - 4, w - 22, cy + 4, 0)
    head = a.mask().poly([(w - 26, cy - 11.5), (w - 1.5, cy), (w - 26, cy + 11.5)])
    both = Image.fromarray(np.maximum(np.asarray(shaft.img), np.asarray(head.img)))
    glow = both.filter(ImageFilter.GaussianBlur(3 * SS))
    a.paint(glow, rgba(CYAN, 230))
    a.paint(both, grad_image(a.img.size, [(0, "#e0f7ff"), (1, "#ffffff")], vertical=False))
    core = a.mask().rrect(-4, cy - 1.2, w - 24, cy + 1.2, 0)
    a.paint(core, (255, 255, 255, 255))
    img = a.done()
    # keep the stretchable column exactly uniform along x
    arr = np.asarray(img).copy()
    arr[:, 0:8] = arr[:, 8:9]
    save_png(Image.fromarray(arr, "RGBA"), "arrow.png")


def make_frame_touch():
    a = Art(170, 170)
    ring = a.mask().ring(85, 85, 72, 5)
    a.glow(ring, 8, rgba(CYAN, 200))
    a.paint(ring, (255, 255, 255, 230))
    save_png(a.done(), "frame_touch.png")


def make_package():
    """Frame of a photo node: a jewel ring over a disc of radius w/2 - 4."""
    s = 240
    c = s / 2
    a = Art(s, s)
    outer = a.mask().ellipse(c, c, 119)
    a.shadow(outer, 3, 0, 2, (0, 0, 0, 120), knockout=True)
    ring = a.mask().ellipse(c, c, 119).subtract(a.mask().ellipse(c, c, 105))
    a.paint(ring, grad_image(a.img.size, [(0, "#fff7d6"), (0.45, "#f5c451"), (0.55, "#d99a2b"),
                                          (1, "#fbe3a0")], angle=60))
    inner_edge = a.mask().ring(c, c, 105.5, 1.6)
    a.paint(inner_edge, (120, 70, 10, 160))
    outer_edge = a.mask().ring(c, c, 118.4, 1.4)
    a.paint(outer_edge, (255, 255, 255, 170))
    shine = a.mask().arc(c, c, 112, 200, 250, 3.2)
    a.paint(shine, (255, 255, 255, 210))
    # small gems at the four diagonals
    for ang in (45, 135, 225, 315):
        gx = c + 112 * math.cos(math.radians(ang))
        gy = c + 112 * math.sin(math.radians(ang))
        gem = a.mask().ellipse(gx, gy, 6.5)
        a.paint(gem, radial_image(a.img.size, (gx * SS - 2 * SS, gy * SS - 2 * SS), 8 * SS,
                                  [(0, "#ffffff"), (0.4, "#ff6fa8"), (1, "#b0125b")]))
    save_png(a.done(), "package.png")


def bubble_art(size, d, alpha=1.0, tear=0.0, squash=1.0):
    """A soap bubble of diameter d centred in a size x size Art.

    tear > 0 opens the film from the upper right: 0..1 of it is gone."""
    a = Art(size, size)
    c = size / 2
    r = d / 2
    rx, ry = r * squash, r / squash
    body = a.mask().ellipse(c, c, rx, ry)
    # film: faint in the middle, denser towards the rim
    yy, xx = np.mgrid[0:size * SS, 0:size * SS].astype(np.float32)
    nx = (xx - c * SS) / (rx * SS)
    ny = (yy - c * SS) / (ry * SS)
    rr = np.sqrt(nx ** 2 + ny ** 2)
    ang = np.arctan2(ny, nx)
    film_a = np.clip(0.06 + 0.75 * np.clip(rr, 0, 1) ** 6, 0, 1)
    hue = (ang / (2 * np.pi) + 0.5 + rr * 0.35) % 1.0
    col = np.stack([0.5 + 0.5 * np.cos(2 * np.pi * (hue + k / 3.0)) for k in range(3)], -1)
    col = 0.55 + 0.45 * col
    film = np.dstack([col * 255, film_a[..., None] * 255 * alpha]).astype(np.uint8)
    film_img = Image.fromarray(film, "RGBA")
    if tear > 0:
        # the hole grows from the upper right; its edge is a circle
        hole = a.mask().ellipse(c + r * 0.9, c - r * 0.9, r * 2.6 * tear)
        body.subtract(hole)
    a.paint(body, film_img)
    rim = a.mask().ellipse(c, c, rx, ry).subtract(a.mask().ellipse(c, c, rx - 2.2, ry - 2.2))
    if tear > 0:
        rim.subtract(a.mask().ellipse(c + r * 0.9, c - r * 0.9, r * 2.6 * tear))
    a.paint(rim, (255, 255, 255, int(200 * alpha)))
    if tear < 0.35:
        hl = a.mask().arc(c, c, r * 0.8, 195, 245, r * 0.09)
        hl.blur(r * 0.015)
        a.paint(hl, (255, 255, 255, int(235 * alpha)))
        spot = a.mask().ellipse(c - r * 0.38, c - r * 0.52, r * 0.07)
        a.paint(spot, (255, 255, 255, int(240 * alpha)))
        low = a.mask().arc(c, c, r * 0.84, 20, 70, r * 0.045)
        a.paint(low, (255, 255, 255, int(120 * alpha)))
    return a


def make_bubble():
    # shown at scale 0.6, so it appears 180 points across over a 170-point node
    save_png(bubble_art(300, 296).done(), "bubble.png")


def make_bongno():
    """Burst of a bubble: 5 x 2 cells of 192 px, shown 0.07 s each.

    The bubble matches bubble.png at its on-screen size (180 points); the
    film tears open, droplets fly out and fade.  The last cell stays on the
    screen after each burst, so it is empty."""
    cell = 192
    sheet = Image.new("RGBA", (cell * 5, cell * 2), (0, 0, 0, 0))
    rng = random.Random(seed_of("bongno"))
    drops = []
    for i in range(22):
        ang = rng.uniform(0, 2 * math.pi)
        drops.append((ang, rng.uniform(0.75, 1.0), rng.uniform(1.6, 4.2), rng.uniform(0.8, 1.15)))
    d = 180
    c = cell / 2
    for k in range(10):
        if k == 0:
            a = bubble_art(cell, d * 1.02, squash=1.03)
        elif k == 1:
            a = bubble_art(cell, d * 1.03, tear=0.22)
        elif k == 2:
            a = bubble_art(cell, d * 1.02, tear=0.52, alpha=0.9)
        elif k == 3:
            a = bubble_art(cell, d * 0.98, tear=0.80, alpha=0.7)
        else:
            a = Art(cell, cell)
        if 2 <= k <= 8:
            t = (k - 2) / 6.0  # 0 .. 1 over the spray
            fade = (1 - t) ** 1.3
            m = a.mask()
            for ang, dist, size, speed in drops:
                rr = (d / 2) * (0.78 + 0.26 * dist * (0.4 + t * speed))
                rr = min(rr, cell / 2 - 6)
                x = c + rr * math.cos(ang)
                y = c + rr * math.sin(ang) + 10 * t * t  # they fall a little
                m.ellipse(x, y, size * (1 - 0.55 * t))
            a.glow(m, 2.5, rgba(CYAN, int(150 * fade)))
            a.paint(m, (255, 255, 255, int(235 * fade)))
            if k in (3, 4, 5):
                sp = a.mask()
                for j in range(6):
                    ang = j * math.pi / 3 + 0.3
                    rr = d / 2 * (0.55 + 0.1 * (k - 3))
                    x, y = c + rr * math.cos(ang), c + rr * math.sin(ang)
                    ln = 7 - (k - 3) * 2
                    sp.line([(x - ln, y), (x + ln, y)], 1.6)
                    sp.line([(x, y - ln), (x, y + ln)], 1.6)
                a.paint(sp, (255, 255, 255, int(220 * fade)))
        sheet.alpha_composite(a.done(), ((k % 5) * cell, (k // 5) * cell))
    save_png(sheet, "bongno.png")


def round_button(size, glyph, fill_top, fill_bottom, ring_alpha=110, glyph_color=WHITE):
    a = Art(size, size)
    c = size / 2
    r = size / 2 - 4
    disc = a.mask().ellipse(c, c, r)
    a.shadow(disc, 2.5, 0, 1.5, (0, 0, 0, 120))
    a.paint(disc, grad_image(a.img.size, [(0, fill_top), (1, fill_bottom)]))
    a.paint(a.mask().ring(c, c, r - 0.8, 1.6), (255, 255, 255, ring_alpha))
    g = a.mask()
    glyph(g, c, c, r)
    a.shadow(g, 1, 0, 1, (0, 0, 0, 80))
    a.paint(g, glyph_color)
    return a.done()


def make_buttons():
    back = lambda m, cx, cy, r: g_chevron(m, cx - r * 0.06, cy, r * 0.62, -1, r * 0.16)
    save_png(round_button(80, back, (255, 255, 255, 46), (255, 255, 255, 22)), "bt_back.png")
    save_png(round_button(80, back, rgba(VIOLET), rgba(CYAN), 160), "bt_back_sl.png")
    gear = lambda m, cx, cy, r: g_gear(m, cx, cy, r * 0.62)
    save_png(round_button(80, gear, (255, 255, 255, 46), (255, 255, 255, 22)), "bt_set.png")
    save_png(round_button(80, gear, rgba(VIOLET), rgba(CYAN), 160), "bt_set_sl.png")
    for rel, stops, off in (("bt_ok.png", [(0, "#8b6cff"), (1, "#22b8f0")], 0),
                            ("bt_ok_sl.png", [(0, "#5b3fd6"), (1, "#147fae")], 1)):
        w, h = 220, 88
        a = Art(w, h)
        pill = a.mask().rrect(6, 6, w - 6, h - 6, (h - 12) / 2)
        a.shadow(pill, 3.5, 0, 3 - off * 2, (0, 0, 0, 130))
        a.paint(pill, grad_image(a.img.size, stops, vertical=False))
        top = a.mask().rrect(8, 7, w - 8, h / 2, (h - 16) / 2)
        top.blur(1.5)
        a.paint(top, (255, 255, 255, 40 if not off else 18))
        a.paint(a.mask().rrect(6, 6, w - 6, h - 6, (h - 12) / 2)
                .subtract(a.mask().rrect(7.4, 7.4, w - 7.4, h - 7.4, (h - 15) / 2)),
                (255, 255, 255, 90))
        a.text("OK", FONT_BOLD_SRC, 40, w / 2, h / 2 + off, WHITE, shadow=(1.2, 0, 1.5, (0, 0, 0, 90)))
        save_png(a.done(), rel)


def make_menu_pictures():
    # title bar, also the library row of the background setup (not rescaled)
    w, h = 720, 100
    a = Art(w, h, 2)
    body = a.mask().rrect(0, 0, w, h, 0)
    a.paint(body, grad_image(a.img.size, [(0, (18, 20, 52, 205)), (1, (10, 12, 34, 170))]))
    line = a.mask().rrect(0, h - 2.5, w, h, 0)
    a.paint(line, grad_image(a.img.size, [(0, (124, 92, 255, 0)), (0.25, rgba(VIOLET, 230)),
                                          (0.75, rgba(CYAN, 230)), (1, (56, 189, 248, 0))],
                             vertical=False))
    sheen = a.mask().rrect(0, 0, w, 1.2, 0)
    a.paint(sheen, (255, 255, 255, 45))
    save_png(a.done(), "menu/menu_logo.png")

    # separator: drawn at 0.96 x 1.5 (menu) and 0.9 x 1 (theme list)
    a = Art(720, 4, 2)
    a.paint(a.mask().rrect(0, 1, 720, 3, 0),
            grad_image(a.img.size, [(0, (255, 255, 255, 0)), (0.2, (255, 255, 255, 70)),
                                    (0.8, (255, 255, 255, 70)), (1, (255, 255, 255, 0))],
                       vertical=False))
    save_png(a.done(), "menu/menu_line.png")

    # style choice: a radio button, plain and chosen
    s = 64
    a = Art(s, s)
    a.shadow(a.mask().ellipse(32, 32, 24), 2, 0, 1, (0, 0, 0, 90))
    a.paint(a.mask().ellipse(32, 32, 24), (255, 255, 255, 30))
    a.paint(a.mask().ring(32, 32, 23, 3.4), (255, 255, 255, 220))
    save_png(a.done(), "menu/menu_icon_style.png")
    a = Art(s, s)
    disc = a.mask().ellipse(32, 32, 25)
    a.glow(disc, 5, rgba(CYAN, 150))
    a.paint(disc, grad_image(a.img.size, [(0, VIOLET), (1, CYAN)], angle=45))
    a.paint(a.mask().ring(32, 32, 24, 1.6), (255, 255, 255, 200))
    dot = a.mask().ellipse(32, 32, 9.5)
    a.shadow(dot, 1.2, 0, 1, (0, 0, 0, 80))
    a.paint(dot, WHITE)
    save_png(a.done(), "menu/menu_icon_style_sl.png")

    # row icons, 72 px: the menu puts its texts at twice this width, and the
    # longest text must end before the tick at x = 630
    icons = [
        ("menu/menu_icon_unlock.png", "#34d399", "#059669", lambda m, x, y, r: g_padlock(m, x, y + r * 0.08, r, True)),
        ("menu/menu_icon_lock.png", "#fb923c", "#ea580c", lambda m, x, y, r: g_padlock(m, x, y + r * 0.08, r)),
        ("menu/menu_icon_pass.png", "#60a5fa", "#2563eb", g_key),
        ("menu/menu_icon_love.png", "#f472b6", "#db2777", g_heart),
        ("menu/menu_icon_bg.png", "#a78bfa", "#7c3aed", g_picture),
        ("menu/menu_icon_rate.png", "#fcd34d", "#f59e0b", g_star),
        ("menu/menu_icon_share.png", "#22d3ee", "#0891b2", g_share),
    ]
    for rel, c0, c1, glyph in icons:
        save_png(tile(72, c0, c1, glyph=glyph, glyph_scale=0.92), rel)


def make_pattern_icons():
    # theme list icons; also the title icons of the theme and photo screens
    save_png(tile(88, "#60a5fa", "#4f46e5", glyph=g_upload, glyph_scale=0.95), "pattern/icon_upload.png")
    save_png(tile(88, "#ef4444", "#15803d", emoji_char="\U0001F384"), "pattern/icon_noel.png")       # tree
    save_png(tile(88, "#fbbf24", "#dc2626", emoji_char="\U0001F9E7"), "pattern/icon_lunar.png")      # red envelope
    save_png(tile(88, "#8b5cf6", "#1e3a8a", emoji_char="\U0001F409"), "pattern/icon_zodiac.png")     # dragon


def make_lock_icon():
    """Default node picture and photo slot frame, 170 px.

    A glass ring around a glowing centre dot, the look of a pattern node.
    As a slot frame a photo disc of radius 70 covers its middle and leaves
    the ring, and the slot's arrow points down at the dot."""
    s = 170
    c = s / 2
    a = Art(s, s)
    outside = a.mask().ellipse(c, c + 2, 81).subtract(a.mask().ellipse(c, c, 79))
    a.shadow(outside, 3, 0, 2, (0, 0, 0, 120))
    a.paint(a.mask().ellipse(c, c, 80), radial_image(a.img.size, (c * SS, c * 0.55 * SS), 110 * SS,
                                                    [(0, (255, 255, 255, 92)), (1, (200, 215, 255, 40))]))
    ring = a.mask().ring(c, c, 77, 7)
    a.glow(ring, 4, rgba(CYAN, 120))
    a.paint(ring, grad_image(a.img.size, [(0, "#ddd6fe"), (0.5, "#7dd3fc"), (1, "#c4b5fd")], angle=45))
    a.paint(a.mask().ring(c, c, 73.2, 1.2), (255, 255, 255, 140))
    a.paint(a.mask().ring(c, c, 80.8, 1.0), (255, 255, 255, 190))
    shine = a.mask().arc(c, c, 66, 200, 250, 4)
    shine.blur(1.0)
    a.paint(shine, (255, 255, 255, 120))
    dot = a.mask().ellipse(c, c, 17)
    a.glow(dot, 10, rgba(CYAN, 200))
    a.paint(dot, radial_image(a.img.size, (c * SS - 5 * SS, c * SS - 5 * SS), 22 * SS,
                              [(0, "#ffffff"), (0.6, "#e0f2fe"), (1, "#7dd3fc")]))
    save_png(a.done(), "set_pass/icon_lock.png")


def make_keypad():
    s = 156
    c = s / 2
    a = Art(s, s)
    a.paint(a.mask().ellipse(c, c, 74), (255, 255, 255, 26))
    a.paint(a.mask().ring(c, c, 73, 2.6), (255, 255, 255, 200))
    save_png(a.done(), "set_pin/bgnumber.png")
    a = Art(s, s)
    a.paint(a.mask().ellipse(c, c, 74.3), (255, 255, 255, 120))
    save_png(a.done(), "set_pin/overnumber.png")
    for rel, filled in (("set_pin/dot.png", False), ("set_pin/dot_sl.png", True)):
        a = Art(32, 32)
        if filled:
            m = a.mask().ellipse(16, 16, 12)
            a.glow(m, 2.5, (255, 255, 255, 90))
            a.paint(m, WHITE)
        else:
            a.paint(a.mask().ring(16, 16, 11, 2.4), WHITE)
        save_png(a.done(), rel)


def slide_sheet(text, frame_w, frames, rel):
    """"Slide to unlock": chevrons and a text with a light sweeping across.

    Frames sit in 2 columns of frame_w x 50, read row by row."""
    fh = 50
    cols = 2
    rows = (frames + 1) // 2
    sheet = Image.new("RGBA", (frame_w * cols, fh * rows), (0, 0, 0, 0))
    f = font(FONT_BOLD_SRC, 32 * SS)
    probe = ImageDraw.Draw(Image.new("L", (10, 10)))
    tw = probe.textlength(text, font=f) / SS
    chev_w = 48
    gap = 16
    total = chev_w + gap + tw
    x0 = (frame_w - total) / 2
    for k in range(frames):
        a = Art(frame_w, fh)
        m = a.mask()
        for i in range(3):
            g_chevron(m, x0 + 8 + i * 16, fh / 2, 11, 1, 3.2)
        ImageDraw.Draw(m.img).text(((x0 + chev_w + gap) * SS, fh / 2 * SS), text, font=f,
                                   fill=255, anchor="lm")
        a.shadow(m, 1.5, 0, 1.5, (0, 0, 10, 130))
        # base colour plus a band of light that crosses from left to right
        band_c = -70 + (frame_w + 140) * k / (frames - 1)
        xs = np.linspace(0, frame_w, frame_w * SS, dtype=np.float32)
        light = np.exp(-((xs - band_c) / 55.0) ** 2)
        alpha = (175 + 80 * light)[None, :].repeat(fh * SS, 0)
        layer = np.zeros((fh * SS, frame_w * SS, 4), dtype=np.uint8)
        layer[..., 0] = (225 + 30 * light)[None, :].astype(np.uint8)
        layer[..., 1] = (232 + 23 * light)[None, :].astype(np.uint8)
        layer[..., 2] = 255
        layer[..., 3] = alpha.astype(np.uint8)
        a.paint(m, Image.fromarray(layer, "RGBA"))
        sheet.alpha_composite(a.done(), ((k % cols) * frame_w, (k // cols) * fh))
    save_png(sheet, rel)


def make_slides():
    slide_sheet("slide to unlock", 400, 8, "set_pin/slice.png")
    slide_sheet("trượt sang phải để mở khoá", 660, 10, "set_pin/slice_tv.png")


def tick_cell(k, cell=100):
    """Frame k (0..3) of the tick drawing itself in a green disc."""
    a = Art(cell, cell)
    c = cell / 2
    grow = (0.78, 0.96, 1.0, 1.0)[k]
    r = 44 * grow
    disc = a.mask().ellipse(c, c, r)
    a.shadow(disc, 2.5, 0, 1.5, (0, 0, 0, 110))
    a.paint(disc, grad_image(a.img.size, [(0, "#4ade80"), (1, GREEN_DARK)]))
    a.paint(a.mask().ring(c, c, r - 0.8, 1.6), (255, 255, 255, 120))
    frac = (0.0, 0.32, 0.68, 1.0)[k]
    if frac > 0:
        pts = partial_polyline(check_points(c, c, 44), frac)
        m = a.mask().line(pts, 9)
        a.shadow(m, 1, 0, 1, (0, 60, 20, 100))
        a.paint(m, WHITE)
    return a.done()


def make_set_bg():
    sheet = Image.new("RGBA", (400, 100), (0, 0, 0, 0))
    for k in range(4):
        sheet.alpha_composite(tick_cell(k), (k * 100, 0))
    save_png(sheet, "set_bg/bg_frame_tick.png")

    # the OK button of the theme grid and the background setup
    s = 104
    c = s / 2
    a = Art(s, s)
    disc = a.mask().ellipse(c, c, 49)
    a.shadow(disc, 3, 0, 2, (0, 0, 0, 120), knockout=True)
    a.paint(disc, grad_image(a.img.size, [(0, (255, 255, 255, 70)), (1, (255, 255, 255, 30))]))
    a.paint(a.mask().ring(c, c, 48, 3), (255, 255, 255, 230))
    save_png(a.done(), "set_bg/bg_icon_circle.png")

    a = Art(100, 100)
    m = a.mask().line(check_points(50, 50, 44), 9)
    a.shadow(m, 1.5, 0, 1.5, (0, 0, 0, 110))
    a.paint(m, WHITE)
    save_png(a.done(), "set_bg/bg_icon_tick.png")

    # the next / previous arrow at the edges of the preview
    w, h = 60, 100
    a = Art(w, h)
    m = a.mask()
    g_chevron(m, w / 2 + 2, h / 2, 40, 1, 8)
    a.shadow(m, 3, 0, 2, (0, 0, 0, 140))
    a.paint(m, WHITE)
    save_png(a.done(), "set_bg/bg_icon_next.png")

    # frame of a background thumbnail
    w, h = 240, 400
    a = Art(w, h, 2)
    outer = a.mask().rrect(4, 4, w - 4, h - 4, 22)
    a.shadow(outer, 4, 0, 3, (0, 0, 0, 120))
    frame = a.mask().rrect(4, 4, w - 4, h - 4, 22).subtract(a.mask().rrect(12, 12, w - 12, h - 12, 16))
    a.paint(frame, WHITE)
    save_png(a.done(), "set_bg/bg_frame.png")


# --------------------------------------------------------------------------
# Full-screen backgrounds (float RGB arrays 0..1, H x W x 3)
# --------------------------------------------------------------------------

def v_gradient(stops, w=BG_W, h=BG_H):
    t = np.linspace(0, 1, h, dtype=np.float32)
    pos = [p for p, _ in stops]
    cols = np.stack([np.interp(t, pos, [rgba(c)[ch] / 255.0 for _, c in stops]) for ch in range(3)], -1)
    return np.repeat(cols[:, None, :], w, axis=1).astype(np.float32)


def value_noise(rng, w, h, cell, octaves=4, persistence=0.5):
    """Smooth fractal noise in 0..1 made by enlarging random grids."""
    total = np.zeros((h, w), dtype=np.float32)
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        c = max(2, cell / (2 ** o))
        gw, gh = int(w / c) + 3, int(h / c) + 3
        grid = (rng.random((gh, gw)) * 255).astype(np.uint8)
        big = Image.fromarray(grid, "L").resize((int(gw * c), int(gh * c)), Image.BICUBIC)
        arr = np.asarray(big, dtype=np.float32)[:h, :w] / 255.0
        total += amp * arr
        norm += amp
        amp *= persistence
    return total / norm


def smooth_noise(rng, w, h, cell, octaves=3):
    """Fractal noise with the grid of its coarse octaves blurred away.

    Made at 1/8 size, blurred there and enlarged, which is cheap and smooth."""
    f = 8
    n = value_noise(rng, w // f + 2, h // f + 2, cell / f, octaves)
    sigma = cell / (4 * f)
    r = int(3 * sigma) + 1
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    n = np.pad(n, r, mode="reflect")
    n = np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 0, n)
    n = np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 1, n)
    n = (n - n.min()) / max(1e-6, n.max() - n.min())
    img = Image.fromarray(n.astype(np.float32), "F").resize((w, h), Image.BICUBIC)
    return np.asarray(img, dtype=np.float32)


def blob(img, cx, cy, r, color, strength=1.0, mode="screen"):
    h, w, _ = img.shape
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    g = np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * r * r))[..., None] * strength
    col = np.array([rgba(color)[i] / 255.0 for i in range(3)], dtype=np.float32)
    if mode == "screen":
        return 1 - (1 - img) * (1 - g * col)
    return img * (1 - g) + col * g


def screen(img, layer):
    return 1 - (1 - img) * (1 - layer)


def layer_from_pil(layer):
    """RGBA PIL layer to premultiplied float RGB for screen blending."""
    arr = np.asarray(layer, dtype=np.float32) / 255.0
    return arr[..., :3] * arr[..., 3:4]


def over(img, layer):
    arr = np.asarray(layer, dtype=np.float32) / 255.0
    a = arr[..., 3:4]
    return img * (1 - a) + arr[..., :3] * a


def bokeh(rng, n, rmin, rmax, colors, alpha=(0.05, 0.22), blur=6, w=BG_W, h=BG_H, region=None):
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for _ in range(n):
        lay = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(lay)
        x = rng.uniform(0, w)
        y = rng.uniform(*(region or (0, h)))
        r = rng.uniform(rmin, rmax)
        col = rgba(colors[rng.randrange(len(colors))], int(255 * rng.uniform(*alpha)))
        d.ellipse([x - r, y - r, x + r, y + r], fill=col)
        edge = (col[0], col[1], col[2], min(255, int(col[3] * 1.6)))
        d.ellipse([x - r, y - r, x + r, y + r], outline=edge, width=max(1, int(r * 0.06)))
        layer = Image.alpha_composite(layer, lay)
    return layer.filter(ImageFilter.GaussianBlur(blur))


def stars(rng, n, w=BG_W, h=BG_H, ymax=None, density=None, glints=0):
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    ymax = ymax or h
    placed = 0
    while placed < n:
        x, y = rng.uniform(0, w), rng.uniform(0, ymax)
        if density is not None and rng.random() > density(x, y):
            continue
        placed += 1
        b = rng.random() ** 3
        r = 0.6 + 1.6 * b
        a = int(255 * (0.35 + 0.65 * b))
        tint = rng.choice([(255, 255, 255), (200, 220, 255), (255, 236, 210)])
        d.ellipse([x - r, y - r, x + r, y + r], fill=tint + (a,))
    soft = layer.filter(ImageFilter.GaussianBlur(0.7))
    out = Image.alpha_composite(soft, layer.filter(ImageFilter.GaussianBlur(2.5)))
    gl = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(gl)
    for _ in range(glints):
        x, y = rng.uniform(0, w), rng.uniform(0, ymax)
        ln = rng.uniform(10, 22)
        gd.line([(x - ln, y), (x + ln, y)], fill=(255, 255, 255, 150), width=2)
        gd.line([(x, y - ln), (x, y + ln)], fill=(255, 255, 255, 150), width=2)
        gd.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(255, 255, 255, 255))
    gl = gl.filter(ImageFilter.GaussianBlur(1.2))
    return Image.alpha_composite(out, gl)


def ridge(rng, w, base, amp, rough, smooth=40):
    """A mountain ridge: y of the skyline for every x."""
    pts = np.cumsum(rng.normal(0, 1, w // 4 + 4)) * rough
    pts = pts - np.linspace(pts[0], pts[-1], len(pts))
    xs = np.linspace(0, w, len(pts))
    y = np.interp(np.arange(w), xs, pts)
    k = np.ones(smooth) / smooth
    y = np.convolve(np.pad(y, smooth, mode="edge"), k, mode="same")[smooth:-smooth]
    peaks = np.zeros(w)
    for _ in range(3):
        cx, pw, ph = rng.uniform(0, w), rng.uniform(150, 380), rng.uniform(0.4, 1.0)
        peaks += ph * np.exp(-((np.arange(w) - cx) / pw) ** 2)
    return base - amp * peaks + y


def fill_below(img, ys, color_top, color_bottom, fade=2.0):
    h, w, _ = img.shape
    yy = np.arange(h, dtype=np.float32)[:, None]
    cover = np.clip((yy - ys[None, :]) / fade + 0.5, 0, 1)[..., None]
    t = np.clip((yy - ys.min()) / max(1.0, h - ys.min()), 0, 1)[..., None]
    c0 = np.array([rgba(color_top)[i] / 255 for i in range(3)], dtype=np.float32)
    c1 = np.array([rgba(color_bottom)[i] / 255 for i in range(3)], dtype=np.float32)
    col = c0 * (1 - t) + c1 * t
    return img * (1 - cover) + col * cover


def grain(img, rng, amount=0.012):
    return img + rng.normal(0, amount, img.shape[:2])[..., None].astype(np.float32)


def to_image(img):
    return Image.fromarray((np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")


def vignette(img, strength=0.35):
    h, w, _ = img.shape
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((xx - w / 2) / (w * 0.75)) ** 2 + ((yy - h / 2) / (h * 0.7)) ** 2)
    return img * (1 - strength * np.clip(d, 0, 1.4)[..., None] ** 2)


def bg_menu():
    rng = random.Random(seed_of("menu_bg"))
    nrng = np.random.default_rng(seed_of("menu_bg"))
    img = v_gradient([(0, "#0d0b2b"), (0.45, "#1d1650"), (1, "#2a0f4a")])
    img = blob(img, 150, 300, 520, "#5b3cff", 0.55)
    img = blob(img, 980, 1500, 600, "#0ea5e9", 0.40)
    img = blob(img, 800, 700, 380, "#c026d3", 0.25)
    # a few soft diagonal light beams
    yy, xx = np.mgrid[0:BG_H, 0:BG_W].astype(np.float32)
    for off, wid, s in ((-200, 90, 0.07), (250, 160, 0.05), (700, 60, 0.05)):
        d = (xx * 0.8 - yy * 0.6 - off)
        img = screen(img, (np.exp(-(d / wid) ** 2) * s)[..., None] * np.array([0.7, 0.75, 1.0], np.float32))
    img = screen(img, layer_from_pil(bokeh(rng, 38, 20, 90, ["#a78bfa", "#67e8f9", "#f0abfc"], blur=5)))
    img = screen(img, layer_from_pil(bokeh(rng, 60, 3, 10, ["#ffffff", "#c4b5fd"], (0.15, 0.5), blur=1.5)))
    img = vignette(img, 0.35)
    save_jpg(to_image(grain(img, nrng)), "menu/menu_bg.jpg")


def pine(d, x, base, height, color):
    w = height * 0.42
    tiers = 5
    for i in range(tiers):
        f0 = i / tiers
        top = base - height * (0.28 + 0.72 * (i + 1) / tiers)
        bottom = base - height * f0 * 0.78
        half = w * (1 - f0 * 0.72) * 0.5
        d.polygon([(x, top), (x - half, bottom), (x + half, bottom)], fill=color)
    d.rectangle([x - height * 0.03, base - height * 0.06, x + height * 0.03, base], fill=color)


def bg_noel():
    rng = random.Random(seed_of("noel_bg"))
    nrng = np.random.default_rng(seed_of("noel_bg"))
    img = v_gradient([(0, "#060d26"), (0.5, "#14295a"), (0.78, "#2f4f8a"), (1, "#3b5f98")])
    img = blob(img, 820, 330, 300, "#8fb4ff", 0.30)
    # the moon
    moon = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
    md = ImageDraw.Draw(moon)
    md.ellipse([760, 210, 900, 350], fill=(255, 250, 235, 255))
    md.ellipse([790, 250, 815, 275], fill=(235, 228, 210, 255))
    md.ellipse([835, 300, 850, 315], fill=(238, 232, 214, 255))
    img = screen(img, layer_from_pil(moon.filter(ImageFilter.GaussianBlur(30))) * 0.8)
    img = over(img, moon.filter(ImageFilter.GaussianBlur(1.2)))
    img = screen(img, layer_from_pil(stars(rng, 260, ymax=1200, glints=6)))
    # snowy hills, shaded blue so white text and keys stay readable
    for base, amp, top, bottom, rough in ((1560, 120, "#5a77ad", "#36538a", 2.0),
                                          (1690, 90, "#7590c2", "#4a679e", 2.5),
                                          (1820, 70, "#8ea7d3", "#5d7ab0", 2.0)):
        ys = ridge(nrng, BG_W, base, amp, rough, 60)
        img = fill_below(img, ys, top, bottom)
        if base == 1560:
            trees = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
            td = ImageDraw.Draw(trees)
            for i in range(16):
                x = rng.uniform(0, BG_W)
                yb = ys[int(min(BG_W - 1, max(0, x)))] + 30
                pine(td, x, yb, rng.uniform(110, 230), (14, 30, 62, 255))
            img = over(img, trees.filter(ImageFilter.GaussianBlur(0.8)))
        if base == 1690:
            trees = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
            td = ImageDraw.Draw(trees)
            for i in range(9):
                x = rng.uniform(0, BG_W)
                yb = ys[int(min(BG_W - 1, max(0, x)))] + 40
                pine(td, x, yb, rng.uniform(200, 320), (10, 22, 48, 255))
            img = over(img, trees.filter(ImageFilter.GaussianBlur(0.6)))
    # falling snow: small sharp flakes and large soft ones
    img = screen(img, layer_from_pil(bokeh(rng, 420, 1.5, 4.5, ["#ffffff"], (0.5, 0.95), blur=0.8)))
    img = screen(img, layer_from_pil(bokeh(rng, 40, 8, 20, ["#ffffff"], (0.25, 0.5), blur=5)))
    img = vignette(img, 0.3)
    save_jpg(to_image(grain(img, nrng)), "noel/noel_bg.jpg")


def blossom_branch(d, rng, x, y, ang, length, depth, petal, flowers):
    if depth == 0 or length < 14:
        return
    x2 = x + length * math.cos(ang)
    y2 = y + length * math.sin(ang)
    d.line([(x, y), (x2, y2)], fill=(48, 20, 14, 255), width=max(2, int(depth * 2.6)))
    if depth <= 3:
        for _ in range(2):
            t = rng.uniform(0.3, 1.0)
            flowers.append((x + (x2 - x) * t + rng.uniform(-8, 8), y + (y2 - y) * t + rng.uniform(-8, 8),
                            petal * rng.uniform(0.7, 1.2)))
    for s in (-1, 1):
        blossom_branch(d, rng, x2, y2, ang + s * rng.uniform(0.3, 0.7), length * rng.uniform(0.62, 0.8),
                       depth - 1, petal, flowers)


def draw_flowers(layer, flowers, petal_col, centre_col):
    """Five-petalled blossoms, drawn at 3 x and reduced for smooth edges."""
    big = Image.new("RGBA", (layer.width * 3, layer.height * 3), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    edge = tuple(max(0, v - 40) for v in petal_col[:3]) + (255,)
    for fx, fy, r in flowers:
        fx, fy, r = fx * 3, fy * 3, r * 3
        for i in range(5):
            a = i * 2 * math.pi / 5 + fx * 0.003
            px, py = fx + r * 0.62 * math.cos(a), fy + r * 0.62 * math.sin(a)
            d.ellipse([px - r * 0.5, py - r * 0.5, px + r * 0.5, py + r * 0.5], fill=petal_col,
                      outline=edge, width=3)
        d.ellipse([fx - r * 0.26, fy - r * 0.26, fx + r * 0.26, fy + r * 0.26], fill=centre_col)
        for i in range(7):
            a = i * 2 * math.pi / 7
            d.line([(fx, fy), (fx + r * 0.45 * math.cos(a), fy + r * 0.45 * math.sin(a))],
                   fill=centre_col, width=3)
    layer.alpha_composite(big.resize(layer.size, Image.LANCZOS))


def bg_zodiac():
    rng = random.Random(seed_of("zodiac_bg"))
    nrng = np.random.default_rng(seed_of("zodiac_bg"))
    img = v_gradient([(0, "#3b0408"), (0.45, "#7a0d14"), (1, "#2e0306")])
    img = blob(img, BG_W / 2, 900, 560, "#ff8a3d", 0.35)
    # faint gold rings and auspicious clouds
    deco = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(deco)
    gold = (245, 196, 92)
    for r in range(160, 1300, 110):
        d.ellipse([BG_W / 2 - r, 900 - r, BG_W / 2 + r, 900 + r], outline=gold + (22,), width=3)
    for i in range(12):
        a = i * math.pi / 6
        d.line([(BG_W / 2 + 160 * math.cos(a), 900 + 160 * math.sin(a)),
                (BG_W / 2 + 1300 * math.cos(a), 900 + 1300 * math.sin(a))], fill=gold + (12,), width=2)
    for _ in range(14):
        cx, cy, s = rng.uniform(0, BG_W), rng.uniform(150, 1800), rng.uniform(40, 90)
        for j in range(3):
            ox = (j - 1) * s * 0.9
            d.arc([cx + ox - s * 0.6, cy - s * 0.6, cx + ox + s * 0.6, cy + s * 0.6], 180, 360,
                  fill=gold + (40,), width=4)
            d.arc([cx + ox - s * 0.3, cy - s * 0.3, cx + ox + s * 0.3, cy + s * 0.3], 180, 360,
                  fill=gold + (30,), width=3)
        d.line([(cx - s * 1.6, cy), (cx + s * 1.6, cy)], fill=gold + (36,), width=4)
    img = over(img, deco.filter(ImageFilter.GaussianBlur(1.0)))
    # apricot blossom branches in two corners
    br = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
    bd = ImageDraw.Draw(br)
    flowers = []
    blossom_branch(bd, rng, -30, 1930, -0.62, 200, 6, 13, flowers)
    blossom_branch(bd, rng, BG_W + 30, 180, math.pi + 0.55, 170, 5, 12, flowers)
    draw_flowers(br, flowers, (255, 205, 60, 255), (200, 90, 20, 255))
    shadow = br.filter(ImageFilter.GaussianBlur(8))
    img = over(img, Image.fromarray(np.dstack([np.zeros((BG_H, BG_W, 3), np.uint8),
                                               (np.asarray(shadow)[..., 3] * 0.5).astype(np.uint8)]), "RGBA"))
    br.putalpha(br.getchannel("A").point(lambda v: int(v * 0.85)))
    img = over(img, br.filter(ImageFilter.GaussianBlur(0.7)))
    img = screen(img, layer_from_pil(bokeh(rng, 70, 3, 12, ["#ffd27a", "#ffb347"], (0.2, 0.6), blur=2)))
    img = screen(img, layer_from_pil(bokeh(rng, 20, 25, 60, ["#ffcf70"], (0.05, 0.14), blur=6)))
    img = vignette(img, 0.4)
    save_jpg(to_image(grain(img, nrng)), "zodiac/zodiac_bg.jpg")


def bg_item1():
    """Mountains at dusk."""
    rng = random.Random(seed_of("bg_item1"))
    nrng = np.random.default_rng(seed_of("bg_item1"))
    img = v_gradient([(0, "#140a33"), (0.3, "#3b1a66"), (0.52, "#a13d79"), (0.64, "#f2875c"),
                      (0.72, "#ffc27a"), (1, "#ffc27a")])
    img = blob(img, 640, 1330, 260, "#ffe2a8", 0.8)
    img = screen(img, layer_from_pil(stars(rng, 120, ymax=700)))
    layers = [(1330, 220, "#c4587e", "#a9466f", 2.6), (1440, 200, "#8f3a73", "#742c63", 3.0),
              (1560, 180, "#5c2360", "#4a1a52", 3.4), (1700, 150, "#341447", "#2a0f3b", 3.2),
              (1840, 110, "#1c0a2e", "#150722", 2.8)]
    for base, amp, top, bottom, rough in layers:
        ys = ridge(nrng, BG_W, base, amp, rough, 30)
        img = fill_below(img, ys, top, bottom)
        # a little mist at the foot of each range
        yy = np.arange(BG_H, dtype=np.float32)[:, None]
        mist = np.exp(-((yy - (base + 60)) / 70.0) ** 2) * 0.12
        img = screen(img, np.repeat(mist[..., None], BG_W, 1) * np.array([1.0, 0.75, 0.7], np.float32))
    img = vignette(img, 0.3)
    save_jpg(to_image(grain(img, nrng)), "bg/bg_item1.jpg")


def bg_item2():
    """Northern lights over a still lake."""
    rng = random.Random(seed_of("bg_item2"))
    nrng = np.random.default_rng(seed_of("bg_item2"))
    img = v_gradient([(0, "#020814"), (0.5, "#06243a"), (0.72, "#0b3a4a"), (1, "#020b14")])
    img = screen(img, layer_from_pil(stars(rng, 320, ymax=1350, glints=4)))
    yy, xx = np.mgrid[0:BG_H, 0:BG_W].astype(np.float32)
    def along_x(cell, octaves):
        row = value_noise(nrng, BG_W, 8, cell, octaves)[4]
        return np.repeat(row[None, :], BG_H, axis=0)

    for cy, amp, ph, scale in ((820, 150, 0.4, 1.0), (620, 110, 2.2, 0.38)):
        curve = cy + amp * np.sin(xx / 300.0 + ph) + 50 * np.sin(xx / 117.0 + ph * 2)
        fine = along_x(9, 3)
        coarse = along_x(70, 2)
        rays = np.clip(0.25 + 1.1 * fine * (0.4 + coarse), 0, 1.4)
        height = 110 + 300 * along_x(120, 2)  # how far each part reaches up
        rise = np.clip(curve - yy, 0, None)
        above = np.exp(-rise / height) * (yy < curve) * rays
        below = np.exp(-((yy - curve) / 22.0) ** 2)
        inten = np.maximum(below * (0.25 + 1.0 * coarse), above * 0.9) * scale
        t = np.clip(rise / 480.0, 0, 1)
        col = np.stack([0.18 + 0.6 * t, 0.98 - 0.62 * t, 0.6 + 0.3 * t], -1)
        img = screen(img, (inten[..., None] * col * 0.8).astype(np.float32))
    # far shore and its reflection
    shore = ridge(nrng, BG_W, 1440, 110, 2.2, 40)
    img = fill_below(img, shore, "#03101a", "#03101a")
    lake_top = 1450
    src_rows = np.clip(2 * lake_top - np.arange(lake_top, BG_H), 0, BG_H - 1)
    depth = np.arange(BG_H - lake_top, dtype=np.float32)[:, None, None]
    refl = img[src_rows] * 0.45 * np.exp(-depth / 260.0)
    ripple = value_noise(nrng, BG_W, BG_H - lake_top, 40, 2)
    refl = refl * (0.8 + 0.4 * ripple[..., None])
    img[lake_top:] = refl + np.array([0.01, 0.03, 0.05], np.float32)
    img[lake_top - 2:lake_top + 2] *= 0.7
    img = vignette(img, 0.35)
    save_jpg(to_image(grain(img, nrng)), "bg/bg_item2.jpg")


def bg_item3():
    """Poured colours: a mesh of saturated hues, swirled."""
    rng = random.Random(seed_of("bg_item3"))
    nrng = np.random.default_rng(seed_of("bg_item3"))
    yy, xx = np.mgrid[0:BG_H, 0:BG_W].astype(np.float32)
    # warp the coordinates first so the mesh flows
    n1 = smooth_noise(nrng, BG_W, BG_H, 520)
    n2 = smooth_noise(nrng, BG_W, BG_H, 520)
    wx = xx + (n1 - 0.5) * 520
    wy = yy + (n2 - 0.5) * 520
    points = [(120, 150, "#1e1b4b"), (950, 250, "#312e81"), (300, 700, "#db2777"),
              (900, 900, "#7c3aed"), (150, 1250, "#f97316"), (700, 1350, "#e11d48"),
              (1000, 1700, "#4c1d95"), (250, 1850, "#be185d"), (560, 1050, "#fb923c")]
    num = np.zeros((BG_H, BG_W, 3), np.float32)
    den = np.zeros((BG_H, BG_W, 1), np.float32)
    for px, py, col in points:
        wgt = 1.0 / (((wx - px) ** 2 + (wy - py) ** 2) / 1e4 + 1.0) ** 2.2
        num += wgt[..., None] * np.array([rgba(col)[i] / 255 for i in range(3)], np.float32)
        den += wgt[..., None]
    img = num / den
    # silky folds: light and shade along the warped contours
    fold = np.sin((wx * 0.6 + wy) / 95.0 + n1 * 6.0)
    img = img * (0.88 + 0.12 * fold[..., None])
    lines = Image.new("RGBA", (BG_W, BG_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(lines)
    for i in range(4):
        y0 = 760 + i * 240 + rng.uniform(-40, 40)
        pts = [(x, y0 + 120 * math.sin(x / 260.0 + i * 1.3) + 45 * math.sin(x / 97.0 + i))
               for x in range(-20, BG_W + 40, 10)]
        d.line(pts, fill=(255, 236, 245, 80), width=3)
    img = screen(img, layer_from_pil(lines.filter(ImageFilter.GaussianBlur(1.2))))
    img = screen(img, layer_from_pil(lines.filter(ImageFilter.GaussianBlur(14))) * 0.9)
    img = screen(img, layer_from_pil(bokeh(rng, 12, 2, 5, ["#ffffff", "#fed7aa"], (0.2, 0.45), blur=1.2)))
    # darker at the top, where the clock is
    img = img * np.linspace(0.8, 1.0, BG_H, dtype=np.float32)[:, None, None]
    img = vignette(img, 0.3)
    save_jpg(to_image(grain(img, nrng)), "bg/bg_item3.jpg")


def bg_item4():
    """The Milky Way."""
    rng = random.Random(seed_of("bg_item4"))
    nrng = np.random.default_rng(seed_of("bg_item4"))
    img = v_gradient([(0, "#03030c"), (0.5, "#0a0a22"), (1, "#05040f")])
    yy, xx = np.mgrid[0:BG_H, 0:BG_W].astype(np.float32)
    d = (xx * 0.87 - yy * 0.5 + 400) / 1.0
    band = np.exp(-(d / 330.0) ** 2)
    clouds = value_noise(nrng, BG_W, BG_H, 260, 5, 0.55)
    dust = value_noise(nrng, BG_W, BG_H, 150, 4, 0.6)
    dens = band * np.clip(clouds * 1.6 - 0.35, 0, 1.5)
    dens *= np.clip(1.25 - np.clip(dust - 0.45, 0, 1) * 3.0 * np.exp(-(d / 120.0) ** 2), 0.15, 1)
    t = np.clip(clouds, 0, 1)
    col = np.stack([0.55 + 0.4 * t, 0.45 + 0.25 * t, 0.85 - 0.2 * t], -1)
    img = screen(img, (dens[..., None] * col * 0.7).astype(np.float32))
    img = blob(img, 560, 1000, 260, "#ffd6a8", 0.22)
    img = blob(img, 250, 500, 400, "#5b3fd6", 0.18)

    def density(x, y):
        dd = x * 0.87 - y * 0.5 + 400
        return 0.25 + 0.75 * math.exp(-(dd / 360.0) ** 2)

    img = screen(img, layer_from_pil(stars(rng, 1500, density=density, glints=9)))
    # a dark hill line at the very bottom
    ys = ridge(nrng, BG_W, 1840, 70, 1.5, 60)
    img = fill_below(img, ys, "#040410", "#020208")
    img = vignette(img, 0.3)
    save_jpg(to_image(grain(img, nrng, 0.01)), "bg/bg_item4.jpg")


def bg_item5():
    """Default lock background: calm ribbons of light over deep blue."""
    rng = random.Random(seed_of("bg_item5"))
    nrng = np.random.default_rng(seed_of("bg_item5"))
    img = v_gradient([(0, "#070b24"), (0.45, "#0f2150"), (0.8, "#124a6e"), (1, "#0e5d73")])
    img = blob(img, 900, 300, 420, "#4338ca", 0.35)
    img = blob(img, 150, 1500, 500, "#0891b2", 0.35)
    xs = np.arange(BG_W, dtype=np.float32)
    yy = np.arange(BG_H, dtype=np.float32)[:, None]
    ribbons = [(1180, 150, 0.0, "#22d3ee", 0.22), (1300, 120, 1.3, "#818cf8", 0.2),
               (1420, 140, 2.5, "#2dd4bf", 0.2), (1540, 110, 3.7, "#a78bfa", 0.18),
               (1660, 130, 4.6, "#38bdf8", 0.2)]
    for base, amp, ph, col, s in ribbons:
        c = np.array([rgba(col)[i] / 255 for i in range(3)], np.float32)
        top = base + amp * np.sin(xs / 300.0 + ph) + 40 * np.sin(xs / 131.0 + ph * 1.7)
        thick = 90 + 50 * np.sin(xs / 240.0 + ph * 0.5)
        rel = (yy - top[None, :]) / thick[None, :]
        body = np.clip(1 - rel, 0, 1) * (rel > 0) * s
        edge = np.exp(-((yy - top[None, :]) / 2.2) ** 2) * 0.55
        glow = np.exp(-((yy - top[None, :]) / 18.0) ** 2) * 0.18
        img = screen(img, ((body + edge + glow)[..., None] * c).astype(np.float32))
    img = screen(img, layer_from_pil(bokeh(rng, 60, 2, 7, ["#ffffff", "#a5f3fc"], (0.2, 0.6), blur=1.2,
                                           region=(900, 1900))))
    img = screen(img, layer_from_pil(bokeh(rng, 18, 30, 70, ["#67e8f9", "#c4b5fd"], (0.04, 0.1), blur=6)))
    img = screen(img, layer_from_pil(stars(rng, 90, ymax=900)) * 0.8)
    img = vignette(img, 0.3)
    save_jpg(to_image(grain(img, nrng)), "bg/bg_item5.jpg")


# --------------------------------------------------------------------------
# Themes
# --------------------------------------------------------------------------

# The Noel theme's 40 lock items, in file order noel_icon1 .. noel_icon40.
NOEL_ITEMS = [
    "\U0001F384",  # Christmas tree
    "\U0001F385",  # Santa Claus
    "\U0001F936",  # Mrs. Claus
    "\u26F8",      # ice skate
    "\u26C4",      # snowman without snow
    "\u2603",      # snowman with snow
    "\u2744",      # snowflake
    "\U0001F381",  # wrapped gift
    "\U0001F514",  # bell
    "\U0001F56F",  # candle
    "\U0001F98C",  # deer
    "\U0001F36A",  # cookie
    "\U0001F95B",  # glass of milk
    "\U0001F9E6",  # socks
    "\U0001F31F",  # glowing star
    "\U0001F380",  # ribbon
    "\U0001F9E3",  # scarf
    "\U0001F9E4",  # gloves
    "\U0001F36C",  # candy
    "\U0001F36D",  # lollipop
    "\U0001F6F7",  # sled
    "\U0001F9F8",  # teddy bear
    "\U0001F47C",  # baby angel
    "\U0001F332",  # evergreen tree
    "\U0001F427",  # penguin
    "\U0001F43B\u200D\u2744\uFE0F",  # polar bear
    "\u2615",      # hot beverage
    "\U0001F967",  # pie
    "\U0001F370",  # shortcake
    "\U0001F942",  # clinking glasses
    "\U0001F54A",  # dove
    "\u26EA",      # church
    "\U0001F3BA",  # trumpet
    "\U0001F941",  # drum
    "\U0001F682",  # locomotive
    "\U0001F328",  # cloud with snow
    "\U0001F36B",  # chocolate bar
    "\U0001F989",  # owl
    "\U0001F9C1",  # cupcake
    "\U0001F388",  # balloon
]

# The New Year theme's 12 lock items, tet_icon1 .. tet_icon12.
TET_ITEMS = [
    "\U0001F9E7",  # red envelope (li xi)
    "\U0001F3EE",  # red paper lantern
    "\U0001F9E8",  # firecracker
    "\U0001F338",  # peach blossom
    "\U0001F33C",  # apricot blossom
    "\U0001F34A",  # kumquat
    "\U0001F349",  # watermelon
    "\U0001F38D",  # bamboo pole
    "\U0001FAAD",  # folding fan
    "\U0001F375",  # tea
    "\U0001FAB7",  # lotus
    "\U0001F432",  # dragon face
]

# The twelve animals in their order: rat, buffalo, tiger, cat, dragon, snake,
# horse, goat, monkey, rooster, dog, pig.
ZODIAC_ITEMS = [
    "\U0001F400", "\U0001F403", "\U0001F405", "\U0001F408", "\U0001F409", "\U0001F40D",
    "\U0001F40E", "\U0001F410", "\U0001F412", "\U0001F413", "\U0001F415", "\U0001F416",
]


def medallion(ch, size=256):
    """A zodiac item: the animal on a round red-and-gold medallion."""
    a = Art(size, size, 2)
    c = size / 2
    r = size / 2 - 10
    disc = a.mask().ellipse(c, c, r)
    a.shadow(disc, 5, 0, 4, (0, 0, 0, 120))
    a.paint(disc, radial_image(a.img.size, (c * 2, c * 1.4), r * 2.2,
                               [(0, "#c81e2a"), (0.7, "#8d0f18"), (1, "#5e0910")]))
    a.paint(a.mask().ring(c, c, r - 5, 8), grad_image(a.img.size, [(0, "#fff0b8"), (0.5, "#e0a93a"),
                                                                  (1, "#fbe3a0")], angle=60))
    a.paint(a.mask().ring(c, c, r - 17, 2), (245, 200, 100, 200))
    for i in range(12):
        ang = math.radians(i * 30 - 90)
        a.paint(a.mask().ellipse(c + (r - 17) * math.cos(ang), c + (r - 17) * math.sin(ang), 3.2),
                (255, 225, 140, 255))
    img = a.done()
    e = with_shadow(emoji(ch, int(size * 0.62)), 8, blur=4, dy=3, alpha=0.5)
    img.alpha_composite(e, ((size - e.width) // 2, (size - e.height) // 2 + 2))
    return img


def title_bar_noel():
    w, h = 720, 100
    a = Art(w, h, 2)
    body = a.mask().rrect(0, 0, w, h, 0)
    a.paint(body, grad_image(a.img.size, [(0, (20, 83, 45, 235)), (1, (12, 52, 30, 215))]))
    # a red ribbon along the bottom edge
    a.paint(a.mask().rrect(0, h - 7, w, h - 2, 0), (200, 30, 45, 255))
    a.paint(a.mask().rrect(0, h - 7, w, h - 6, 0), (255, 255, 255, 70))
    a.paint(a.mask().rrect(0, h - 2, w, h, 0), (245, 200, 100, 255))
    # snow lying along the top edge
    rng = random.Random(seed_of("noel_logo"))
    snow = a.mask().rrect(0, 0, w, 9, 0)
    x = 0
    while x < w + 20:
        rr = rng.uniform(7, 14)
        snow.ellipse(x, 6, rr, rr * 0.7)
        x += rr * 1.4
    a.shadow(snow, 1.5, 0, 2, (0, 30, 10, 120))
    a.paint(snow, "#f4f8ff")
    flakes = a.mask()
    for _ in range(22):
        fx, fy, fr = rng.uniform(100, 700), rng.uniform(24, 84), rng.uniform(1.0, 2.4)
        flakes.ellipse(fx, fy, fr)
    a.paint(flakes, (255, 255, 255, 110))
    img = a.done()
    for ch, x, y, box in (("\U0001F514", 640, 52, 46), ("\U0001F384", 690, 54, 50)):
        e = with_shadow(emoji(ch, box), 4, 2, 2, 0.4)
        img.alpha_composite(e, (int(x - e.width / 2), int(y - e.height / 2)))
    save_png(img, "noel/noel_logo.png")


def title_bar_zodiac():
    w, h = 720, 100
    a = Art(w, h, 2)
    body = a.mask().rrect(0, 0, w, h, 0)
    a.paint(body, grad_image(a.img.size, [(0, (122, 14, 22, 240)), (1, (82, 8, 14, 225))]))
    gold = grad_image(a.img.size, [(0, "#fbe3a0"), (0.5, "#e0a93a"), (1, "#fbe3a0")], vertical=False)
    a.paint(a.mask().rrect(0, 4, w, 6, 0), gold)
    a.paint(a.mask().rrect(0, h - 7, w, h - 4, 0), gold)
    a.paint(a.mask().rrect(0, h - 2, w, h, 0), gold)
    # a faint key-fret band
    fret = a.mask()
    for x in range(0, w, 28):
        fret.line([(x, 88), (x, 80), (x + 14, 80), (x + 14, 86), (x + 8, 86)], 1.4, caps=False)
    a.paint(fret, (245, 200, 100, 90))
    img = a.done()
    for ch, x, y, box in (("\U0001F3EE", 648, 46, 44), ("\U0001F3EE", 694, 46, 44)):
        e = with_shadow(emoji(ch, box), 4, 2, 2, 0.4)
        img.alpha_composite(e, (int(x - e.width / 2), int(y - e.height / 2)))
    save_png(img, "zodiac/zodiac_logo.png")


def make_themes():
    title_bar_noel()
    title_bar_zodiac()
    for i, ch in enumerate(NOEL_ITEMS, 1):
        save_png(node_picture(ch), "noel/noel_icon%d.png" % i)
    for i, ch in enumerate(TET_ITEMS, 1):
        save_png(node_picture(ch), "tet/tet_icon%d.png" % i)
    for i, ch in enumerate(ZODIAC_ITEMS, 1):
        save_png(medallion(ch), "zodiac/zodiac_icon%d.png" % i)


# --------------------------------------------------------------------------
# Fonts
# --------------------------------------------------------------------------

# Every text that the program draws in its two fonts, in both languages,
# plus the month names, the calendar lines and the formats' fixed parts.
TEXTS = [
    "VELMORA", "KHÓA MÀN HÌNH", "Not password!", "Không có mật khẩu!",
    "Deactive lock screen", "Huỷ kích hoạt", "Active lock screen", "Kích hoạt khóa",
    "Password", "Mật khẩu", "Pattern", "Mẫu", "Background", "Hình nền", "Rate",
    "Share", "Chia sẻ", "Hình ảnh", "Iphone", "SETTING PASSWORD", "CÀI ĐẶT MẬT KHẨU",
    "Confirm password", "Xác nhận mật khẩu", "Draw a new pattern to unlock",
    "Vẽ 1 hình mẫu mới làm mật khẩu", "Confirm password again", "Xác nhận lại mật khẩu",
    "Wrong password!", "Mật khẩu sai!", "Press any key to unlock screen",
    "Chạm vào màn hình để mở khoá", "Enter password", "Nhập mật khẩu", "Delete", "Xoá",
    "Delete All", "Xoá hết", "PATTERN", "MẪU", "BACKGROUND", "HÌNH NỀN", "Library photo",
    "Thư viện ảnh", "Touch screen", "Chạm màn hình để chọn ảnh", "No conection network!",
    "Không có kết nối mạng!", "Upload your photo", "Hình ảnh của bạn", "Noel", "New Year",
    "Tết", "Zodiac", "12 con giáp", "NOEL", "NEW YEAR", "TẾT", "ZODIAC", "12 CON GIÁP",
    "Select item for lock", "Chọn hình ảnh", "My photo", "Not created img",
    "Không tạo được ảnh!", "Loadding image...",
    "January", "Fabruary", "March", "April", "May", "June", "July", "August", "September",
    "Octorber", "November", "December", "Tháng 1", "Tháng 12",
    "19/10/2014 Âm Lịch", "Hôm nay là mùng 4 Tết.", "Chúc mừng năm mới.", "Hôm nay là 30 Tết.",
    "Còn 45 ngày nữa là Tết.", "07:05", "05 Fabruary, 2016",
    "slide to unlock", "trượt sang phải để mở khoá", "OK",
]

# Every Vietnamese letter with every tone, upper and lower case.
_VI_BASE = "aăâeêioôơuưy"
_VI_TONES = ["\u0300", "\u0301", "\u0303", "\u0309", "\u0323", ""]


def vietnamese_letters():
    import unicodedata
    out = set("đĐ")
    for b in _VI_BASE:
        for t in _VI_TONES:
            for ch in (b, b.upper()):
                out.add(unicodedata.normalize("NFC", ch + t))
    return out


def font_charset(path):
    """The code points that a font file maps, as fontconfig reads them."""
    ranges = subprocess.run(["fc-query", "--format", "%{charset}", str(path)], check=True,
                            capture_output=True, text=True).stdout.split()
    cps = set()
    for r in ranges:
        lo, _, hi = r.partition("-")
        cps.update(range(int(lo, 16), int(hi or lo, 16) + 1))
    return cps


def check_coverage(path):
    cps = font_charset(path)
    needed = set(ch for t in TEXTS for ch in t) | vietnamese_letters()
    needed |= set(chr(c) for c in range(0x20, 0x7F))
    missing = sorted(ch for ch in needed if len(ch) == 1 and ord(ch) not in cps)
    if missing:
        raise SystemExit("%s lacks glyphs for: %s" % (path, " ".join("U+%04X" % ord(c) for c in missing)))
    return len(needed)


def font_sheet(path):
    """Every checked text in both fonts, to look at the accents."""
    reg, bold = font(RES / FONT_REGULAR, 30), font(RES / FONT_BOLD, 30)
    letters = "".join(sorted(vietnamese_letters()))
    lines = TEXTS + [letters[i:i + 24] for i in range(0, len(letters), 24)]
    per_col = (len(lines) + 1) // 2
    out = Image.new("RGB", (2300, 40 + per_col * 44), (20, 26, 52))
    d = ImageDraw.Draw(out)
    for i, t in enumerate(lines):
        x = 20 + (i // per_col) * 1140
        y = 20 + (i % per_col) * 44
        d.text((x, y), t, font=reg, fill="white")
        d.text((x + 560, y), t, font=bold, fill=(255, 214, 120))
    out.save(path)


def make_fonts():
    for src, rel in ((FONT_REGULAR_SRC, FONT_REGULAR), (FONT_BOLD_SRC, FONT_BOLD)):
        n = check_coverage(src)
        dst = RES / rel
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, dst)
        print("  %s <- %s (%d characters checked)" % (rel, src.name, n))


# --------------------------------------------------------------------------
# Sound
# --------------------------------------------------------------------------

def make_click():
    """A short soft click: a damped knock with a little bright noise."""
    rate = 44100
    n = int(rate * 0.045)
    t = np.arange(n, dtype=np.float64) / rate
    rng = np.random.default_rng(seed_of("touch"))
    noise = rng.normal(0, 1, n)
    # a gentle band-pass of the noise: difference of two smoothings
    k1, k2 = np.ones(3) / 3, np.ones(12) / 12
    noise = np.convolve(noise, k1, "same") - np.convolve(noise, k2, "same")
    body = (0.55 * np.sin(2 * np.pi * 1150 * t) * np.exp(-t / 0.0055)
            + 0.25 * np.sin(2 * np.pi * 2300 * t + 0.6) * np.exp(-t / 0.0028)
            + 0.35 * noise * np.exp(-t / 0.0018))
    attack = np.clip(t / 0.0007, 0, 1)
    release = np.clip((t[-1] - t) / 0.01, 0, 1)
    sig = body * attack * release
    sig = sig / np.max(np.abs(sig)) * 0.32  # about -10 dBFS: soft
    pcm = (sig * 32767).astype("<i2").tobytes()
    OUT.mkdir(parents=True, exist_ok=True)
    wav = OUT / "touch.wav"
    with wave.open(str(wav), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    dst = RES / "sound" / "touch.mp3"
    dst.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "96", "-q", "2",
                    str(wav), str(dst)], check=True)


# --------------------------------------------------------------------------
# Licences
# --------------------------------------------------------------------------

def debian_license_text(copyright_file, license_name):
    """The text of one licence of a Debian copyright file: the body that
    follows a "License: NAME" line (a Files stanza may name it without one)."""
    lines = Path(copyright_file).read_text(encoding="utf-8").splitlines()
    for i, ln in enumerate(lines):
        if not ln.startswith("License:") or ln.split(":", 1)[1].strip() != license_name:
            continue
        out = []
        for body in lines[i + 1:]:
            if not body.startswith(" "):
                break
            out.append("" if body.strip() == "." else body[1:])
        if out:
            return "\n".join(out).strip()
    raise SystemExit("no text for licence %s in %s" % (license_name, copyright_file))


def debian_copyright_of(copyright_file, files="*"):
    lines = Path(copyright_file).read_text(encoding="utf-8").splitlines()
    for i, ln in enumerate(lines):
        if ln.split(":", 1)[0] == "Files" and ln.split(":", 1)[1].strip() in (files,):
            holders = []
            for nxt in lines[i + 1:]:
                if nxt.startswith("Copyright:"):
                    holders.append(nxt.split(":", 1)[1].strip())
                elif nxt.startswith(" ") and holders and not nxt.strip() == ".":
                    holders.append(nxt.strip())
                elif nxt.startswith("License:"):
                    return holders
    return []


def make_licenses():
    qs = "/usr/share/doc/fonts-quicksand/copyright"
    em = "/usr/share/doc/fonts-noto-color-emoji/copyright"
    qs_holders = debian_copyright_of(qs, "*")
    em_holders = debian_copyright_of(em, "fonts/*")
    qs_text = debian_license_text(qs, "OFL-1.1")
    em_text = debian_license_text(em, "SIL-1.1")
    parts = [
        "Licences of the files under resources/",
        "=====================================",
        "",
        "fonts/UTM Duepuntozero_1.ttf      Quicksand Regular, unmodified copy",
        "fonts/UTM DuepuntozeroBold_1.ttf  Quicksand Bold, unmodified copy",
        "  Copyright: " + "; ".join(qs_holders),
        "  Licence: SIL Open Font License 1.1 (text below).",
        "",
        "Lock-item pictures (noel/noel_icon*.png, tet/tet_icon*.png, zodiac/zodiac_icon*.png),",
        "the theme icons (pattern/icon_noel.png, icon_lunar.png, icon_zodiac.png) and the",
        "decorations of noel/noel_logo.png and zodiac/zodiac_logo.png contain colour emoji",
        "from Noto Color Emoji.",
        "  Copyright: " + "; ".join(em_holders),
        "  Licence: SIL Open Font License 1.1 (text below).",
        "",
        "Everything else under resources/ (all other pictures, and the parts of the",
        "pictures above that are not emoji, and sound/touch.mp3) is drawn or synthesised",
        "by tools/gen_assets.py for this project and is distributed with it.",
        "",
        "",
        "Quicksand: SIL Open Font License 1.1",
        "------------------------------------",
        "",
        qs_text,
        "",
        "",
        "Noto Color Emoji: SIL Open Font License 1.1",
        "-------------------------------------------",
        "",
        em_text,
        "",
    ]
    (RES / "LICENSES").write_text("\n".join(parts), encoding="utf-8")


# --------------------------------------------------------------------------
# Checks, contact sheet and screen mock-ups
# --------------------------------------------------------------------------

# Every file that the resource tables name, with the size of each picture
# whose cells the screens cut at fixed pixel offsets.
TABLE_PATHS = [
    "common/progress.png", "common/toast.png", "arrow.png", "frame_touch.png", "package.png",
    "bongno.png", "bubble.png", "bt_back.png", "bt_back_sl.png", "bt_set.png", "bt_set_sl.png",
    "bt_ok.png", "bt_ok_sl.png", "menu/menu_bg.jpg", "menu/menu_logo.png",
    "menu/menu_icon_style.png", "menu/menu_icon_style_sl.png", "menu/menu_icon_unlock.png",
    "menu/menu_icon_lock.png", "menu/menu_icon_pass.png", "menu/menu_icon_love.png",
    "menu/menu_icon_bg.png", "menu/menu_icon_rate.png", "menu/menu_icon_share.png",
    "menu/menu_line.png", "set_pass/icon_lock.png", "set_pin/bgnumber.png", "set_pin/dot.png",
    "set_pin/dot_sl.png", "set_pin/overnumber.png", "set_pin/slice.png", "set_pin/slice_tv.png",
    "pattern/icon_upload.png", "pattern/icon_noel.png", "pattern/icon_lunar.png",
    "pattern/icon_zodiac.png", "set_bg/bg_frame.png", "set_bg/bg_frame_tick.png",
    "set_bg/bg_icon_circle.png", "set_bg/bg_icon_tick.png", "set_bg/bg_icon_next.png",
    "noel/noel_bg.jpg", "zodiac/zodiac_bg.jpg", "bg/bg_item1.jpg", "bg/bg_item2.jpg",
    "bg/bg_item3.jpg", "bg/bg_item4.jpg", "bg/bg_item5.jpg", "noel/noel_logo.png",
    "zodiac/zodiac_logo.png", "sound/touch.mp3", FONT_REGULAR, FONT_BOLD,
] + ["noel/noel_icon%d.png" % i for i in range(1, 41)] \
  + ["tet/tet_icon%d.png" % i for i in range(1, 13)] \
  + ["zodiac/zodiac_icon%d.png" % i for i in range(1, 13)]

SHEET_SIZES = {
    "bongno.png": (960, 384),                # 5 x 2 cells of 192
    "common/progress.png": (360, 360),       # 3 x 3 cells of 120
    "set_pin/slice.png": (800, 200),         # 8 frames of 400 x 50, 2 columns
    "set_pin/slice_tv.png": (1320, 250),     # 10 frames of 660 x 50, 2 columns
    "set_bg/bg_frame_tick.png": (400, 100),  # 4 cells of 100
    "menu/menu_logo.png": (720, 100),        # drawn unscaled as a full-width bar
}


def check_outputs():
    missing = [p for p in TABLE_PATHS if not (RES / p).is_file()]
    if missing:
        raise SystemExit("not generated: " + ", ".join(missing))
    for rel, size in SHEET_SIZES.items():
        got = Image.open(RES / rel).size
        if got != size:
            raise SystemExit("%s is %s, expected %s" % (rel, got, size))
    total = sum(f.stat().st_size for f in RES.rglob("*") if f.is_file())
    return total


def checker(w, h, s=12):
    yy, xx = np.mgrid[0:h, 0:w]
    c = ((xx // s + yy // s) % 2).astype(np.uint8)
    arr = np.where(c[..., None] == 1, np.array([58, 58, 76], np.uint8), np.array([44, 44, 58], np.uint8))
    return Image.fromarray(arr.astype(np.uint8), "RGB").convert("RGBA")


def contact_sheet(path):
    label_font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13)
    sheet_w = 2000
    pad = 14
    row_h = 190
    items = []
    for rel in PICTURES:
        img = Image.open(RES / rel).convert("RGBA")
        s = min(row_h / img.height, 640 / img.width, 2.0)
        if rel.endswith(".jpg"):
            s = 400 / img.height
        tw, th = max(1, int(img.width * s)), max(1, int(img.height * s))
        items.append((rel, img.resize((tw, th), Image.LANCZOS), img.size))
    # shelf layout
    rows, cur, cur_w = [], [], pad
    for it in items:
        w = max(it[1].width, 120) + pad
        if cur and cur_w + w > sheet_w:
            rows.append(cur)
            cur, cur_w = [], pad
        cur.append(it)
        cur_w += w
    if cur:
        rows.append(cur)
    heights = [max(it[1].height for it in r) + 40 for r in rows]
    out = Image.new("RGBA", (sheet_w, sum(heights) + pad), (24, 24, 32, 255))
    d = ImageDraw.Draw(out)
    y = pad
    for r, hh in zip(rows, heights):
        x = pad
        for rel, thumb, size in r:
            cw = max(thumb.width, 120)
            out.paste(checker(cw, thumb.height), (x, y))
            out.alpha_composite(thumb, (x + (cw - thumb.width) // 2, y))
            d.text((x, y + thumb.height + 4), rel, font=label_font, fill=(220, 220, 235))
            d.text((x, y + thumb.height + 19), "%d x %d" % size, font=label_font, fill=(150, 150, 170))
            x += cw + pad
        y += hh
    out.convert("RGB").save(path)


class Mock:
    """A rough stand-in for a screen, in design points (origin bottom left)."""

    def __init__(self, bg=None):
        self.img = Image.new("RGBA", (720, 1200), (0, 0, 0, 255))
        if bg:
            self.cover(bg)

    def pic(self, rel):
        return Image.open(RES / rel).convert("RGBA")

    def cover(self, rel, box=(720, 1200), at=(360, 600)):
        p = self.pic(rel)
        s = max(box[0] / p.width, box[1] / p.height)
        self.put(p, at[0], at[1], s)

    def put(self, p, x, y, sx=1.0, sy=None, anchor=(0.5, 0.5), rot=0.0, opacity=1.0):
        if isinstance(p, str):
            p = self.pic(p)
        sy = sx if sy is None else sy
        w, h = max(1, int(round(p.width * sx))), max(1, int(round(p.height * sy)))
        p = p.resize((w, h), Image.LANCZOS)
        if opacity < 1:
            p.putalpha(p.getchannel("A").point(lambda v: int(v * opacity)))
        # pad so that the anchor is the centre, then turn clockwise
        ax, ay = anchor[0] * w, (1 - anchor[1]) * h
        pw, ph = int(2 * max(ax, w - ax)) + 2, int(2 * max(ay, h - ay)) + 2
        padded = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
        padded.paste(p, (int(pw / 2 - ax), int(ph / 2 - ay)))
        if rot:
            padded = padded.rotate(-rot, resample=Image.BICUBIC, expand=True)
        X, Y = x, 1200 - y
        self.img.alpha_composite(padded, (int(round(X - padded.width / 2)), int(round(Y - padded.height / 2))))

    def text(self, s, bold, size, x, y, color=WHITE, anchor=(0.5, 0.5), width=None):
        f = font(RES / (FONT_BOLD if bold else FONT_REGULAR), size)
        lines = s.split("\n")
        tmp = ImageDraw.Draw(Image.new("L", (1, 1)))
        asc, desc = f.getmetrics()
        lh = asc + desc
        tw = int(max(tmp.textlength(ln, font=f) for ln in lines)) + 4
        th = lh * len(lines)
        lay = Image.new("RGBA", (tw, th), (0, 0, 0, 0))
        d = ImageDraw.Draw(lay)
        for i, ln in enumerate(lines):
            d.text((tw / 2, i * lh), ln, font=f, fill=rgba(color), anchor="ma")
        self.put(lay, x, y, anchor=anchor)
        return tw, th

    def rect(self, color):
        self.img.alpha_composite(Image.new("RGBA", self.img.size, rgba(color)))

    def cell(self, rel, k, cw, ch, cols):
        p = self.pic(rel)
        return p.crop(((k % cols) * cw, (k // cols) * ch, (k % cols) * cw + cw, (k // cols) * ch + ch))

    def save(self, name):
        OUT.mkdir(parents=True, exist_ok=True)
        self.img.convert("RGB").save(OUT / name)
        return self.img


def stretched_arrow(length):
    p = Image.open(RES / "arrow.png").convert("RGBA")
    cap = p.crop((5, 0, p.width, p.height))
    body_w = max(0, int(round(length - cap.width)))
    out = Image.new("RGBA", (body_w + cap.width, p.height), (0, 0, 0, 0))
    if body_w:
        out.paste(p.crop((0, 0, 5, p.height)).resize((body_w, p.height)), (0, 0))
    out.paste(cap, (body_w, 0))
    return out


NODES = [(135 + 225 * (i % 3), 800 - 225 * (i // 3)) for i in range(9)]


def mock_segment(m, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    deg = math.atan2(dx, dy) * 180 / 3.14
    m.put(stretched_arrow(math.hypot(dx, dy)), a[0], a[1], anchor=(0, 0.5), rot=deg - 90)


def mock_item(m, rel, x, y, extra=1.0):
    p = m.pic(rel)
    s = max(170 / p.width, 170 / p.height) * extra
    m.put(p, x, y, s)


def make_mockups():
    # pattern lock screen, drawing in progress
    m = Mock("bg/bg_item5.jpg")
    joined = [0, 1, 4]
    for a_i, b_i in zip(joined, joined[1:]):
        mock_segment(m, NODES[a_i], NODES[b_i])
    mock_segment(m, NODES[4], (470, 430))
    for i, (x, y) in enumerate(NODES):
        mock_item(m, "noel/noel_icon%d.png" % (i * 4 + 1), x, y, 0.8)
        if i not in joined:
            m.put("bubble.png", x, y, 0.6)
    for i, k in ((0, 9), (1, 9), (4, 4)):
        m.put(m.cell("bongno.png", k, 192, 192, 5), NODES[i][0], NODES[i][1])
    tw, th = m.text("09:41", False, 150, 0, 0, (0, 0, 0, 0))
    m.text("09:41", False, 150, 360 - tw / 2, 1100, anchor=(0, 0.5))
    m.text("24 Tháng 12, 2024", True, 48, 360, 1100 - th / 2)
    m.text("24/11/2024 Âm Lịch", True, 40, 360, 1100 - th / 2 - 50, (167, 11, 11))
    m.text("Còn 36 ngày nữa là Tết.", True, 60, 360, 135)
    m.save("mock_lock_pattern.png")

    # the same screen with no pattern: hint and a lunar greeting
    m = Mock("bg/bg_item1.jpg")
    for i, (x, y) in enumerate(NODES):
        mock_item(m, "tet/tet_icon%d.png" % (i + 1), x, y, 0.8)
        m.put("bubble.png", x, y, 0.6)
    tw, th = m.text("07:05", False, 150, 0, 0, (0, 0, 0, 0))
    m.text("07:05", False, 150, 360 - tw / 2, 1100, anchor=(0, 0.5))
    m.text("31 January, 2014", True, 48, 360, 1100 - th / 2)
    m.text("Press any key to unlock screen", False, 48, 360, 220, (255, 0, 0))
    m.text("Hôm nay là mùng 1 Tết.\nChúc mừng năm mới.", True, 60, 360, 135)
    m.save("mock_lock_pattern_tet.png")

    # phone-style clock page
    for name, bg, sheet, fw, k in (("mock_clock_en.png", "bg/bg_item2.jpg", "set_pin/slice.png", 400, 3),
                                    ("mock_clock_vi.png", "bg/bg_item4.jpg", "set_pin/slice_tv.png", 660, 4)):
        m = Mock(bg)
        m.rect((0, 0, 0, 50))
        tw, th = m.text(" ", False, 156, 0, 0, (0, 0, 0, 0))
        m.text("21:30", False, 156, 360, 1010)
        m.text("05 Fabruary, 2016" if "en" in name else "05 Tháng 2, 2016", True, 50, 360, 1010 - th / 2 - 10)
        if "vi" in name:
            m.text("27/12/2015 Âm Lịch", True, 42, 360, 1010 - th / 2 - 70, (167, 11, 11))
            m.text("Còn 3 ngày nữa là Tết.", True, 60, 360, 580)
        m.put(m.cell(sheet, k, fw, 50, 2), 360, 150)
        m.save(name)

    # passcode keypad
    m = Mock("bg/bg_item3.jpg")
    m.rect((0, 0, 0, 50))
    m.text("Enter password", False, 48, 360, 1050)
    for l in range(4):
        m.put("set_pin/dot_sl.png", 264 + 64 * l, 992, opacity=100 / 255)
        if l < 2:
            m.put("set_pin/dot_sl.png", 264 + 64 * l, 992)
    keys = [(160 + 200 * (k % 3), 820 - 200 * (k // 3)) for k in range(9)] + [(360, 220)]
    for k, (x, y) in enumerate(keys):
        m.put("set_pin/bgnumber.png", x, y)
        m.text("%d" % ((k + 1) % 10), False, 60, x, y)
        if k == 4:
            m.put("set_pin/overnumber.png", x, y, opacity=0.6)
    m.text("Delete", False, 42, 695, 15, anchor=(1, 0))
    m.text("Delete All", False, 42, 25, 15, anchor=(0, 0))
    m.save("mock_keypad.png")

    # main menu
    m = Mock("menu/menu_bg.jpg")
    m.put("menu/menu_logo.png", 360, 1150)
    m.text("VELMORA", False, 48, 360, 1150)
    m.put("bt_back.png", 50, 1150)
    W = m.pic("menu/menu_icon_lock.png").width
    rows = [("menu/menu_icon_unlock.png", "Deactive lock screen", 905), ("menu/menu_icon_pass.png", "Password", 775),
            ("menu/menu_icon_love.png", "Pattern", 645), ("menu/menu_icon_bg.png", "Background", 515),
            ("menu/menu_icon_rate.png", "Rate", 385), ("menu/menu_icon_share.png", "Share", 255)]
    for icon, label, y in rows:
        m.put(icon, W, y)
        m.text(label, False, 48, 2 * W, y, anchor=(0, 0.5))
    m.put("menu/menu_icon_style_sl.png", W, 1035)
    m.text("Pattern", False, 48, 2 * W, 1035, anchor=(0, 0.5))
    tw, _ = m.text("Iphone", False, 48, 650, 1035, anchor=(1, 0.5))
    m.put("menu/menu_icon_style.png", 650 - tw - 70, 1035)
    for i in range(6):
        m.put("menu/menu_line.png", 360, 970 - 130 * i, 0.96, 1.5)
    m.put(m.cell("set_bg/bg_frame_tick.png", 3, 100, 100, 4), 630, 905, 0.5)
    m.text("Not password!", True, 48, 360, 40, (0, 0, 255))
    m.save("mock_menu.png")

    # theme list
    m = Mock("menu/menu_bg.jpg")
    m.put("menu/menu_logo.png", 360, 1150)
    tw, _ = m.text("PATTERN", False, 48, 400, 1150)
    icon = m.pic("menu/menu_icon_love.png")
    m.put(icon, 400 - tw / 2 - icon.width / 2, 1150)
    m.put("bt_back.png", 50, 1150)
    for i, (ic, title) in enumerate((("pattern/icon_upload.png", "Upload your photo"), ("pattern/icon_noel.png", "Noel"),
                                     ("pattern/icon_lunar.png", "New Year"), ("pattern/icon_zodiac.png", "Zodiac"))):
        y0 = 1100 - 150 * (i + 1)
        p = m.pic(ic)
        m.put(p, 70, y0 + 75)
        m.text(title, False, 40, 70 + p.width, y0 + 75, anchor=(0, 0.5))
        m.put("menu/menu_line.png", 360, y0 + 5, 0.9)
    m.save("mock_theme_list.png")

    # theme grids
    for name, bg, bar, ic, title, items in (
            ("mock_grid_noel.png", "noel/noel_bg.jpg", "noel/noel_logo.png", "pattern/icon_noel.png", "NOEL",
             ["noel/noel_icon%d.png" % i for i in range(1, 13)]),
            ("mock_grid_tet.png", "zodiac/zodiac_bg.jpg", "zodiac/zodiac_logo.png", "pattern/icon_lunar.png", "NEW YEAR",
             ["tet/tet_icon%d.png" % i for i in range(1, 13)]),
            ("mock_grid_zodiac.png", "zodiac/zodiac_bg.jpg", "zodiac/zodiac_logo.png", "pattern/icon_zodiac.png",
             "ZODIAC", ["zodiac/zodiac_icon%d.png" % i for i in range(1, 13)])):
        m = Mock(bg)
        m.put(bar, 360, 1150)
        tw, _ = m.text(title, False, 48, 400, 1150)
        p = m.pic(ic)
        m.put(p, 400 - tw / 2 - p.width / 2, 1150)
        m.put("bt_back.png", 50, 1150)
        m.text("Select item for lock", False, 40, 360, 1050)
        for k, rel in enumerate(items):
            cx = 120 + 240 * (k % 3)
            top = 1000 - 200 * (k // 3)
            if top - 200 < 200:
                break
            mock_item(m, rel, cx, top - 100)
            if k in (1, 5):
                m.put(m.cell("set_bg/bg_frame_tick.png", 3, 100, 100, 4), cx - 120 + 50, top - 200 + 50, 0.5)
        m.put("set_bg/bg_icon_circle.png", 360, 100)
        m.put("set_bg/bg_icon_tick.png", 360, 100)
        m.save(name)

    # pattern setup
    m = Mock("noel/noel_bg.jpg")
    m.put("menu/menu_logo.png", 360, 1150)
    tw, _ = m.text("SETTING PASSWORD", False, 48, 400, 1150)
    p = m.pic("menu/menu_icon_pass.png")
    m.put(p, 400 - tw / 2 - p.width / 2, 1150)
    m.put("bt_back.png", 50, 1150)
    for a_i, b_i in ((0, 4), (4, 8), (8, 5)):
        mock_segment(m, NODES[a_i], NODES[b_i])
    for x, y in NODES:
        mock_item(m, "set_pass/icon_lock.png", x, y)
    m.text("Draw a new pattern to unlock", False, 40, 360, 960)
    m.text("Wrong password!", False, 34, 360, 1010, (255, 0, 0))
    m.put("bt_ok.png", 360, 100)
    m.save("mock_set_pattern.png")

    # photo slots
    m = Mock("noel/noel_bg.jpg")
    m.put("menu/menu_logo.png", 360, 1150)
    tw, _ = m.text("My photo", False, 48, 400, 1150)
    p = m.pic("pattern/icon_upload.png")
    m.put(p, 400 - tw / 2 - p.width / 2, 1150)
    m.put("bt_back.png", 50, 1150)
    frame = m.pic("set_pass/icon_lock.png")
    photo = to_image(v_gradient([(0, "#f9a8d4"), (1, "#7c3aed")], 300, 300))
    for i, (x, y) in enumerate(NODES):
        m.put(frame, x, y)
        if i in (0, 4):
            r = frame.width / 2 - 15
            disc = photo.convert("RGBA").resize((int(2 * r), int(2 * r)))
            mk = Image.new("L", disc.size, 0)
            ImageDraw.Draw(mk).ellipse([0, 0, disc.width - 1, disc.height - 1], fill=255)
            disc.putalpha(mk)
            m.put(disc, x, y)
        m.put("arrow.png", x, y - 4, 1.2, 1.2 * 0.85, rot=90)
    m.text("Select item for lock", False, 40, 360, 960)
    m.put("bt_ok.png", 360, 100)
    m.save("mock_photo_slots.png")

    # background setup, with the spinner and a toast over it
    m = Mock("menu/menu_bg.jpg")
    m.cover("bg/bg_item4.jpg")
    m.put("menu/menu_logo.png", 360, 1150)
    tw, _ = m.text("BACKGROUND", False, 48, 400, 1150)
    p = m.pic("menu/menu_icon_bg.png")
    m.put(p, 400 - tw / 2 - p.width / 2, 1150)
    m.put("bt_back.png", 50, 1150)
    m.put("menu/menu_logo.png", 360, 1048)
    up = m.pic("pattern/icon_upload.png")
    m.put(up, up.width, 1050)
    m.text("Library photo", True, 42, up.width + up.width / 2 + 5, 1048, anchor=(0, 0.5))
    tw, _ = m.text("Touch screen", True, 42, 360, 600)
    ar = m.pic("arrow.png")
    m.put(ar, 360 - tw / 2 - ar.width, 598)
    m.put("set_bg/bg_icon_next.png", 670, 600)
    m.put("set_bg/bg_icon_next.png", 50, 600, rot=180)
    m.put("set_bg/bg_icon_circle.png", 360, 55)
    m.put("set_bg/bg_icon_tick.png", 360, 55)
    m.save("mock_bg_setup.png")
    m.rect((0, 0, 0, 51))
    m.rect((0, 0, 0, 120))
    m.put(m.cell("common/progress.png", 4, 120, 120, 3), 360, 600, 4.7 / 6)
    m.text("Loadding image...", True, 40, 360, 530)
    label = "No conection network!"
    f = font(RES / FONT_REGULAR, 40)
    lw = ImageDraw.Draw(Image.new("L", (1, 1))).textlength(label, font=f)
    w, h = int(lw + 20), int(sum(f.getmetrics()) + 10)
    t = Image.open(RES / "common/toast.png").convert("RGBA")
    bgimg = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    # nine-slice with the 5 px corners kept
    for (sx0, sx1, dx0, dx1) in ((0, 5, 0, 5), (5, 7, 5, w - 5), (7, 12, w - 5, w)):
        for (sy0, sy1, dy0, dy1) in ((0, 5, 0, 5), (5, 7, 5, h - 5), (7, 12, h - 5, h)):
            piece = t.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0))
            bgimg.alpha_composite(piece, (dx0, dy0))
    m.put(bgimg, 360, 150)
    m.text(label, False, 40, 360, 155)
    m.save("mock_progress_toast.png")



# --------------------------------------------------------------------------
# Pictures of the sample background-list service (tools/bg-service), not assets of the
# program: 27 backgrounds, three pages of ten, into tools/bg-service-pictures/.
# --------------------------------------------------------------------------

SERVICE_DIR = ROOT / "tools" / "bg-service-pictures"
SV_W, SV_H = 720, 1280

SERVICE_PALETTES = [
    ["#0b1d3a", "#1f4e79", "#5fa8d3", "#cae9ff"],
    ["#2b0f3a", "#7b2d6b", "#e76f51", "#ffd6a5"],
    ["#0a2e2a", "#1b6f5c", "#8fd694", "#f1faee"],
    ["#1a1423", "#3d2c8d", "#916bbf", "#f3c5ff"],
    ["#301014", "#a4243b", "#f28f3b", "#ffe5b4"],
    ["#08141f", "#124e66", "#30a5bf", "#f7e9a0"],
    ["#14213d", "#3a506b", "#fca311", "#fff1d6"],
    ["#1b2a1e", "#4f6d3a", "#c9a227", "#fbf3d5"],
    ["#200f2e", "#5a189a", "#ff7aa2", "#ffe3ef"],
]


def sv_gradient(pal, rng):
    stops = [(0, pal[0]), (rng.uniform(0.35, 0.5), pal[1]), (rng.uniform(0.7, 0.85), pal[2]), (1, pal[3])]
    if rng.random() < 0.5:
        stops = [(1 - t, c) for t, c in reversed(stops)]
    return v_gradient(stops, SV_W, SV_H)


def sv_ridges(rng, nrng, pal):
    img = v_gradient([(0, pal[0]), (0.45, pal[1]), (0.62, pal[2]), (0.75, pal[3]), (1, pal[3])], SV_W, SV_H)
    img = blob(img, rng.uniform(150, 570), 820, 170, pal[3], 0.7)
    n = rng.randint(4, 6)
    for i in range(n):
        t = i / (n - 1)
        ys = ridge(nrng, SV_W, 860 + 380 * t, 140 - 60 * t, 2.0 + t, 24)
        top = mix(pal[2], pal[0], 0.35 + 0.6 * t)
        img = fill_below(img, ys, top, mix(top, "#000000", 0.25))
    return img


def sv_mesh(rng, nrng, pal):
    img = sv_gradient(pal, rng)
    for _ in range(6):
        img = blob(img, rng.uniform(-100, SV_W + 100), rng.uniform(-100, SV_H + 100), rng.uniform(180, 420),
                   pal[rng.randrange(1, 4)], rng.uniform(0.35, 0.7), mode="mix")
    return img


def sv_bokeh(rng, nrng, pal):
    img = v_gradient([(0, pal[0]), (0.6, pal[1]), (1, pal[0])], SV_W, SV_H)
    img = screen(img, layer_from_pil(bokeh(rng, 45, 30, 110, pal[2:], (0.06, 0.25), 8, SV_W, SV_H)))
    img = screen(img, layer_from_pil(bokeh(rng, 70, 5, 18, pal[2:], (0.2, 0.5), 2, SV_W, SV_H)))
    return img


def sv_night(rng, nrng, pal):
    img = v_gradient([(0, "#02040c"), (0.55, pal[0]), (1, pal[1])], SV_W, SV_H)
    img = screen(img, layer_from_pil(stars(rng, 260, SV_W, SV_H, ymax=1000, glints=3)))
    mx, my = rng.uniform(160, 560), rng.uniform(180, 420)
    img = blob(img, mx, my, 120, pal[3], 0.35)
    moon = Image.new("RGBA", (SV_W, SV_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(moon)
    d.ellipse([mx - 55, my - 55, mx + 55, my + 55], fill=rgba(pal[3], 240))
    d.ellipse([mx - 25, my - 70, mx + 85, my + 40], fill=(0, 0, 0, 0))
    img = over(img, moon.filter(ImageFilter.GaussianBlur(1.2)))
    ys = ridge(nrng, SV_W, 1150, 90, 1.6, 20)
    return fill_below(img, ys, "#05070d", "#000000")


def sv_waves(rng, nrng, pal):
    img = sv_gradient(pal, rng)
    xs = np.arange(SV_W, dtype=np.float32)
    n = rng.randint(5, 8)
    for i in range(n):
        t = i / (n - 1)
        base = 520 + 700 * t
        ys = base + sum(rng.uniform(12, 40) * np.sin(xs / rng.uniform(70, 260) + rng.uniform(0, 6.3))
                        for _ in range(2))
        col = mix(pal[3], pal[0], t * 0.85)
        img = fill_below(img, ys, col, mix(col, pal[0], 0.4), fade=3.0)
    return img


def sv_lowpoly(rng, nrng, pal):
    base = sv_gradient(pal, rng)
    art = Image.new("RGB", (SV_W, SV_H))
    d = ImageDraw.Draw(art)
    step = 120
    pts = {}
    for gy in range(-1, SV_H // step + 2):
        for gx in range(-1, SV_W // step + 2):
            pts[gx, gy] = (gx * step + rng.uniform(-40, 40), gy * step + rng.uniform(-40, 40))
    for (gx, gy), p in pts.items():
        if (gx + 1, gy + 1) not in pts:
            continue
        for tri in ((p, pts[gx + 1, gy], pts[gx + 1, gy + 1]), (p, pts[gx, gy + 1], pts[gx + 1, gy + 1])):
            cx = int(min(SV_W - 1, max(0, sum(q[0] for q in tri) / 3)))
            cy = int(min(SV_H - 1, max(0, sum(q[1] for q in tri) / 3)))
            c = base[cy, cx] * rng.uniform(0.88, 1.12)
            d.polygon(tri, fill=tuple(int(v) for v in np.clip(c * 255, 0, 255)))
    return np.asarray(art, dtype=np.float32) / 255.0


def sv_ripples(rng, nrng, pal):
    img = sv_gradient(pal, rng)
    yy, xx = np.mgrid[0:SV_H, 0:SV_W].astype(np.float32)
    cx, cy = rng.uniform(0, SV_W), rng.uniform(200, SV_H - 200)
    r = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    wave = (0.5 + 0.5 * np.sin(r / rng.uniform(22, 40))) * np.exp(-r / 900.0)
    col = np.array([rgba(pal[3])[i] / 255 for i in range(3)], np.float32)
    return screen(img, wave[..., None] * col * 0.22)


def sv_stripes(rng, nrng, pal):
    img = sv_gradient(pal, rng)
    yy, xx = np.mgrid[0:SV_H, 0:SV_W].astype(np.float32)
    a = rng.uniform(0.5, 1.1) * (1 if rng.random() < 0.5 else -1)
    u = xx * math.cos(a) + yy * math.sin(a)
    band = 0.5 + 0.5 * np.sin(u / rng.uniform(40, 90))
    band = np.clip((band - 0.5) * 6 + 0.5, 0, 1)  # soft-edged bands
    col = np.array([rgba(pal[2])[i] / 255 for i in range(3)], np.float32)
    return img * (1 - band[..., None] * 0.25) + col * band[..., None] * 0.25


SERVICE_KINDS = [sv_ridges, sv_mesh, sv_bokeh, sv_night, sv_waves, sv_lowpoly, sv_ripples, sv_stripes,
                 sv_mesh]


def make_service_backgrounds(count=27):
    SERVICE_DIR.mkdir(parents=True, exist_ok=True)
    for old in SERVICE_DIR.glob("bg*.jpg"):
        old.unlink()
    for i in range(count):
        name = "bg%02d" % (i + 1)
        rng = random.Random(seed_of("service_" + name))
        nrng = np.random.default_rng(seed_of("service_" + name))
        kind = SERVICE_KINDS[i % len(SERVICE_KINDS)]
        pal = SERVICE_PALETTES[(i * 4 + (i // 9) * 2) % len(SERVICE_PALETTES)]
        img = vignette(kind(rng, nrng, pal), 0.3)
        img = grain(img, nrng, 0.006)
        to_image(img).save(SERVICE_DIR / (name + ".jpg"), "JPEG", quality=80, optimize=True,
                           progressive=False, subsampling="4:2:0")
    total = sum(f.stat().st_size for f in SERVICE_DIR.glob("bg*.jpg"))
    print("%s: %d pictures, %.1f MB" % (SERVICE_DIR.relative_to(ROOT), count, total / 1e6))

# --------------------------------------------------------------------------

def main():
    RES.mkdir(parents=True, exist_ok=True)
    OUT.mkdir(parents=True, exist_ok=True)
    print("fonts")
    make_fonts()
    print("pictures")
    for step in (make_progress, make_toast, make_arrow, make_frame_touch, make_package, make_bubble,
                 make_bongno, make_buttons, make_menu_pictures, make_pattern_icons, make_lock_icon,
                 make_keypad, make_slides, make_set_bg, make_themes,
                 bg_menu, bg_noel, bg_zodiac, bg_item1, bg_item2, bg_item3, bg_item4, bg_item5):
        step()
    make_service_backgrounds()
    print("sound")
    make_click()
    make_licenses()
    total = check_outputs()
    print("resources/: %d files, %.1f MB" % (sum(1 for f in RES.rglob("*") if f.is_file()), total / 1e6))
    contact_sheet(OUT / "contact_sheet.png")
    font_sheet(OUT / "font_sheet.png")
    make_mockups()
    print("contact sheet and mock-ups in %s" % OUT.relative_to(ROOT))


if __name__ == "__main__":
    if sys.argv[1:] == ["--service-backgrounds"]:
        sys.exit(make_service_backgrounds())
    sys.exit(main())
