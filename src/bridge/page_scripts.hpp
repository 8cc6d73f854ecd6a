#pragma once
// The scripts the host registers with every local window's web view, after the web view's own
// channel script: the post-message script, the window metadata script and the main bridge
// script. Built once per web view.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.hpp"

namespace quillory {

// One placeholder of a script template, written `__TEMPLATE_<name>__` in the template text.
struct TemplateSlot {
  enum class Kind {
    Value,  // `text` is JSON; it goes in as JSON.parse('<text, escaped>')
    Script  // `text` is script; it goes in unchanged
  };
  std::string_view name;
  Kind kind;
  std::string text;
};

// Replaces every occurrence of every slot's placeholder.
std::string fill_template(std::string_view text, const std::vector<TemplateSlot>& slots);

// The labels the metadata script lists: the existing labels, then `label` unless it is
// already among them.
std::vector<std::string> metadata_labels(std::vector<std::string> existing_labels, const std::string& label);

// Scripts 2 to 4 in registration order, for the window `label` created while
// `existing_labels` are open.
std::vector<std::string> build_page_scripts(const std::string& label, const std::vector<std::string>& existing_labels,
                                            const BuiltinConfig& config);

}  // namespace quillory
