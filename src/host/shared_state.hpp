#pragma once
// Shared objects of the host looked up by their type: the scopes, the environment record.
// Each object does its own locking; this container's lock guards only the lookup table.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quillory {

class SharedState {
 public:
  // Any thread. Replaces an object of the same type.
  template <class T>
  void put(std::shared_ptr<T> object) {
    std::lock_guard lock(objects_mutex_);
    objects_[std::type_index(typeid(T))] = std::move(object);
  }
  // Any thread. Null when no object of this type was put.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(objects_mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    return it == objects_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex objects_mutex_;
  std::unordered_map<std::type_index, std::any> objects_;
};

}  // namespace quillory
