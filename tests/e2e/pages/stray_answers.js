// Counts the answers this page gets for callbacks it does not have (see leaving.js). Loaded
// first, before any answer can arrive.
(function countStrayAnswers() {
  window.strayAnswers = 0;
  var original = console.warn;
  console.warn = function (text) {
    if (typeof text === 'string' && text.indexOf("[BRIDGE] Couldn't find callback id") === 0) {
      window.strayAnswers++;
      if (window.onStrayAnswer) window.onStrayAnswer();
    }
    return original.apply(console, arguments);
  };
})();
