;(function () {
  const pattern = window.__BRIDGE_PATTERN__.pattern

  Object.defineProperty(window, '__BRIDGE_IPC__', {
    value: Object.freeze((message) => {
      switch (pattern) {
        case 'brownfield':
          window.__BRIDGE_POST_MESSAGE__(message)
          break
      }
    })
  })
})()
