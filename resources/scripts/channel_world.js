;(function () {
  // This script runs in a script world of its own, in every frame: the message handler exists
  // in that world alone, so no page script can post to it directly. Every message carries the
  // origin of the document that sent it ("null" for a sandboxed one), read here where no page
  // script can change what `window.origin` answers, then what the page's half put before the
  // text (the frame marker and the document's key, a line each) and the text itself.
  const handler = window.webkit.messageHandlers[__TEMPLATE_handler_name__]
  function post(origin, frameAndText) {
    return handler.postMessage(origin + '\n' + frameAndText)
  }
  // A reply without text is a message that gets no answer. A reply goes to the document the
  // frame shows when it arrives, which is the one that asked unless the frame has moved on; a
  // document of another origin than the one that asked gets nothing.
  // (A document of another origin cannot even be asked for its origin from here.)
  function handOver(origin, answer) {
    try {
      if (typeof answer !== 'string' || window.origin !== origin) return
    } catch (e) {
      return
    }
    window.dispatchEvent(new CustomEvent(__TEMPLATE_answer_event__, { detail: answer }))
  }
  function ignore() {}
  // The lines in front of a long text come just before it; the text is then posted apart from
  // them, as the second of two strings.
  var head = null
  window.addEventListener(__TEMPLATE_head_event__, function (e) {
    if (typeof e.detail === 'string') head = e.detail
  }, true)
  window.addEventListener(__TEMPLATE_channel_event__, function (e) {
    if (typeof e.detail !== 'string') return
    const origin = window.origin
    var sent
    if (head !== null) {
      sent = handler.postMessage([origin + '\n' + head, e.detail])
      head = null
    } else {
      sent = post(origin, e.detail)
    }
    sent.then(function (answer) { handOver(origin, answer) }, ignore)
  }, true)
  window.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) post(window.origin, '\n\n__WEBVIEW_LEFT_MOUSE_DOWN__').catch(ignore)
  })
  window.addEventListener('mousemove', () => post(window.origin, '\n\n__WEBVIEW_MOUSE_MOVE__').catch(ignore))
})()
