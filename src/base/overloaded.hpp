#pragma once

namespace quillory {

// A visitor made of lambdas, one per alternative: `std::visit(overloaded{...}, value)`. A missing
// alternative does not compile.
template <class... Fs>
struct overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
overloaded(Fs...) -> overloaded<Fs...>;

}  // namespace quillory
