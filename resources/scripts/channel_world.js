;(function () {
  // This script runs in a script world of its own, in the top frame only: the message handler
  // exists in that world alone, so neither the page's scripts nor any frame can post to it
  // directly. Every message carries the origin of the document that sent it ("null" for a
  // sandboxed one), read here where no page script can change what `window.origin` answers.
  const handler = window.webkit.messageHandlers[__TEMPLATE_handler_name__]
  function post(text) {
    handler.postMessage(window.origin + '\n' + text)
  }
  window.addEventListener(__TEMPLATE_channel_event__, function (e) {
    if (typeof e.detail === 'string') {
      post(e.detail)
    }
  }, true)
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) post('__WEBVIEW_LEFT_MOUSE_DOWN__')
  })
  window.addEventListener('mousemove', () => post('__WEBVIEW_MOUSE_MOVE__'))
})()
