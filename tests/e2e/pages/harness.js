// Shared by every test page: sends observations to the test server of this page's own origin.
(function () {
  window.report = function (kind, data) {
    return fetch('/report', {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain' },
      body: JSON.stringify({ kind: kind, data: data === undefined ? null : data, href: location.href }),
    });
  };
  window.addEventListener('error', function (e) { report('page-error', String(e.message)); });
  window.addEventListener('unhandledrejection', function (e) { report('page-error', String(e.reason)); });

  // Turns a promise into a plain record of how it settled.
  window.settle = function (promise) {
    return promise.then(
      function (value) { return { ok: true, value: value }; },
      function (error) { return { ok: false, error: error instanceof Error ? error.message : error }; });
  };

  window.describe = function (object, name) {
    var d = Object.getOwnPropertyDescriptor(object, name);
    if (!d) return null;
    var value = 'get' in d ? d.get : d.value;
    return {
      writable: 'get' in d ? null : d.writable,
      enumerable: d.enumerable,
      configurable: d.configurable,
      accessor: 'get' in d,
      type: typeof value,
      frozen: (typeof value === 'object' || typeof value === 'function') && value !== null
        ? Object.isFrozen(value) : null,
    };
  };

  window.isNative = function (f) {
    return typeof f === 'function' && /\[native code\]/.test(Function.prototype.toString.call(f));
  };

  window.callbackNames = function () {
    return Object.getOwnPropertyNames(window).filter(function (n) { return /^_\d+$/.test(n); });
  };

  // The page-side bridge call of the application.
  window.callApp = function (cmd) {
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: 'App', message: { cmd: cmd } });
  };
})();
