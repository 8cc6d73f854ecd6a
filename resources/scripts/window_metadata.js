
    Object.defineProperty(window, '__BRIDGE_METADATA__', {
      value: {
        __windows: __TEMPLATE_windows__.map(label => ({ label: label })),
        __currentWindow: { label: __TEMPLATE_current_window__ }
      }
    })
