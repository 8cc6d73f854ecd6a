// Module calls for the pages of the HTTP, shell, OS and process tests.
(function () {
  window.bridgeCall = function (module, message) {
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message: message });
  };
  // The settled form of a module call: {ok, value} or {ok: false, error}.
  window.bridgeSettle = function (module, message) {
    return settle(bridgeCall(module, message));
  };
  // Starts a child whose every event goes to onEvent; resolves to its pid.
  window.startChild = function (program, args, onEvent) {
    var handler = window.__BRIDGE__.transformCallback(onEvent);
    return bridgeCall('Shell', { cmd: 'execute', program: program, args: args, onEventFn: handler });
  };
})();
