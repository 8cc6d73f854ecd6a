#pragma once
// The application menu bar: "File", "Edit" and "Window".
#include <gtk/gtk.h>

namespace quillory::gtk {

// The command ids of the menu machinery. The application menu uses all but SelectAll and Hide.
enum class MenuCommand : int {
  Cut = 5001,
  Copy = 5002,
  Paste = 5003,
  SelectAll = 5004,
  Hide = 5005,
  CloseWindow = 5006,
  Quit = 5007,
  Minimize = 5008,
};

// A new menu bar whose items call `activate(item, data)` when chosen.
GtkWidget* build_application_menu(void (*activate)(GtkMenuItem*, gpointer), gpointer data);
// The command an item of that menu stands for.
MenuCommand menu_command(GtkMenuItem* item);

}  // namespace quillory::gtk
