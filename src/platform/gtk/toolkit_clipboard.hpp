#pragma once
// The desktop's clipboard through GTK's CLIPBOARD selection. GTK owns the selection on behalf
// of the whole program, so the text stays offered after the window whose page wrote it
// closes.
#include "platform/api/clipboard.hpp"

namespace quillory::gtk {

class ToolkitClipboard final : public platform::Clipboard {
 public:
  void write_text(const std::string& text) override;
  void read_text(ReadDone done) override;
};

}  // namespace quillory::gtk
