#pragma once
// `ClientRegistry`: the clients that pages created, by id, until they drop them or the process
// ends. One lock guards the map; it is held for one lookup, insertion or removal, never while a
// request is in flight.
#include <mutex>
#include <optional>
#include <unordered_map>

#include "services/http/http_types.hpp"

namespace quillory::http {

class ClientRegistry {
 public:
  // Any thread. Stores the options under a fresh random id. Ids are not checked for
  // collisions: a drawn id that is in use replaces that entry.
  ClientId create(HttpClientOptions options);
  // Any thread. Removing an id that is not registered does nothing.
  void drop(ClientId id);
  // Any thread. A copy of the stored options, so that a request outlives a drop.
  std::optional<HttpClientOptions> find(ClientId id) const;

 private:
  mutable std::mutex clients_mutex_;
  std::unordered_map<ClientId, HttpClientOptions> clients_;
};

// An unpredictable 32-bit id from the system's cryptographic random source.
ClientId random_client_id();

// The registry of this process, created empty on first use.
ClientRegistry& process_client_registry();

}  // namespace quillory::http
