// Calls of the desktop modules for the dialog, notification, clipboard and shortcut tests.
(function () {
  window.call = function (module, message) {
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message: message });
  };
  window.openDialog = function (options) { return call('Dialog', { cmd: 'openDialog', options: options || {} }); };
  window.saveDialog = function (options) { return call('Dialog', { cmd: 'saveDialog', options: options || {} }); };
  window.messageBox = function (cmd, message, title, type) {
    return call('Dialog', { cmd: cmd, message: message, title: title, type: type });
  };
  window.readDir = function (path) {
    return call('Fs', { cmd: 'readDir', path: path, options: { recursive: false } });
  };
  window.notify = function (options) { return call('Notification', { cmd: 'notification', options: options }); };
  window.writeClipboard = function (text) { return call('Clipboard', { cmd: 'writeText', data: text }); };
  window.readClipboard = function () { return call('Clipboard', { cmd: 'readText', data: null }); };
  window.shortcut = function (cmd, fields) {
    return call('GlobalShortcut', Object.assign({ cmd: cmd }, fields || {}));
  };
  // A lasting page callback: called on every press, never removed.
  window.lastingCallback = function (handler) {
    return window.__BRIDGE__.transformCallback(handler, false);
  };
  // What the asset scheme gives for a path: the status and text, or how the fetch failed.
  window.fetchAsset = async function (path) {
    try {
      var response = await fetch('asset://localhost/' + encodeURIComponent(path));
      return { status: response.status, text: await response.text() };
    } catch (e) {
      return { failed: String(e && e.name) };
    }
  };
})();
