;(function () {
  // The document's own origin ("null" when opaque), kept where no page script can change it.
  // Every script the host runs in the page checks it first: a document that the window has
  // gone on to, of another site, never runs what was meant for the one before.
  Object.defineProperty(window, __TEMPLATE_origin_key__, { value: window.origin })
  function marker() {
    return Array.from(window.crypto.getRandomValues(new Uint32Array(4)), function (n) {
      return n.toString(16)
    }).join('-')
  }
  // A subframe's messages carry a marker naming the frame, so that their answers find their
  // way back to it; the top document's carry an empty one. Every message also names the
  // document that sent it, so that the host knows which document its replies went to.
  var frame = ''
  if (window !== window.top) {
    frame = marker()
    Object.defineProperty(window, __TEMPLATE_frame_key__, { value: frame })
  }
  const documentKey = marker()

  // Answers that came back as the replies to this document's messages: the callback id, a line
  // break and the value's JSON text, parsed here so that the value belongs to this frame.
  const parse = JSON.parse
  function answer(text) {
    const line = text.indexOf('\n')
    const id = text.slice(0, line)
    if (window['_' + id]) {
      window['_' + id](parse(text.slice(line + 1)))
    } else {
      console.warn("[BRIDGE] Couldn't find callback id " + id +
        ' in window. This happens when the app is reloaded while the host is running an asynchronous operation.')
    }
  }

  // A reply can reach the page later than a script the host ran right after it. Such a script
  // names how many replies the host had sent to each of the documents it replied to last; one
  // that comes too early waits here for that many replies. What waits runs in the order the
  // host sent it, each in a task of its own, so that whatever an answer set off in its promises
  // has run before the next script, as when every answer was a script of its own.
  var received = 0
  var handed = 0
  const waiting = []  // {after, run} for a script, {text} for a reply
  const turns = new MessageChannel()
  var turnAsked = false
  function ready(item) {
    return item.text !== undefined || item.after <= handed
  }
  function askTurn() {
    if (!turnAsked && waiting.length > 0 && ready(waiting[0])) {
      turnAsked = true
      turns.port2.postMessage(null)
    }
  }
  turns.port1.onmessage = function () {
    turnAsked = false
    if (waiting.length === 0 || !ready(waiting[0])) return
    const item = waiting.shift()
    try {
      if (item.text !== undefined) {
        handed++
        answer(item.text)
      } else {
        item.run()
      }
    } finally {
      askTurn()
    }
  }
  Object.defineProperty(window, __TEMPLATE_order_key__, {
    value: function (repliesSent, run) {
      const after = repliesSent[documentKey] || 0
      if (waiting.length === 0 && handed >= after) {
        run()
      } else {
        waiting.push({ after: after, run: run })
        askTurn()
      }
    }
  })
  window.addEventListener(__TEMPLATE_answer_event__, function (e) {
    const text = e.detail
    if (typeof text !== 'string') return
    e.stopImmediatePropagation()
    const number = ++received
    // Ahead of the first script that waits for it, behind everything else that waits.
    var at = 0
    while (at < waiting.length && !(waiting[at].text === undefined && waiting[at].after >= number)) at++
    if (at > 0) {
      waiting.splice(at, 0, { text: text })
      askTurn()
      return
    }
    handed++
    try {
      answer(text)
    } finally {
      askTurn()
    }
  }, true)
  // A long text goes without the lines in front of it, which go just before it in an event of
  // their own: joined to them, the whole text would be copied once more on its way out.
  const longText = 65536
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (s) {
        if (typeof s === 'string' && s.length > longText) {
          window.dispatchEvent(new CustomEvent(__TEMPLATE_head_event__, { detail: frame + '\n' + documentKey + '\n' }))
          window.dispatchEvent(new CustomEvent(__TEMPLATE_channel_event__, { detail: s }))
          return
        }
        window.dispatchEvent(
          new CustomEvent(__TEMPLATE_channel_event__, { detail: typeof s === 'string' ? frame + '\n' + documentKey + '\n' + s : s })
        )
      }
    })
  })
})()
