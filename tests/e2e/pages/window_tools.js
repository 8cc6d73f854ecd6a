// Window, event and file calls for the window tests, and gates the test opens from outside.
(function () {
  function call(module, message) {
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message: message });
  }
  window.label = window.__BRIDGE_METADATA__.__currentWindow.label;
  window.windowLabels = function () {
    return window.__BRIDGE_METADATA__.__windows.map(function (w) { return w.label; });
  };
  window.manage = function (type, payload, target) {
    var cmd = { type: type };
    if (payload !== undefined) cmd.payload = payload;
    return call('Window', { cmd: 'manage', data: { label: target, cmd: cmd } });
  };
  window.createWebview = function (options) {
    return call('Window', { cmd: 'createWebview', data: { options: options } });
  };
  window.listenTo = function (event, windowLabel, handler) {
    var handlerId = window.__BRIDGE__.transformCallback(handler);
    return call('Event', { cmd: 'listen', event: event, windowLabel: windowLabel, handler: handlerId });
  };
  window.emitEvent = function (event, payload, windowLabel) {
    return call('Event', { cmd: 'emit', event: event, windowLabel: windowLabel, payload: payload });
  };
  window.readTextFile = function (path) {
    return call('Fs', { cmd: 'readTextFile', path: path, options: {} });
  };
  window.physical = function (width, height) {
    return { type: 'Physical', data: { width: width, height: height } };
  };
  window.physicalAt = function (x, y) {
    return { type: 'Physical', data: { x: x, y: y } };
  };
  // Resolves once the test has served /gate/<name>: the test's signal that it has seen what
  // the previous step did.
  window.gate = function (name) {
    return new Promise(function (resolve) {
      (function poll() {
        fetch('/gate/' + name, { cache: 'no-store' }).then(function (r) {
          if (r.ok) resolve(); else setTimeout(poll, 30);
        }, function () { setTimeout(poll, 30); });
      })();
    });
  };
  // Runs one page step, reports how it settled, and waits for the test to let it go on.
  window.step = async function (name, action) {
    var outcome = await settle(Promise.resolve().then(action));
    await report('step', { name: name, outcome: outcome });
    await gate(name);
    return outcome;
  };
})();
