;(function () {
  function __bridgeDeepFreeze(object) {
    const props = Object.getOwnPropertyNames(object)
    for (const prop of props) {
      if (typeof object[prop] === 'object' && object[prop] !== null) {
        __bridgeDeepFreeze(object[prop])
      }
    }
    return Object.freeze(object)
  }

  Object.defineProperty(window, '__BRIDGE_PATTERN__', {
    value: __bridgeDeepFreeze(__TEMPLATE_pattern__)
  })
})()
