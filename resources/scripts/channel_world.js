;(function () {
  // This script runs in a script world of its own, in every frame: the message handler exists
  // in that world alone, so no page script can post to it directly. Every message carries the
  // origin of the document that sent it ("null" for a sandboxed one), read here where no page
  // script can change what `window.origin` answers, then the frame marker and the text that
  // the page handed over.
  const handler = window.webkit.messageHandlers[__TEMPLATE_handler_name__]
  function post(frameAndText) {
    handler.postMessage(window.origin + '\n' + frameAndText)
  }
  window.addEventListener(__TEMPLATE_channel_event__, function (e) {
    if (typeof e.detail === 'string') {
      post(e.detail)
    }
  }, true)
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) post('\n__WEBVIEW_LEFT_MOUSE_DOWN__')
  })
  window.addEventListener('mousemove', () => post('\n__WEBVIEW_MOUSE_MOVE__'))
})()
