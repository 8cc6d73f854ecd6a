Object.defineProperty(window, '__BRIDGE_POST_MESSAGE__', {
  value: (message) => window.ipc.postMessage(JSON.stringify(message))
});
