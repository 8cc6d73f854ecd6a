"""Pickers and message boxes, answered from the keyboard as a user would."""

import json
import os

from harness import dialogs, x11
from harness.checks import check, check_equal
from harness.context import e2e_test

from .window_scenarios import open_gate, serve_scenario, step_report

NOT_ALLOWED = "path not allowed on the configured scope: "

PICKERS = r"""
(async function () {
  var P = window.PATHS;
  async function look(path) {
    return { read: await settle(readTextFile(path)), asset: await fetchAsset(path) };
  }
  await step('before', function () { return look(P.chosen); });
  await step('file', function () {
    return openDialog({ title: 'Pick a file', defaultPath: P.pick,
                        filters: [{ name: 'Text', extensions: ['txt'] }, { name: 'Nothing', extensions: [] }] });
  });
  await step('after-file', async function () {
    return { chosen: await look(P.chosen), neighbour: await look(P.neighbour) };
  });
  await step('flat', function () {
    return openDialog({ title: 'Flat folder', directory: true, multiple: true, defaultPath: P.tree });
  });
  await step('deep', function () {
    return openDialog({ title: 'Deep folder', directory: true, multiple: true, recursive: true,
                        defaultPath: P.tree });
  });
  await step('after-folders', async function () {
    return { flatTop: await settle(readTextFile(P.flatTop)), flatInner: await settle(readTextFile(P.flatInner)),
             deepInner: await settle(readTextFile(P.deepInner)) };
  });
  await step('save', function () {
    return saveDialog({ title: 'Save members', defaultPath: P.pick + '/members.csv' });
  });
  await step('write', async function () {
    var path = P.pick + '/members.csv';
    await call('Fs', { cmd: 'writeFile', path: path, contents: [110, 97, 109, 101, 10] });
    return readTextFile(path);
  });
  await step('cancel', function () { return openDialog({ title: 'Cancel me' }); });
  await step('odd', function () {
    return openDialog({ title: 'Odd', defaultPath: P.pick + '\u0000/x',
                        filters: [{ name: 'None', extensions: [] }] });
  });
})();
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


@e2e_test
def pickers_by_keyboard_open_exactly_the_picks(ctx):
    root = os.path.join(ctx.work_dir, "files")
    paths = {"pick": os.path.join(root, "pick"), "tree": os.path.join(root, "tree")}
    paths.update(chosen=os.path.join(paths["pick"], "chosen.txt"),
                 neighbour=os.path.join(paths["pick"], "neighbour.txt"),
                 flatTop=os.path.join(paths["tree"], "flat", "top.txt"),
                 flatInner=os.path.join(paths["tree"], "flat", "sub", "inner.txt"),
                 deepInner=os.path.join(paths["tree"], "deep", "sub", "inner.txt"))
    for name in ("chosen", "neighbour", "flatTop", "flatInner", "deepInner"):
        write(paths[name], name)
    serve_scenario(ctx, f"window.PATHS = {json.dumps(paths)};\n" + PICKERS)
    program = ctx.launch("desktop.html")
    env = ctx.env

    def answer(step, title, typed, accept="Return"):
        dialog = dialogs.wait_dialog(env, program, title)
        if typed is None:
            dialogs.keys(env, dialog, accept)
        else:
            dialogs.pick_by_typing(env, dialog, typed, accept)
        value = step_report(ctx, step)
        dialogs.wait_gone(env, dialog)
        open_gate(ctx, step)
        return value

    def refused(look, path):
        check_equal(look["read"], {"ok": False, "error": NOT_ALLOWED + path}, f"Fs read of {path}")
        check_equal(look["asset"], {"failed": "TypeError"}, f"asset load of {path}")

    refused(step_report(ctx, "before"), paths["chosen"])
    open_gate(ctx, "before")

    check_equal(answer("file", "Pick a file", paths["chosen"]), paths["chosen"], "picked file")
    after = step_report(ctx, "after-file")
    check_equal(after["chosen"], {"read": {"ok": True, "value": "chosen"},
                                  "asset": {"status": 200, "text": "chosen"}},
                "the picked file through Fs and the asset scheme")
    refused(after["neighbour"], paths["neighbour"])
    open_gate(ctx, "after-file")

    # Folder pickers open in `tree`; a name typed there is a folder inside it.
    check_equal(answer("flat", "Flat folder", "flat", accept="alt+o"),
                [os.path.join(paths["tree"], "flat")], "multi-folder pick")
    check_equal(answer("deep", "Deep folder", "deep", accept="alt+o"),
                [os.path.join(paths["tree"], "deep")], "recursive multi-folder pick")
    folders = step_report(ctx, "after-folders")
    check_equal(folders["flatTop"], {"ok": True, "value": "flatTop"}, "file in a picked folder")
    check_equal(folders["flatInner"], {"ok": False, "error": NOT_ALLOWED + paths["flatInner"]},
                "file below a folder picked without recursive")
    check_equal(folders["deepInner"], {"ok": True, "value": "deepInner"},
                "file below a folder picked with recursive")
    open_gate(ctx, "after-folders")

    # The save picker proposes the name from defaultPath; Return takes it.
    saved = os.path.join(paths["pick"], "members.csv")
    check_equal(answer("save", "Save members", None), saved, "save picker answer")
    check(not os.path.exists(saved), "the save picker answered before the file existed")
    check_equal(step_report(ctx, "write"), "name\n", "the saved path is writable through Fs")
    open_gate(ctx, "write")

    check_equal(answer("cancel", "Cancel me", None, accept="Escape"), None, "Escape cancels a picker")
    # A default path no file system could hold still opens a picker.
    check_equal(answer("odd", "Odd", None, accept="Escape"), None, "picker with odd options")


MESSAGES = r"""
if (label === 'main') (async function () {
  await step('confirm', function () { return messageBox('confirmDialog', 'Go on?', 'Confirm me'); });
  await step('ask', function () { return messageBox('askDialog', 'Really?', 'Ask me', 'WARNING'); });
  await step('alert', function () { alert('x'); return null; });
  await step('long', function () { return messageBox('messageDialog', 'm'.repeat(1 << 20) + ' end', 'Long'); });
  await step('frame', function () {
    var frame = document.createElement('iframe');
    frame.src = HARNESS.otherOrigin + '/frame_alert.html';
    document.body.appendChild(frame);
    return null;
  });
  await step('second', function () { return createWebview({ label: 'second', url: 'desktop.html', title: 'Second' }); });
  await step('close-second', function () { return manage('close', undefined, 'second'); });
  await step('alive', function () { return callApp('getAppName'); });
})();
// The second window's dialogs are open when its window is closed under them.
if (label === 'second') {
  openDialog({ title: 'Orphan picker' });
  messageBox('confirmDialog', 'Still there?', 'Orphan box');
}
"""


@e2e_test
def message_boxes_answer_by_keyboard(ctx):
    serve_scenario(ctx, MESSAGES)
    program = ctx.launch("desktop.html")
    env = ctx.env

    def answer(step, title, *keys):
        dialog = dialogs.wait_dialog(env, program, title)
        check_equal(dialogs.transient_for(env, dialog), program.window, f"owner of {title!r}")
        dialogs.keys(env, dialog, *keys)
        value = step_report(ctx, step)
        dialogs.wait_gone(env, dialog)
        open_gate(ctx, step)
        return value

    check_equal(answer("confirm", "Confirm me", "Escape"), False, "confirm box closed with Escape")
    # Escape does nothing to a Yes/No box: had it answered, the answer would be false.
    check_equal(answer("ask", "Ask me", "Escape", "alt+y"), True, "ask box answered with Yes")

    # alert() answers at once; its box stays up, titled with the product name, until closed.
    step_report(ctx, "alert")
    box = dialogs.wait_dialog(env, program, "Quillory")
    check_equal(dialogs.transient_for(env, box), program.window, "owner of the alert box")
    dialogs.keys(env, box, "Return")
    dialogs.wait_gone(env, box)
    open_gate(ctx, "alert")

    check_equal(answer("long", "Long", "Return"), True, "box with a megabyte of text")

    # A frame of another origin has the engine's own boxes: they are the program's boxes too.
    step_report(ctx, "frame")
    frame_alert = dialogs.wait_dialog(env, program, "Quillory")
    check_equal(dialogs.transient_for(env, frame_alert), program.window, "owner of the frame's alert")
    dialogs.keys(env, frame_alert, "Return")
    dialogs.wait_gone(env, frame_alert)
    frame_confirm = dialogs.wait_dialog(env, program, "Quillory")
    dialogs.keys(env, frame_confirm, "Escape")
    check_equal(ctx.reports.wait_for("frame-alert-closed")["data"], {"confirmed": False},
                "the frame's confirm closed with Escape")
    open_gate(ctx, "frame")

    step_report(ctx, "second")
    orphans = [dialogs.wait_dialog(env, program, title) for title in ("Orphan picker", "Orphan box")]
    open_gate(ctx, "second")
    step_report(ctx, "close-second")
    for orphan in orphans:
        dialogs.wait_gone(env, orphan)
    open_gate(ctx, "close-second")
    check_equal(step_report(ctx, "alive"), "Quillory", "the program answers after the boxes")
    check(x11.is_viewable(env, program.window), "main window still on screen")
