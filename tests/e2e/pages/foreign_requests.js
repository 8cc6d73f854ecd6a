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

  // The name of the engine's message handler, as the page's channel script uses it.
  window.messageHandlerName = function () {
    if (!window.ipc || typeof window.ipc.postMessage !== 'function') return null;
    var source = Function.prototype.toString.call(window.ipc.postMessage);
    var match = /messageHandlers\s*(?:\.\s*([A-Za-z_$][\w$]*)|\[\s*['"]([^'"]+)['"]\s*\])/.exec(source);
    return match ? (match[1] || match[2]) : null;
  };
})();
