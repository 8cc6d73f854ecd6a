"""End-to-end harness: a private X display with a window manager and a session bus, loopback
web servers that play the application's origin and a foreign one, and the program under test."""
