;(function (frame) {
  // The frame whose channel marker is `frame`, anywhere below this document. A frame of
  // another origin cannot be read, so only documents of this one's origin are found.
  function find(parent) {
    for (let i = 0; i < parent.length; i++) {
      const child = parent[i]
      try {
        if (child[__TEMPLATE_frame_key__] === frame) return child
      } catch (e) {}
      const inner = find(child)
      if (inner) return inner
    }
    return null
  }
  const target = find(window)
  if (target) {
    ;(function (window, JSON, console) {
__TEMPLATE_script__
    }).call(target, target, target.JSON, target.console)
  }
})(__TEMPLATE_frame__)
