"""The end-to-end tests, one module per area; importing this package registers them all."""

from . import (asset_drop, desktop_entry, desktop_services, dialogs, file_drop, lifecycle, menu,  # noqa: F401
               origins, page_globals, requests, schemes, system_services, window, window_control,
               window_events)
