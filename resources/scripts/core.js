;(function () {
  function uid() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0]
  }

  if (!window.__BRIDGE__) {
    Object.defineProperty(window, '__BRIDGE__', {
      value: {}
    })
  }

  window.__BRIDGE__.transformCallback = function transformCallback(callback, once) {
    // An id still in use is drawn again: its answer would settle the other request.
    var identifier = uid()
    while (`_${identifier}` in window) {
      identifier = uid()
    }
    var prop = `_${identifier}`

    Object.defineProperty(window, prop, {
      value: (result) => {
        if (once) {
          Reflect.deleteProperty(window, prop)
        }

        return callback && callback(result)
      },
      writable: false,
      configurable: true
    })

    return identifier
  }

  const ipcQueue = []
  let isWaitingForIpc = false

  function waitForIpc() {
    if ('__BRIDGE_IPC__' in window) {
      for (const action of ipcQueue) {
        action()
      }
    } else {
      setTimeout(waitForIpc, 50)
    }
  }

  window.__BRIDGE_INVOKE__ = function invoke(cmd, args = {}) {
    return new Promise(function (resolve, reject) {
      const callback = window.__BRIDGE__.transformCallback(function (r) {
        resolve(r)
        delete window[`_${error}`]
      }, true)
      const error = window.__BRIDGE__.transformCallback(function (e) {
        reject(e)
        delete window[`_${callback}`]
      }, true)

      if (typeof cmd === 'string') {
        args.cmd = cmd
      } else if (typeof cmd === 'object') {
        args = cmd
      } else {
        return reject(new Error('Invalid argument type.'))
      }

      const action = () => {
        window.__BRIDGE_IPC__({
          ...args,
          callback,
          error
        })
      }
      if (window.__BRIDGE_IPC__) {
        action()
      } else {
        ipcQueue.push(action)
        if (!isWaitingForIpc) {
          waitForIpc()
          isWaitingForIpc = true
        }
      }
    })
  }

  // Links that would open a new browser window open in the user's browser instead.
  function watchLinks() {
    document.body.addEventListener('click', function (e) {
      let target = e.target
      while (target != null) {
        if (target.matches('a')) {
          if (target.href && target.href.startsWith('http') && target.target === '_blank') {
            window.__BRIDGE_INVOKE__('bridge', {
              __bridgeModule: 'Shell',
              message: {
                cmd: 'open',
                path: target.href
              }
            })
            e.preventDefault()
          }
          break
        }
        target = target.parentElement
      }
    })
  }

  if (document.readyState === 'complete' || document.readyState === 'interactive') {
    watchLinks()
  } else {
    window.addEventListener('DOMContentLoaded', watchLinks, true)
  }

  // An element marked as drag region moves the window, and a double click on it toggles
  // maximisation, as a title bar would.
  document.addEventListener('mousedown', (e) => {
    if (e.target.hasAttribute('data-bridge-drag-region') && e.buttons === 1) {
      // prevents text cursor
      e.preventDefault()
      window.__BRIDGE_INVOKE__('bridge', {
        __bridgeModule: 'Window',
        message: {
          cmd: 'manage',
          data: {
            cmd: {
              type: e.detail === 2 ? '__toggleMaximize' : 'startDragging'
            }
          }
        }
      })
    }
  })

  listen('bridge://window-created', function (event) {
    if (event.payload) {
      var windowLabel = event.payload.label
      window.__BRIDGE_METADATA__.__windows.push({
        label: windowLabel
      })
    }
  })

  let permissionSettable = false
  let permissionValue = 'default'

  function isPermissionGranted() {
    if (window.Notification.permission !== 'default') {
      return Promise.resolve(window.Notification.permission === 'granted')
    }
    return window.__BRIDGE_INVOKE__('bridge', {
      __bridgeModule: 'Notification',
      message: {
        cmd: 'isNotificationPermissionGranted'
      }
    })
  }

  function setNotificationPermission(value) {
    permissionSettable = true
    window.Notification.permission = value
    permissionSettable = false
  }

  function requestPermission() {
    return window
      .__BRIDGE_INVOKE__('bridge', {
        __bridgeModule: 'Notification',
        message: {
          cmd: 'requestNotificationPermission'
        }
      })
      .then(function (permission) {
        setNotificationPermission(permission)
        return permission
      })
  }

  function sendNotification(options) {
    if (typeof options === 'object') {
      Object.freeze(options)
    }

    return window.__BRIDGE_INVOKE__('bridge', {
      __bridgeModule: 'Notification',
      message: {
        cmd: 'notification',
        options:
          typeof options === 'string'
            ? {
                title: options
              }
            : options
      }
    })
  }

  window.Notification = function (title, options) {
    const opts = options || {}
    sendNotification(
      Object.assign(opts, {
        title: title
      })
    )
  }

  window.Notification.requestPermission = requestPermission

  Object.defineProperty(window.Notification, 'permission', {
    enumerable: true,
    get: function () {
      return permissionValue
    },
    set: function (v) {
      if (!permissionSettable) {
        throw new Error('Readonly property')
      }
      permissionValue = v
    }
  })

  isPermissionGranted().then(function (response) {
    if (response === null) {
      setNotificationPermission('default')
    } else {
      setNotificationPermission(response ? 'granted' : 'denied')
    }
  })

  window.alert = function (message) {
    window.__BRIDGE_INVOKE__('bridge', {
      __bridgeModule: 'Dialog',
      message: {
        cmd: 'messageDialog',
        message: message
      }
    })
  }

  window.confirm = function (message) {
    return window.__BRIDGE_INVOKE__('bridge', {
      __bridgeModule: 'Dialog',
      message: {
        cmd: 'confirmDialog',
        message: message
      }
    })
  }

  // Only a Mac web view lacks window.print; elsewhere the browser prints by itself.
  if (navigator.userAgent.includes('Mac')) {
    window.print = function () {
      return window.__BRIDGE_INVOKE__('bridge', {
        __bridgeModule: 'Window',
        message: {
          cmd: 'manage',
          data: {
            cmd: {
              type: 'print'
            }
          }
        }
      })
    }
  }
})()
