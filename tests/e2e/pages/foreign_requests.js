// Request envelopes as a page of another origin would forge them, with fixed callback ids so
// that an answer can be recognised wherever it lands.
(function () {
  window.FORGED_IDS = [9001, 9002, 9003, 9004];

  window.forgedEnvelopes = function () {
    return [
      { cmd: 'bridge', callback: 9001, error: 9002, __bridgeModule: 'Cli', message: { cmd: 'cliMatches' } },
      { cmd: 'bridge', callback: 9003, error: 9004, __bridgeModule: 'App', message: { cmd: 'getAppName' } },
    ].map(function (e) { return JSON.stringify(e); });
  };

  // Any call of one of these functions means the host answered a forged request.
  window.trapForgedAnswers = function (kind) {
    FORGED_IDS.forEach(function (id) {
      Object.defineProperty(window, '_' + id, {
        configurable: true,
        value: function (value) { report(kind, { id: id, value: value }); },
      });
    });
  };

  // Names the application page's channel might use on the way to the host: message handler
  // names and event names found in the source of window.ipc.postMessage, plus common ones.
  window.channelNames = function () {
    var names = ['ipc', 'external', 'bridge', 'quillory'];
    if (window.ipc && typeof window.ipc.postMessage === 'function') {
      var source = Function.prototype.toString.call(window.ipc.postMessage);
      var handler = /messageHandlers\s*\.\s*([A-Za-z_$][\w$]*)/g, literal = /['"]([^'"\n]{1,200})['"]/g, m;
      while ((m = handler.exec(source))) names.push(m[1]);
      while ((m = literal.exec(source))) names.push(m[1]);
    }
    return names.filter(function (n, i) { return names.indexOf(n) === i; });
  };
})();
