#pragma once
// The JSON document model every module reads from and writes to.
//
// Arrays whose elements are all integers from 0 to 255 are kept as one `Bytes` node instead of
// one node per element: file contents and other binary payloads cross the bridge as such arrays,
// and a node per byte would cost tens of bytes of memory and an allocation pattern to match.
// A `Bytes` node is an array in every other respect (type name, writing, reading).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillory::json {

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // insertion order; keys are unique
struct Bytes {
  std::vector<std::uint8_t> data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

class Value {
 public:
  enum class Kind { Null, Bool, Int, Uint, Double, String, Array, Object, Bytes };

  // Defined below `Member`: building or destroying the variant needs every alternative
  // complete, and clang checks that where the bodies stand.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(int i);
  Value(unsigned u);
  Value(std::int64_t i);  // non-negative values are stored as Uint
  Value(std::uint64_t u);
  Value(double d);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);
  Value(Bytes b);
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_object() const { return kind() == Kind::Object; }
  // True for both plain arrays and byte arrays.
  bool is_array() const { return kind() == Kind::Array || kind() == Kind::Bytes; }
  bool is_number() const { return kind() == Kind::Int || kind() == Kind::Uint || kind() == Kind::Double; }

  bool as_bool() const { return std::get<bool>(data_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(data_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }
  double as_double() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }
  const Bytes& as_bytes() const { return std::get<Bytes>(data_); }
  Bytes& as_bytes() { return std::get<Bytes>(data_); }

  // Object members by key; nullptr when this is not an object or has no such key.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Sets a member of an object, replacing an existing one of the same key.
  void set(std::string_view key, Value value);
  // Removes a member of an object and returns it (null when absent).
  Value take(std::string_view key);

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object,
               Bytes>
      data_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(int i) : Value(static_cast<std::int64_t>(i)) {}
inline Value::Value(unsigned u) : Value(static_cast<std::uint64_t>(u)) {}
inline Value::Value(std::uint64_t u) : data_(u) {}
inline Value::Value(double d) : data_(d) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(std::string_view s) : data_(std::string(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}
inline Value::Value(Bytes b) : data_(std::move(b)) {}
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;

}  // namespace quillory::json
