#pragma once
// The percent-encode sets of the WHATWG URL standard and the form-urlencoded serialiser.
#include <string>
#include <string_view>

namespace quillory::url {

// Each set holds every byte that the set encodes; bytes above 0x7E are in all of them.
enum class EncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of `set` as "%XX" with upper-case hex digits.
void percent_encode_into(std::string& out, std::string_view bytes, EncodeSet set);
std::string percent_encode(std::string_view bytes, EncodeSet set);

// The application/x-www-form-urlencoded form of one name or value: a space becomes "+", every
// other byte of the form-urlencoded set is percent-encoded.
std::string form_urlencode(std::string_view bytes);

}  // namespace quillory::url
