#!/usr/bin/python3
# The face the login window draws its text in: only the glyphs it shows (its captions, and the
# letters, digits and marks a user name or password is typed in) of the CJK serif that stands
# for 宋体, as a C++ array compiled into the program. The first window then opens a font of a
# few kilobytes instead of the whole CJK face; any other character falls back to that face.
#
#   first-window-face.py FONT.ttc FAMILY TEXT OUTPUT.cpp
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

source, family, text, output = sys.argv[1:5]

chosen = None
for font in TTCollection(source).fonts:
    if font["name"].getDebugName(1) == family:
        chosen = font
        break
if chosen is None:
    sys.exit(f"{source} holds no face named {family}")

options = subset.Options()
options.layout_features = []  # the window draws without shaping
options.name_IDs = ["*"]
options.notdef_outline = True
options.prune_unicode_ranges = False  # Qt reads the writing systems from them
subsetter = subset.Subsetter(options)
printable = "".join(chr(c) for c in range(0x20, 0x7F))
# With the accented letters of Latin-1 too, fontconfig counts the face as covering English, and
# Qt takes it for a Latin face (not a symbol face): one engine then serves Latin and Chinese
# text alike, instead of one set up for each.
accented = "".join(chr(c) for c in range(0xC0, 0x100) if chr(c).isalpha())
subsetter.populate(text=text + printable + accented + "\u2022\u25cf*")
subsetter.subset(chosen)

# A name of its own, so that it never stands in for the installed face under that face's name.
own = "Tarnwick 宋体"
for record in chosen["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = own
    elif record.nameID == 6:
        record.string = "Tarnwick-Songti"

data = io.BytesIO()
chosen.save(data)
raw = data.getvalue()
with open(output, "w", encoding="utf-8") as out:
    out.write("// Made at build time by src/resources/first-window-face.py; not edited by hand.\n")
    out.write("#include <cstddef>\n\n")
    out.write("extern const unsigned char firstWindowFace[];\n")
    out.write("extern const std::size_t firstWindowFaceSize;\n\n")
    out.write("alignas(8) const unsigned char firstWindowFace[] = {\n")
    for i in range(0, len(raw), 16):
        out.write("    " + ", ".join(str(b) for b in raw[i:i + 16]) + ",\n")
    out.write("};\n")
    out.write(f"const std::size_t firstWindowFaceSize = {len(raw)};\n")
