// The listener's accept and serve loop, polling the listening socket and every client.
#include "engine/net/tcp_listener.h"

#include <chrono>
#include <thread>

#include "engine/net/error_text.h"
#include "engine/net/stream.h"
#include "platform/net/socket.h"

namespace vyrNet {
namespace {

// Serves all clients from one worker thread, which polls the listening socket and the client
// sockets, accepts into free slots, reads messages and drops clients that end, fail or stall. The
// slot table and client count are shared with callers under lock_, which these methods let go
// before socket writes and callbacks. Shared references keep a stream's handle open while someone
// still uses it, even after its slot is freed. Release settles which thread ends a client, so a
// client is not reported twice. Listen fills the table before the worker starts, and Shutdown
// joins the worker before emptying it.
constexpr int PollIntervalMs = 100;

// The first IPv4 address of this host's own name; 0 or the error code.
int HostAddress(std::uint32_t* out) {
  platform::net::Address found;
  if (const int rc = platform::net::ResolveHostName(&found); rc != 0) return ErrorFromResolver(rc);
  *out = found.ip;
  return 0;
}

}  // namespace

vyrTCPListener::vyrTCPListener() = default;

vyrTCPListener::~vyrTCPListener() {
  Shutdown();
}

bool vyrTCPListener::Listen(int port, int slots, BindAddress bind) {
  if (slots <= 0 || port < 0 || port > 65535 || worker_.IsRunning()) {
    OnError(ErrorInvalidArgument);
    return false;
  }
  if (const int error = OpenSocket(); error != 0) {
    OnError(error);
    return false;
  }
  ResetStatistics();
  {
    vyrLockGuard guard(lock_);
    slots_.assign(static_cast<std::size_t>(slots), Slot{});
    clients_ = 0;
    lastSlot_ = -1;
  }
  const int handle = GetSocket();
  platform::net::SetReuseAddress(handle);

  platform::net::Address address;
  address.port = static_cast<std::uint16_t>(port);
  int error = 0;
  switch (bind) {
    case BindAddress::Loopback:
      address.ip = platform::net::LoopbackIp;
      break;
    case BindAddress::Any:
      address.ip = platform::net::AnyIp;
      break;
    case BindAddress::HostName:
      error = HostAddress(&address.ip);
      break;
  }
  if (error == 0) {
    if (const int rc = platform::net::Bind(handle, address); rc != 0) error = ErrorFromErrno(rc);
  }
  if (error == 0) {
    if (const int rc = platform::net::Listen(handle, slots); rc != 0) error = ErrorFromErrno(rc);
  }
  if (error == 0) error = SetNonBlocking(handle);
  if (error != 0) {
    OnError(error);
    CloseSocket();
    vyrLockGuard guard(lock_);
    slots_.clear();
    return false;
  }
  stop_ = false;
  worker_.SetProcedure(&vyrTCPListener::WorkerMain, this);
  worker_.Start();
  if (!worker_.IsRunning()) {
    OnError(ErrorTooManyProcesses);
    CloseSocket();
    vyrLockGuard guard(lock_);
    slots_.clear();
    return false;
  }
  return true;
}

unsigned vyrTCPListener::WorkerMain(void* listener) {
  static_cast<vyrTCPListener*>(listener)->Work();
  return 0;
}

void vyrTCPListener::Shutdown() {
  stop_ = true;
  // Everything below relies on the worker being gone; it notices the flag after its current
  // callback or poll, which waits at most 100 ms.
  worker_.Join();
  std::vector<Slot> closing;
  {
    vyrLockGuard guard(lock_);
    // Swapped out so that the streams are shut down outside the lock. These clients get no
    // OnDisconnect.
    closing.swap(slots_);
    clients_ = 0;
  }
  for (Slot& slot : closing) {
    if (slot.stream) slot.stream->Shutdown();
  }
  closing.clear();
  CloseSocket();
}

int vyrTCPListener::GetPort() const {
  return platform::net::LocalPort(GetSocket());
}

int vyrTCPListener::GetClientCount() const {
  vyrLockGuard guard(lock_);
  return clients_;
}

int vyrTCPListener::GetSlotCount() const {
  vyrLockGuard guard(lock_);
  return static_cast<int>(slots_.size());
}

ClientSlot vyrTCPListener::GetSlot(int slot) const {
  vyrLockGuard guard(lock_);
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return ClientSlot{};
  // A copy, so it stays readable after the client has left but does not follow later changes.
  return slots_[static_cast<std::size_t>(slot)].info;
}

std::shared_ptr<Stream> vyrTCPListener::StreamOf(int slot) const {
  vyrLockGuard guard(lock_);
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return nullptr;
  return slots_[static_cast<std::size_t>(slot)].stream;
}

int vyrTCPListener::Send(int slot, const void* data, int length) {
  if (length < 0 || (length > 0 && data == nullptr)) return 0;
  const std::shared_ptr<Stream> stream = StreamOf(slot);
  if (!stream) return 0;
  // Sent without the table lock, since one slow peer can take the whole send timeout and would
  // block every other slot.
  const Stream::SendResult sent = stream->SendFrame(data, static_cast<std::size_t>(length));
  counters_.sendCalls += static_cast<std::uint64_t>(sent.calls);
  counters_.bytesSent += static_cast<std::uint64_t>(sent.bytes);
  return sent.bytes;
}

int vyrTCPListener::SendAll(const void* data, int length) {
  std::vector<int> used;
  {
    vyrLockGuard guard(lock_);
    for (const Slot& slot : slots_) {
      if (slot.stream) used.push_back(slot.info.index);
    }
  }
  int total = 0;
  // Send looks the slot up again, so one emptied since the list was made adds 0. Ten bytes to
  // three clients normally give 36: 12 for each frame.
  for (const int slot : used) total += Send(slot, data, length);
  return total;
}

void vyrTCPListener::Disconnect(int slot) {
  const std::shared_ptr<Stream> stream = StreamOf(slot);
  // If the worker released the client first, nothing is left to do here. When this call wins, the
  // worker's later DropClient fails in Release and OnDisconnect is not called.
  if (stream && Release(slot, stream)) stream->Shutdown();
}

bool vyrTCPListener::Release(int slot, const std::shared_ptr<Stream>& stream) {
  vyrLockGuard guard(lock_);
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return false;
  Slot& entry = slots_[static_cast<std::size_t>(slot)];
  // The index alone is not enough: the slot may have been freed and given to a new client, which
  // an outdated caller must not remove.
  if (entry.stream != stream) return false;
  // Drops the table's reference only; the handle closes when the last holder lets go.
  entry = Slot{};
  --clients_;
  return true;
}

void vyrTCPListener::DropClient(int slot, const std::shared_ptr<Stream>& stream, int error) {
  if (!Release(slot, stream)) return;  // a user disconnected it meanwhile
  stream->Shutdown();
  if (error != 0) OnError(error);
  OnDisconnect(slot);
}

void vyrTCPListener::Accept() {
  const platform::net::Accepted accepted = platform::net::Accept(GetSocket());
  if (accepted.handle < 0) {
    // The client may have gone between poll and accept; nothing to report then.
    if (!accepted.nothing) OnError(ErrorFromErrno(accepted.error));
    return;
  }
  const int handle = accepted.handle;
  int slot = -1;
  {
    vyrLockGuard guard(lock_);
    const int count = static_cast<int>(slots_.size());
    for (int step = 1; step <= count; ++step) {
      const int candidate = (lastSlot_ + step) % count;
      if (!slots_[static_cast<std::size_t>(candidate)].stream) {
        slot = candidate;
        break;
      }
    }
    if (slot >= 0) {
      Slot& entry = slots_[static_cast<std::size_t>(slot)];
      entry.stream = std::make_shared<Stream>(handle, limits_);
      entry.info.index = slot;
      entry.info.socket = handle;
      entry.info.port = accepted.peer.port;
      entry.info.address = platform::net::AddressText(accepted.peer.ip);
      entry.info.flag = 0;
      lastSlot_ = slot;
      ++clients_;
    }
  }
  if (slot < 0) {  // cannot happen while the worker polls the listening socket only with a slot free
    platform::net::Close(handle);
    return;
  }
  OnConnect(slot);
}

void vyrTCPListener::Work() {
  std::vector<platform::net::PollEntry> polled;
  while (!stop_) {
    bool acceptOpen = false;
    served_.clear();
    {
      vyrLockGuard guard(lock_);
      acceptOpen = clients_ < static_cast<int>(slots_.size());
      for (const Slot& slot : slots_) {
        if (slot.stream) served_.push_back({slot.info.index, slot.stream});
      }
    }
    polled.clear();
    // A full listener leaves new connections queued instead of polling a socket it will not accept.
    if (acceptOpen) polled.push_back({.handle = GetSocket(), .wantRead = true});
    for (const Served& client : served_) {
      polled.push_back({.handle = client.stream->Handle(), .wantRead = true});
    }

    const platform::net::PollResult ready = platform::net::Poll(polled, PollIntervalMs);
    if (ready.interrupted) continue;
    if (ready.error != 0) {
      OnError(ErrorFromErrno(ready.error));
      std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs));
      continue;
    }
    std::size_t first = 0;
    if (acceptOpen) {
      if (polled[0].readable) Accept();
      first = 1;
    }
    for (std::size_t i = 0; i < served_.size() && !stop_; ++i) {
      if (!polled[first + i].Ready()) continue;
      Served& client = served_[i];
      struct Context {
        vyrTCPListener* self;
        int slot;
      } context{this, client.slot};
      const Stream::ReadResult read = client.stream->Read(
          [](void* c, std::span<const std::uint8_t> message) {
            auto* ctx = static_cast<Context*>(c);
            ctx->self->OnReceive(ctx->slot, message);
          },
          &context, counters_);
      if (read.state == Stream::ReadResult::State::Closed) {
        DropClient(client.slot, client.stream, 0);
      } else if (read.state == Stream::ReadResult::State::Failed) {
        DropClient(client.slot, client.stream, read.error);
      }
    }
    const auto now = Stream::Clock::now();
    for (Served& client : served_) {
      if (client.stream->Stalled(now)) DropClient(client.slot, client.stream, ErrorTimedOut);
    }
  }
  served_.clear();
}

}  // namespace vyrNet
