"""The "bridge" and "asset" URL schemes as the application page sees them."""

from harness.checks import check_equal
from harness.context import e2e_test


@e2e_test
def bridge_and_asset_schemes_refuse(ctx):
    program = ctx.launch("schemes.html", find_window=False)
    observed = ctx.reports.wait_for("schemes")["data"]
    failed = {"settled": "failed", "error": "TypeError"}
    # The program embeds no files: every bridge request fails after its look-ups.
    check_equal(observed["bridgeRoot"], failed, "bridge root")
    check_equal(observed["bridgeFile"], failed, "bridge file")
    # The empty asset scope refuses with a 403 that carries no origin header.
    check_equal(observed["assetCors"], failed, "asset read by CORS outside the scope")
    opaque = {"settled": "response", "type": "opaque", "status": 0}
    check_equal(observed["assetOpaque"], opaque, "asset read without CORS outside the scope")
    lines = [line for line in program.stderr_text().splitlines() if line.startswith("Asset `")]
    check_equal(lines, ["Asset `index.html` not found; fallback to index.html.html",
                        "Asset `app.js` not found; fallback to app.js.html"],
                "diagnostic lines of the bridge scheme")
