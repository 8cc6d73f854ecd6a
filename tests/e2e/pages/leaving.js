// Pages that leave while their requests are still being answered. The answer for a callback
// that a page does not have takes the warning branch of the answer script, so counting those
// warnings counts the answers a page received for another document's requests.
(function () {
  // The count itself starts in each page's first inline script (countStrayAnswers), before
  // anything has to load: answers can arrive as soon as the document exists.
  var strayListeners = [];
  window.onStrayAnswer = function () {
    strayListeners.splice(0).forEach(function (resolve) { resolve(); });
  };
  // Resolves at the first stray answer, or with false after `ms` without one.
  window.firstStrayAnswer = function (ms) {
    if (window.strayAnswers > 0) return Promise.resolve(true);
    return Promise.race([
      new Promise(function (resolve) { strayListeners.push(function () { resolve(true); }); }),
      new Promise(function (resolve) { setTimeout(function () { resolve(false); }, ms); }),
    ]);
  };
  // Goes to `url` while requests keep going out, until this document is gone: the last of them
  // are answered after the next document has taken its place.
  window.leaveWhileAsking = function (url) {
    (function pump() {
      for (var i = 0; i < 50; i++) callApp('getAppName').catch(function () {});
      setTimeout(pump, 0);
    })();
    location.href = url;
  };
})();
