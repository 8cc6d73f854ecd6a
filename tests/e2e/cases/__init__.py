"""The end-to-end tests, one module per area; importing this package registers them all."""

from . import (asset_drop, file_drop, lifecycle, menu, origins, page_globals,  # noqa: F401
               requests, schemes, window, window_control, window_events)
