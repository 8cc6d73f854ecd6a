"""Window events and page events between windows: close requests, creation and destruction,
listener order, payloads and names."""

from harness import x11
from harness.app_menu import choose
from harness.checks import check, check_equal
from harness.context import e2e_test
from harness.waiting import wait_until

from .window_scenarios import open_gate, serve_scenario

CLOSE_LISTENER = r"""
listenTo('bridge://close-requested', %s, function (e) { report('close-requested', e); })
  .then(function () { report('ready', label); });
"""


@e2e_test
def close_held_back_only_by_own_label_listener(ctx):
    # A listener on the window's own label keeps the window; Quit still ends the program.
    serve_scenario(ctx, CLOSE_LISTENER % "label")
    program = ctx.launch("window_events.html")
    ctx.reports.wait_for("ready")
    x11.activate(ctx.env, program.window)
    x11.request_close(ctx.env, program.window)
    event = ctx.reports.wait_for("close-requested")["data"]
    check_equal((event["event"], event["windowLabel"], event["payload"]),
                ("bridge://close-requested", "main", None), "the close request the page heard")
    check_equal(program.process.poll(), None, "the program keeps running")
    check(x11.is_viewable(ctx.env, program.window), "the window stays open")
    choose(ctx, program, "File", 1, how="keyboard")
    check_equal(program.wait_exit(), 0, "exit status after File > Quit")

    # A listener without a window target hears of it but does not hold the window.
    ctx.reports.clear()
    serve_scenario(ctx, CLOSE_LISTENER % "null")
    program = ctx.launch("window_events.html")
    ctx.reports.wait_for("ready")
    x11.request_close(ctx.env, program.window)
    check_equal(program.wait_exit(), 0, "exit status after a close request nobody holds")


TWO_WINDOWS = r"""
listenTo('bridge://destroyed', null, function (e) {
  report('main-heard-destroyed', { from: e.windowLabel, windows: windowLabels() });
}).then(function () {
  return listenTo('bridge://window-created', null, function (e) {
    // The page's own window list is kept by a listener registered before this one.
    setTimeout(function () { report('main-heard-created', { payload: e.payload, windows: windowLabels() }); });
  });
}).then(function () {
  return listenTo('bridge://blur', label, function (e) { report('main-blur', e.windowLabel); });
}).then(function () {
  return listenTo('bridge://focus', label, function (e) { report('main-focus', e.windowLabel); });
}).then(function () {
  return createWebview({ label: 'peer', url: 'window_peer.html', title: 'Peer' });
}).then(function (value) { report('created', value); }, function (e) { report('created', { error: e }); });
"""

PEER = r"""
listenTo('bridge://destroyed', null, function (e) {
  // The window list loses the label through a script of its own, which may come a moment
  // after the event; the report waits for it.
  (function settled() {
    if (windowLabels().indexOf(e.windowLabel) < 0) {
      report('peer-heard-destroyed', { from: e.windowLabel, windows: windowLabels() });
    } else {
      setTimeout(settled, 10);
    }
  })();
}).then(function () {
  return listenTo('bridge://close-requested', label, function () { report('peer-close-requested', null); });
}).then(function () {
  report('peer-ready', { label: label, windows: windowLabels() });
  // The page owns the closing of its window: "close" destroys it without asking again.
  return gate('close-peer');
}).then(function () { return manage('close'); });
"""


@e2e_test
def two_windows_hear_of_creation_and_destruction(ctx):
    serve_scenario(ctx, TWO_WINDOWS)
    serve_scenario(ctx, PEER, "/peer-scenario.js")
    program = ctx.launch("window_events.html")
    check_equal(ctx.reports.wait_for("created")["data"], None, "createWebview answer")
    created = ctx.reports.wait_for("main-heard-created")["data"]
    check_equal(created, {"payload": {"label": "peer"}, "windows": ["main", "peer"]},
                "bridge://window-created in the first window")
    peer = ctx.reports.wait_for("peer-ready")["data"]
    check_equal(peer, {"label": "peer", "windows": ["main", "peer"]}, "the new window's view")
    peer_window = wait_until(
        lambda: [w for w in x11.mapped_windows_of(ctx.env, program.process.pid)
                 if w != program.window and x11.net_wm_name(ctx.env, w) == "Peer"],
        10, "the peer window to be mapped")[0]
    # The new window takes the focus from the first one, and activating the first gives it back.
    check_equal(ctx.reports.wait_for("main-blur")["data"], "main", "bridge://blur of the first window")
    ctx.reports.clear()
    x11.activate(ctx.env, program.window)
    check_equal(ctx.reports.wait_for("main-focus")["data"], "main", "bridge://focus of the first window")

    x11.request_close(ctx.env, program.window)
    heard = ctx.reports.wait_for("peer-heard-destroyed")["data"]
    check_equal(heard, {"from": "main", "windows": ["peer"]}, "the peer hears the first window go")
    check_equal(program.process.poll(), None, "one window left keeps the program running")
    x11.request_close(ctx.env, peer_window)
    ctx.reports.wait_for("peer-close-requested")
    check(x11.is_viewable(ctx.env, peer_window), "the peer holds its close request back")
    open_gate(ctx, "close-peer")
    check_equal(program.wait_exit(), 0, "exit status once the peer closed itself")


PAGE_EVENTS = r"""
(async function () {
  var order = [];
  await listenTo('ordering', null, function () { order.push('first'); });
  await listenTo('ordering', null, function () {
    order.push('second');
    setTimeout(function () { report('order', order); });
  });
  await emitEvent('ordering', null);
  await listenTo('object', null, function (e) {
    report('object', { type: typeof e.payload, payload: e.payload });
  });
  await emitEvent('object', JSON.stringify({ a: 1, b: [true, 'x'] }));
  report('blank', await settle(listenTo('has blank', null, function () {})));
  await listenTo('事件', null, function (e) { report('chinese', { event: e.event, payload: e.payload }); });
  await emitEvent('事件', '你好');
})();
"""


@e2e_test
def page_events_order_payload_and_names(ctx):
    serve_scenario(ctx, PAGE_EVENTS)
    ctx.launch("window_events.html")
    check_equal(ctx.reports.wait_for("order")["data"], ["second", "first"], "newest listener runs first")
    check_equal(ctx.reports.wait_for("object")["data"],
                {"type": "string", "payload": '{"a":1,"b":[true,"x"]}'},
                "an object payload arrives as its JSON text")
    blank = ctx.reports.wait_for("blank")["data"]
    check(not blank["ok"], f"a name with a blank is refused: {blank!r}")
    check("Event name must include only alphanumeric characters" in str(blank["error"]),
          f"refusal text: {blank!r}")
    check_equal(ctx.reports.wait_for("chinese")["data"], {"event": "事件", "payload": "你好"},
                "an event with a Chinese name")
