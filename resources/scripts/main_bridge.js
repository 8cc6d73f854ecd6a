;(function () {
  if (window.origin === __TEMPLATE_origin__) {
    __TEMPLATE_freeze_prototype__

    ;(function () {
      __TEMPLATE_shortcuts__
    })()

    __TEMPLATE_pattern_script__

    __TEMPLATE_ipc_script__

    __TEMPLATE_bundle_script__

    function listen(eventName, cb) {
      __TEMPLATE_listen_function__
    }

    __TEMPLATE_core_script__

    __TEMPLATE_event_delivery__

    if (window.ipc) {
      window.__BRIDGE_INVOKE__('__initialized', { url: window.location.href })
    } else {
      window.addEventListener('DOMContentLoaded', function () {
        window.__BRIDGE_INVOKE__('__initialized', { url: window.location.href })
      })
    }

    __TEMPLATE_plugin_initializers__
  }
})()
