Object.defineProperty(window, 'ipc', {
  value: Object.freeze({
    postMessage: function (s) {
      window.dispatchEvent(new CustomEvent(__TEMPLATE_channel_event__, { detail: s }))
    }
  })
})
