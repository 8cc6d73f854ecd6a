;(function () {
  // The document's own origin ("null" when opaque), kept where no page script can change it.
  // Every script the host runs in the page checks it first: a document that the window has
  // gone on to, of another site, never runs what was meant for the one before.
  Object.defineProperty(window, __TEMPLATE_origin_key__, { value: window.origin })
  // A subframe's messages carry a marker naming the frame, so that their answers find their
  // way back to it; the top document's carry an empty one.
  var frame = ''
  if (window !== window.top) {
    frame = Array.from(window.crypto.getRandomValues(new Uint32Array(4)), function (n) {
      return n.toString(16)
    }).join('-')
    Object.defineProperty(window, __TEMPLATE_frame_key__, { value: frame })
  }
  // Answers that came back as the replies to this document's messages: the callback id, a line
  // break and the value's JSON text, parsed here so that the value belongs to this frame.
  const parse = JSON.parse
  window.addEventListener(__TEMPLATE_answer_event__, function (e) {
    const text = e.detail
    if (typeof text !== 'string') return
    e.stopImmediatePropagation()
    const line = text.indexOf('\n')
    const id = text.slice(0, line)
    if (window['_' + id]) {
      window['_' + id](parse(text.slice(line + 1)))
    } else {
      console.warn("[BRIDGE] Couldn't find callback id " + id +
        ' in window. This happens when the app is reloaded while the host is running an asynchronous operation.')
    }
  }, true)
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        window.dispatchEvent(
          new CustomEvent(__TEMPLATE_channel_event__, { detail: typeof s === 'string' ? frame + '\n' + s : s })
        )
      }
    })
  })
})()
