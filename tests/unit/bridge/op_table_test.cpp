// A module's operation table covers its variant in order, or the module does not compile.
#include <gtest/gtest.h>

#include "bridge/op_table.hpp"
#include "json/parse.hpp"

namespace quillory::optable_test {

struct First {
  std::string text;
};
struct Second {};
using Op = std::variant<First, Second>;

First read_op(const json::Value& message, std::type_identity<First>) {
  return {json::Fields(message, "struct First").get<std::string>("text")};
}
Second read_op(const json::Value&, std::type_identity<Second>) { return {}; }

constexpr OpTable<Op, 2> kOps{{op<Op, First>("first"), op<Op, Second>("second")}};
static_assert(kOps.covers_variant());
// Out of order, or one short: both are caught where the table is declared.
static_assert(!OpTable<Op, 2>{{op<Op, Second>("second"), op<Op, First>("first")}}.covers_variant());
static_assert(!OpTable<Op, 1>{{op<Op, First>("first")}}.covers_variant());

TEST(OpTable, EachNameReadsItsOwnAlternative) {
  auto read = [](std::string_view text) { return kOps.read(json::parse(text).value(), "cmd", "enum Cmd"); };
  const Op first = read(R"({"cmd":"first","text":"x"})");
  ASSERT_EQ(first.index(), 0u);
  EXPECT_EQ(std::get<First>(first).text, "x");
  EXPECT_EQ(read(R"({"cmd":"second"})").index(), 1u);
  auto unknown = json::read_or_error([&] { return read(R"({"cmd":"third"})"); });
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().description, "unknown variant `third`, expected `first` or `second`");
}

}  // namespace quillory::optable_test
