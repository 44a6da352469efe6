#!/usr/bin/python3
"""Draws Resources/Logo.png: the wordmark "KESTROVA" in the accent colour on transparency.

1200 x 800 pixels with alpha, set in the embedded Saira Condensed SemiBold so the logo matches
the window's own lettering. The header scales it down to about 72 x 48, so the letters fill
most of the width and stay legible there.

Needs Debian's python3-pil. Run it after fetch-fonts.sh; the result is committed.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 1200, 800
ACCENT = (0xE8, 0xA6, 0x87)  # Palette::accent
WORD = "KESTROVA"
TRACKING = 0.06  # extra space between letters, in ems
MARGIN = 60

resources = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
font_path = os.path.join(resources, "SairaCondensed-SemiBold.ttf")


def word_width(font, size):
    advances = [font.getlength(ch) for ch in WORD]
    return sum(advances) + TRACKING * size * (len(WORD) - 1)


# Largest size whose tracked word fits between the margins.
size = 400
while size > 10 and word_width(ImageFont.truetype(font_path, size), size) > WIDTH - 2 * MARGIN:
    size -= 2
font = ImageFont.truetype(font_path, size)

# The coverage mask becomes the alpha channel; the colour is the accent everywhere.
mask = Image.new("L", (WIDTH, HEIGHT), 0)
draw = ImageDraw.Draw(mask)
_, cap_top, _, cap_bottom = font.getbbox(WORD)
rule_gap = int(0.12 * size)
rule_h = max(4, int(0.035 * size))
x = (WIDTH - word_width(font, size)) / 2
y = (HEIGHT - (cap_bottom - cap_top + rule_gap + rule_h)) / 2 - cap_top  # word and rule centred
for ch in WORD:
    draw.text((x, y), ch, font=font, fill=255)
    x += font.getlength(ch) + TRACKING * size

# A thin rule under the word, an echo of the timeline's baseline.
# It spans the letters' ink, not their advances, so it lines up with the K and the A.
ink_left, _, ink_right, ink_bottom = mask.getbbox()
rule_y = ink_bottom + rule_gap
draw.rectangle([ink_left, rule_y, ink_right - 1, rule_y + rule_h - 1], fill=255)

logo = Image.new("RGBA", (WIDTH, HEIGHT), ACCENT + (0,))
logo.putalpha(mask)
out = os.path.join(resources, "Logo.png")
logo.save(out, optimize=True)
print(f"{out}: {WIDTH} x {HEIGHT}, font size {size}, {os.path.getsize(out)} bytes", file=sys.stderr)
