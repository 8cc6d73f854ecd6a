/*
 * Keeps HTTP client options under random ids behind one mutex, and draws those ids from the
 * kernel's random source.
 */
#include "services/http/client_registry.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace quillory::http {

ClientId random_client_id() {
  ClientId id = 0;
  std::size_t filled = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&id);
  // getrandom may fill fewer bytes than asked for, so the loop continues from where it stopped. An
  // EINTR is retried, and any other error falls back to std::random_device.
  while (filled < sizeof id) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof id - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      // No kernel source (not expected on any supported system): the library's device.
      return static_cast<ClientId>(std::random_device{}());
    }
  }
  return id;
}

ClientId ClientRegistry::create(HttpClientOptions options) {
  // The id is drawn before the lock is taken, so the lock covers only the map insertion.
  const ClientId id = random_client_id();
  std::lock_guard lock(clients_mutex_);
  clients_[id] = std::move(options);
  return id;
}

void ClientRegistry::drop(ClientId id) {
  std::lock_guard lock(clients_mutex_);
  clients_.erase(id);
}

std::optional<HttpClientOptions> ClientRegistry::find(ClientId id) const {
  std::lock_guard lock(clients_mutex_);
  const auto it = clients_.find(id);
  if (it == clients_.end()) return std::nullopt;
  return it->second;
}

ClientRegistry& process_client_registry() {
  static ClientRegistry registry;
  return registry;
}

}  // namespace quillory::http
