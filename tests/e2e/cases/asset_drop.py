"""Dropped files open the asset scheme and the Fs module to exactly those files."""

import json
import os
import shutil
import struct
import zlib

from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.drag import drag_files_onto

# tiny.webm: twelve 64 x 48 VP8 frames (gstreamer1.0-tools: gst-launch-1.0 videotestsrc
# num-buffers=12 ! video/x-raw,width=64,height=48,framerate=12/1 ! vp8enc ! webmmux ! filesink).
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")


def png_bytes(width, height):
    """An RGB PNG of a colour ramp, small enough to compare byte for byte."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + b"".join(bytes((x * 40 % 256, y * 60 % 256, 128))
                                         for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


def refused_by_scope(outcome, what):
    # The page cannot read a refusal's 403: it carries no origin header, so a CORS read fails.
    check_equal(outcome, {"settled": "failed", "error": "TypeError"}, what)


@e2e_test
def dropped_files_reach_asset_scheme_and_fs(ctx):
    folder = os.path.join(ctx.work_dir, "dropped")
    os.makedirs(folder)
    files = {"png": os.path.join(folder, "picture.png"),
             "video": os.path.join(folder, "clip.webm"),
             "outside": os.path.join(folder, "not-dropped.txt")}
    png = png_bytes(6, 4)
    with open(files["png"], "wb") as f:
        f.write(png)
    shutil.copyfile(os.path.join(FIXTURES, "tiny.webm"), files["video"])
    with open(files["outside"], "w") as f:
        f.write("not dropped\n")
    with open(files["video"], "rb") as f:
        video = f.read()
    ctx.site.generated["/drop-config.js"] = ("text/javascript",
                                             f"window.DROP = {json.dumps(files)};")

    program = ctx.launch("asset_drop.html")
    before = ctx.reports.wait_for("before-drop")["data"]
    check_equal(before["image"]["loaded"], False, "image from the asset scheme before the drop")
    refused_by_scope(before["pngFetch"], "fetch of the image before the drop")
    check_equal((before["pngOpaque"]["settled"], before["pngOpaque"]["type"]),
                ("response", "opaque"), "the refusal is a response, not a failed request")
    not_allowed = "path not allowed on the configured scope: "
    check_equal(before["readPng"], {"ok": False, "error": not_allowed + files["png"]},
                "Fs readFile before the drop")

    drag_files_onto(ctx.env, program.window, [files["png"], files["video"]],
                    wait_accepted=lambda: ctx.reports.wait_for("drop-hover"))
    after = ctx.reports.wait_for("after-drop", timeout=30)["data"]
    check_equal(after["dropped"], [files["png"], files["video"]], "file-drop payload")

    image = after["image"]
    check_equal((image["loaded"], image["naturalWidth"], image["naturalHeight"]), (True, 6, 4),
                "image from the asset scheme after the drop")
    png_fetch = after["pngFetch"]
    check_equal((png_fetch["status"], png_fetch["contentType"], png_fetch["length"]),
                (200, "image/png", len(png)), "fetch of the dropped image")
    check_equal(bytes(png_fetch["bytes"]), png[:100], "bytes of the dropped image")

    ranged = after["videoRange"]
    # Content-Range is not among the headers a cross-origin read may see; the length and the
    # bytes show which range came.
    check_equal((ranged["status"], ranged["contentLength"], ranged["length"]), (206, "100", 100),
                "range 0-99 of the video")
    check_equal(bytes(ranged["bytes"]), video[:100], "bytes of the range")

    played = after["video"]
    check(played["loadedmetadata"], f"the video from the asset scheme loads its metadata: {played}")
    check_equal((played["videoWidth"], played["videoHeight"]), (64, 48), "video size")

    refused_by_scope(after["outsideFetch"], "fetch of a file that was not dropped")
    check_equal(after["readPng"], {"ok": True, "value": list(png)}, "Fs readFile of the dropped image")
    check_equal(after["readOutside"], {"ok": False, "error": not_allowed + files["outside"]},
                "Fs readFile of a file that was not dropped")
