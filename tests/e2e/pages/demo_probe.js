// Loaded into the bundled demo by the demo test: once the demo says it is on screen, reports
// its footer and clicks the first member's web link.
(function () {
  function report(kind, data) {
    return fetch('/report', { method: 'POST', headers: { 'Content-Type': 'text/plain' },
                              body: JSON.stringify({ kind: kind, data: data }) });
  }
  function whenReady(then) {
    if (document.body.dataset.ready === 'true') return then();
    new MutationObserver(function (changes, observer) {
      if (document.body.dataset.ready !== 'true') return;
      observer.disconnect();
      then();
    }).observe(document.body, { attributes: true, attributeFilter: ['data-ready'] });
  }
  document.addEventListener('DOMContentLoaded', function () {
    whenReady(async function () {
      var link = document.querySelector('a.web');
      await report('demo-footer', {
        about: document.getElementById('about').textContent,
        platform: document.getElementById('platform').textContent,
        link: link ? link.href : null,
      });
      if (link) link.click();
    });
  });
})();
