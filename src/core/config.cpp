/*
 * Parses and prints semantic version texts and builds the program's one shared configuration
 * record. Parsing splits off the build suffix after '+' first, then the pre-release after '-',
 * then reads three dotted numbers. The builder runs that parser on its fixed version text and
 * throws if the text does not parse.
 */
#include "core/config.hpp"

#include <charconv>
#include <stdexcept>

#include "url/origin.hpp"

namespace quillory {
namespace {

bool parse_number(std::string_view text, std::uint64_t& out) {
  // Rejects an empty part and a leading zero, so "0" passes and "01" does not. The end check
  // rejects trailing text such as "1a", and a value too large for 64 bits fails through the error
  // code.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers, each non-empty and made only of ASCII letters, digits and '-'. "a..b"
// and a trailing dot both fail.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // '+' is split off before '-', because a build part may itself contain '-': "1.0.0-rc.1+b-2"
  // gives pre_release "rc.1" and build "b-2".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto first = text.find('.');
  const auto second = first == text.npos ? text.npos : text.find('.', first + 1);
  if (second == text.npos) return std::nullopt;
  if (!parse_number(text.substr(0, first), version.major) ||
      !parse_number(text.substr(first + 1, second - first - 1), version.minor) ||
      !parse_number(text.substr(second + 1), version.patch)) {
    return std::nullopt;
  }
  return version;
}

std::string BuiltinConfig::app_origin() const { return url::origin_of(app_url); }

std::shared_ptr<const BuiltinConfig> make_builtin_config(std::string app_url) {
  auto config = std::make_shared<BuiltinConfig>();
  auto& package = config->package;
  package.product_name = "Quillory";
  package.version_text = "1.0.0";
  auto version = parse_semantic_version(package.version_text);
  // Checked at run time even though the text is fixed, so a version text that is not semantic
  // throws logic_error at start-up instead of leaving the version at zeros.
  if (!version) throw std::logic_error("the built-in package version is not a semantic version");
  package.version = *version;
  package.authors = "you";
  package.description = "A desktop client for a web application";
  config->identifier = "com.tarvel.member";

  WindowConfig main;
  main.label = "main";
  main.url = AppPath{"index.html"};
  main.width = 800;
  main.height = 800;
  main.title = package.product_name;
  main.alwaysOnTop = true;
  config->windows.push_back(std::move(main));

  config->app_url = std::move(app_url);
  config->dev_path = "../dist";
  config->packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/256x256.png", "icons/icon.icns",
                             "icons/icon.ico"};
  return config;
}

std::string_view compiled_app_url() { return QUILLORY_APP_URL; }

}  // namespace quillory
