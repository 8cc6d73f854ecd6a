// Opening URLs: which targets pass, which program runs, and that the path reaches it
// unchanged. Stub openers on a PATH of the test's own record their arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fifo_reader.hpp"
#include "services/shell/opener.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::testing {
namespace {

using shell::CommandScope;
using shell::OpenerProgram;
using Lines = std::vector<std::string>;

// The refusal ends with the pattern's source, so tests append the pattern that was in force.
const std::string kRefused =
    "shell error: failed to open: Scoped command argument at position 0 was found, but failed regex validation ";
// The leading "!" is how open below marks an error. This is the text when the chosen program is on
// no folder of the given PATH.
const std::string kNotFound = "!shell error: failed to open: Scoped shell IO error: No such file or directory (os error 2)";

// Each test gets its own temporary tree holding the pipe and the folders of stub programs.
class OpenerTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, tree before fifo, so tree.path can be used here.
  // Folder "bin" holds four stubs, while "gio-only" holds just gio, so the default opener has to
  // fall back.
  OpenerTest() : fifo(tree.path("record")) {
    for (const char* name : {"xdg-open", "gio", "google-chrome", "firefox-esr"}) add_stub("bin", name);
    add_stub("gio-only", "gio");
  }

  // A program that writes its name and each argument, one a line, into the test's pipe.
  void add_stub(const std::string& folder, const std::string& name) {
    // The braces send all output through one redirection, so the pipe is opened once and the
    // reader sees a single writer that closes when the stub ends. The name and the pipe path are
    // placed inside single quotes, and each argument is printed whole on its own line.
    const std::string file = tree.write(folder + "/" + name,
                                        "#!/bin/sh\n{ printf '%s\\n' '" + name +
                                            "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                            fifo.path() + "'\n");
    ::chmod(file.c_str(), 0755);
  }

  // The recorded program and arguments, or "!" and the error text.
  Lines open(const CommandScope& scope, std::string_view path, std::optional<std::string> with,
             const std::string& folder = "bin") {
    // The search path names a folder that does not exist before the stub folder, so each lookup
    // has to go past it.
    auto opened = shell::open_path(scope, path, with, shell::OpenerEnvironment{"/nonexistent:" + tree.path(folder)});
    // On an error the pipe is not read at all; since no writer will come, reading would only wait
    // out the reader's bound.
    if (!opened) return {"!" + opened.error().value()};
    auto recorded = fifo.read_one_writer();
    if (!recorded) return {"!nothing was started"};
    Lines lines;
    // Every stub line ends in a newline, so the last find lands on the final byte and start
    // reaches size. For "gio\nopen\nx\n" this gives "gio", "open" and "x", with no empty entry
    // after them.
    std::size_t start = 0;
    while (start < recorded->size()) {
      const std::size_t end = recorded->find('\n', start);
      lines.push_back(recorded->substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  TempTree tree;
  FifoReader fifo;
  // A default-built scope has no open pattern, so the built-in default pattern decides which paths
  // pass.
  const CommandScope unconfigured;
};

TEST_F(OpenerTest, ProgramNamesMapToThisSystemsOpeners) {
  // Blanks, both quote kinds, $() and backticks must come back as one unchanged argument. That
  // shows no shell split or expanded the path on its way to the program.
  const std::string url = "https://example.com/a b?q='1'&r=\"2\";$(id)`id`";
  struct Case {
    std::optional<std::string> with;
    Lines expected;
  };
  // Names match in any letter case, and "open", "START" and no name at all all run xdg-open. gio
  // is given "open" before the path. A trailing blank makes a name unknown. chromium and safari
  // are known names, but no stub exists for them, so the launch fails.
  const std::vector<Case> cases = {
      {std::nullopt, {"xdg-open", url}},
      {"xdg-open", {"xdg-open", url}},
      {"open", {"xdg-open", url}},
      {"START", {"xdg-open", url}},
      {"gio", {"gio", "open", url}},
      {"Google Chrome", {"google-chrome", url}},
      {"chrome", {"google-chrome", url}},
      {"Firefox", {"firefox-esr", url}},
      {"edge", {"!unknown program name: edge"}},
      {"Chrome ", {"!unknown program name: Chrome "}},
      {"chromium", {kNotFound}},
      {"safari", {kNotFound}},
  };
  for (const auto& c : cases) EXPECT_EQ(open(unconfigured, url, c.with), c.expected) << c.with.value_or("<none>");
}

// The gio-only folder has no xdg-open, so gio is run with "open". The folder "absent" was never
// created, so neither opener is found.
TEST_F(OpenerTest, DefaultOpenerFallsBackToGio) {
  EXPECT_EQ(open(unconfigured, "mailto:someone@example.com", std::nullopt, "gio-only"),
            (Lines{"gio", "open", "mailto:someone@example.com"}));
  EXPECT_EQ(open(unconfigured, "https://x", std::nullopt, "absent"), (Lines{kNotFound}));
}

TEST_F(OpenerTest, WithoutAPatternOnlyWebMailAndPhoneLinksPass) {
  // Without a configured pattern, refusals cite the default pattern's source.
  const std::string refused = kRefused + std::string(shell::kDefaultOpenPattern);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com", true},
      {"http://example.com/x", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:a@example.com", true},
      {"tel:+15551234", true},
      {"file:///etc/passwd", false},
      {"/etc/passwd", false},
      {"passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"httpsx://example.com", false},
      {" https://example.com", false},
      {"-https://example.com", false},
      {"--new-window=https://x", false},
      {"https://example.com/\nsecond", false},
      {std::string("https://a\0b", 11), false},
      {"", false},
  };
  // A passing path reaches xdg-open as given, letter case included. Every other path gets the same
  // refusal before anything starts, whether it has a leading blank or dash, an embedded newline or
  // NUL, or is empty.
  for (const auto& [path, passes] : cases) {
    const Lines got = open(unconfigured, path, std::nullopt);
    const Lines expected = passes ? Lines{"xdg-open", path} : Lines{"!" + refused};
    EXPECT_EQ(got, expected) << path;
  }
}

TEST_F(OpenerTest, AConfiguredPatternDecides) {
  // A scope with no named commands and only an open pattern. value() relies on the expression
  // compiling.
  const CommandScope srv({}, std::move(shell::Pattern::compile("^/srv/")).value());
  EXPECT_EQ(open(srv, "/srv/report.pdf", std::nullopt), (Lines{"xdg-open", "/srv/report.pdf"}));
  EXPECT_EQ(open(srv, "/etc/passwd", std::nullopt), (Lines{"!" + kRefused + "^/srv/"}));
  EXPECT_EQ(open(srv, "https://example.com", std::nullopt), (Lines{"!" + kRefused + "^/srv/"}));
  // The pattern is searched for, not matched whole.
  const CommandScope anywhere({}, std::move(shell::Pattern::compile("pdf")).value());
  EXPECT_EQ(open(anywhere, "/home/u/a.pdf.txt", std::nullopt), (Lines{"xdg-open", "/home/u/a.pdf.txt"}));

  // With a pattern that accepts everything, the NUL and leading-dash checks below still refuse.
  // They report an IO error rather than a failed regex, so they are separate from the pattern.
  const CommandScope all({}, std::move(shell::Pattern::compile(".*")).value());
  EXPECT_EQ(open(all, std::string("/a\0b", 4), std::nullopt),
            (Lines{"!shell error: failed to open: Scoped shell IO error: path contains NUL byte(s)"}));
  EXPECT_EQ(open(all, "-h", std::nullopt),
            (Lines{"!shell error: failed to open: Scoped shell IO error: path begins with \"-\""}));
  // An unknown program is refused before the path is looked at.
  EXPECT_EQ(open(srv, "/etc/passwd", "edge"), (Lines{"!unknown program name: edge"}));
}

// The lookup ignores letter case. "google chrome" with a blank names Chrome, but the program file
// name "google-chrome" does not, and the empty string names nothing.
TEST(OpenerProgram, NamesInAnyLetterCase) {
  const std::vector<std::pair<const char*, std::optional<OpenerProgram>>> cases = {
      {"open", OpenerProgram::Open},           {"start", OpenerProgram::Start},
      {"XDG-OPEN", OpenerProgram::XdgOpen},    {"gio", OpenerProgram::Gio},
      {"gnome-open", OpenerProgram::GnomeOpen}, {"kde-open", OpenerProgram::KdeOpen},
      {"wslview", OpenerProgram::Wslview},     {"firefox", OpenerProgram::Firefox},
      {"chrome", OpenerProgram::GoogleChrome}, {"google chrome", OpenerProgram::GoogleChrome},
      {"GOOGLE CHROME", OpenerProgram::GoogleChrome}, {"chromium", OpenerProgram::Chromium},
      {"safari", OpenerProgram::Safari},       {"google-chrome", std::nullopt},
      {"edge", std::nullopt},                  {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(shell::opener_program_named(name), expected) << name;
}

}  // namespace
}  // namespace quillory::testing
