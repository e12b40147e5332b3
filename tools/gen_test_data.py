#!/usr/bin/python3
"""Writes the small pictures the screenshot tests draw (tests/data). Deterministic."""
import math
import os
from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
os.makedirs(OUT, exist_ok=True)

# A portrait background: a vertical gradient with soft diagonal bands.
w, h = 540, 960
bg = Image.new("RGB", (w, h))
px = bg.load()
for y in range(h):
    for x in range(w):
        t = y / h
        band = 0.5 + 0.5 * math.sin((x + y) / 40.0)
        px[x, y] = (int(30 + 60 * t + 20 * band), int(40 + 30 * t), int(120 + 100 * (1 - t)))
bg.save(os.path.join(OUT, "ref_background.png"))

# A nine-slice frame: rounded white border on a translucent fill, 60 x 60, corners 20.
frame = Image.new("RGBA", (60, 60), (0, 0, 0, 0))
d = ImageDraw.Draw(frame)
d.rounded_rectangle([1, 1, 58, 58], radius=18, fill=(255, 200, 80, 200), outline=(255, 255, 255, 255), width=5)
frame.save(os.path.join(OUT, "ref_frame.png"))

# A "photo": landscape, coloured quadrants and a circle, so a disc cut shows its middle.
photo = Image.new("RGB", (400, 200), (0, 0, 0))
d = ImageDraw.Draw(photo)
d.rectangle([0, 0, 199, 99], fill=(220, 40, 40))
d.rectangle([200, 0, 399, 99], fill=(40, 200, 60))
d.rectangle([0, 100, 199, 199], fill=(40, 80, 220))
d.rectangle([200, 100, 399, 199], fill=(240, 220, 40))
d.ellipse([150, 50, 250, 150], fill=(255, 255, 255))
photo.save(os.path.join(OUT, "ref_photo.jpg"), quality=95)
print("wrote", OUT)
