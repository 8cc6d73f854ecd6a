/*
 * Builds the menu bar from fixed item specs and lets the activate handler find out which command
 * an item stands for. Each item stores its MenuCommand as an int in the item's object data under
 * one key, and menu_command reads that key back, so it only gives meaningful results for items
 * made here. Every item of every submenu is connected to the same activate callback and data
 * pointer.
 */
#include "platform/gtk/app_menu.hpp"

#include <initializer_list>

namespace quillory::gtk {
namespace {

// The object-data key that build_submenu writes and menu_command reads; both must use this same
// string.
constexpr const char* kCommandKey = "quillory-menu-command";

struct ItemSpec {
  const char* label;  // with its mnemonic
  guint key;          // the shortcut hint shown beside the label; 0 for none
  GdkModifierType modifiers;
  MenuCommand command;
};

// kClose appears in both the File and the Window submenus, so two separate items report
// CloseWindow.
constexpr ItemSpec kClose{"_Close", GDK_KEY_F4, GDK_MOD1_MASK, MenuCommand::CloseWindow};
constexpr ItemSpec kQuit{"_Quit", 0, GdkModifierType(0), MenuCommand::Quit};
constexpr ItemSpec kCut{"_Cut", GDK_KEY_x, GDK_CONTROL_MASK, MenuCommand::Cut};
constexpr ItemSpec kCopy{"_Copy", GDK_KEY_c, GDK_CONTROL_MASK, MenuCommand::Copy};
constexpr ItemSpec kPaste{"_Paste", GDK_KEY_v, GDK_CONTROL_MASK, MenuCommand::Paste};
constexpr ItemSpec kMinimize{"_Minimize", 0, GdkModifierType(0), MenuCommand::Minimize};

GtkWidget* build_submenu(const char* title, std::initializer_list<ItemSpec> items,
                         void (*activate)(GtkMenuItem*, gpointer), gpointer data) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : items) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(entry.label);
    if (entry.key != 0) {
      // The shortcut is only shown: the keys themselves go to the page as typed, and Alt+F4
      // belongs to the window manager.
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), entry.key, entry.modifiers);
    }
    // The enum's int value, for example 5006 for CloseWindow, is packed into the pointer itself,
    // so nothing is allocated and nothing needs freeing.
    g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(static_cast<int>(entry.command)));
    g_signal_connect(item, "activate", G_CALLBACK(activate), data);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // The top-level item gets a plain label rather than a mnemonic, so an underscore in its title
  // would be shown as written.
  GtkWidget* top = gtk_menu_item_new_with_label(title);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  return top;
}

}  // namespace

GtkWidget* build_application_menu(void (*activate)(GtkMenuItem*, gpointer), gpointer data) {
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_submenu("File", {kClose, kQuit}, activate, data));
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_submenu("Edit", {kCut, kCopy, kPaste}, activate, data));
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_submenu("Window", {kMinimize, kClose}, activate, data));
  return bar;
}

MenuCommand menu_command(GtkMenuItem* item) {
  // An item that never had the key set yields a null pointer, which converts to 0; no MenuCommand
  // has that value.
  return static_cast<MenuCommand>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey)));
}

}  // namespace quillory::gtk
