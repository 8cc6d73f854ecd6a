"""The end-to-end tests, one module per area; importing this package registers them all."""

from . import lifecycle, menu, origins, page_globals, requests, schemes, window  # noqa: F401
