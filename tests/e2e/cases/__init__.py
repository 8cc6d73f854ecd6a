"""The end-to-end tests, one module per area; importing this package registers them all."""

from . import (asset_drop, desktop_services, file_drop, lifecycle, menu, origins,  # noqa: F401
               page_globals, requests, schemes, window, window_control, window_events)
