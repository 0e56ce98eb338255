// Helpers of the services tests: a scripted operator, an Env over the real one
// with an injected free space and PATH, a station's opener context on a
// temporary folder with its folder list, and a loopback server that records what it receives.
#ifndef DODU_TESTS_SERVICES_TESTUTIL_H_
#define DODU_TESTS_SERVICES_TESTUTIL_H_

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/codepage.h"
#include "platform/env.h"
#include "platform/message_sink.h"
#include "platform/testutil.h"
#include "services/operator.h"
#include "store/opener.h"
#include "store/opener_context.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::services::testing {

using dodu::testing::TempDir;

// Boxes and questions as they came, with the answers given from a queue
// (an empty queue answers "Sim"). Texts are kept in UTF-8 for the asserts.
class ScriptedOperator : public Operator {
 public:
  struct Shown {
    int style;
    std::vector<std::string> lines;
    std::string title;
  };
  void Box(int style, const std::vector<std::string>& lines, const std::string& title) override {
    boxes.push_back({style, Utf8(lines), core::Cp850ToUtf8(title)});
  }
  bool YesNo(const std::vector<std::string>& lines, const std::string& title) override {
    questions.push_back({2, Utf8(lines), core::Cp850ToUtf8(title)});
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  // The questions that default to "Não" are kept apart, answered from their
  // own queue (empty: "Sim").
  bool YesNoDefaultNo(const std::vector<std::string>& lines, const std::string& title) override {
    cautious.push_back({2, Utf8(lines), core::Cp850ToUtf8(title)});
    if (cautious_answers.empty()) return true;
    const bool a = cautious_answers.front();
    cautious_answers.pop_front();
    return a;
  }
  void Line(int, int, const std::string& text) override { lines.push_back(core::Cp850ToUtf8(text)); }
  bool EscPending() override { return esc; }
  void Redraw() override { ++redraws; }

  // Every line of every box, one text per box, for "contains" checks.
  std::string AllBoxes() const {
    std::string out;
    for (const Shown& b : boxes) {
      for (const std::string& l : b.lines) out += l + "|";
      out += "\n";
    }
    return out;
  }

  std::vector<Shown> boxes;
  std::vector<Shown> questions;
  std::vector<std::string> lines;
  std::deque<bool> answers;
  std::vector<Shown> cautious;          // the questions that default to "Não"
  std::deque<bool> cautious_answers;
  bool esc = false;
  int redraws = 0;

 private:
  static std::vector<std::string> Utf8(const std::vector<std::string>& cp850) {
    std::vector<std::string> out;
    for (const std::string& l : cp850) out.push_back(core::Cp850ToUtf8(l));
    return out;
  }
};

// The real operating system with the free space and PATH a test chooses.
class ServicesTestEnv final : public platform::Env {
 public:
  ServicesTestEnv() : base_(platform::NewPosixEnv()) {}
  std::optional<uint64_t> free_space;
  std::optional<std::string> path;

  Result<std::unique_ptr<platform::File>> Open(const std::string& p, platform::OpenMode m) override {
    return base_->Open(p, m);
  }
  bool Exists(const std::string& p) override { return base_->Exists(p); }
  bool IsDirectory(const std::string& p) override { return base_->IsDirectory(p); }
  Result<platform::PathInfo> Inspect(const std::string& p) override { return base_->Inspect(p); }
  Status Remove(const std::string& p) override { return base_->Remove(p); }
  Status Rename(const std::string& a, const std::string& b) override { return base_->Rename(a, b); }
  Status CreateDir(const std::string& p) override { return base_->CreateDir(p); }
  Status RemoveDir(const std::string& p) override { return base_->RemoveDir(p); }
  Result<std::vector<platform::DirEntry>> ListDir(const std::string& p) override {
    return base_->ListDir(p);
  }
  Result<uint64_t> FreeSpace(const std::string& p) override {
    if (free_space) return *free_space;
    return base_->FreeSpace(p);
  }
  Result<bool> IsNetworkFilesystem(const std::string& p) override {
    return base_->IsNetworkFilesystem(p);
  }
  Result<platform::SpawnResult> Spawn(const std::vector<std::string>& argv,
                                      const platform::SpawnOptions& o) override {
    spawned.push_back(argv);
    return base_->Spawn(argv, o);
  }
  std::optional<std::string> GetEnv(const std::string& name) override {
    if (name == "PATH" && path) return *path;
    return base_->GetEnv(name);
  }
  platform::Clock& clock() override { return base_->clock(); }
  int ProcessId() override { return base_->ProcessId(); }

  std::vector<std::vector<std::string>> spawned;

 private:
  std::unique_ptr<platform::Env> base_;
};

// A station's opener context over a temporary folder: installation "inst",
// work "work", data "data".
struct StationFolders {
  StationFolders() : ctx(env, sink, wait) {
    ctx.installation_folder = tmp / "inst";
    ctx.work_folder = tmp / "work";
    ctx.data_folder = tmp / "data";
    for (const std::string& f : {ctx.installation_folder, ctx.work_folder, ctx.data_folder}) {
      EXPECT_TRUE(env.CreateDir(f).ok());
    }
  }
  // The folder list (area 50, left open) holding `folders` as its DIRETOR
  // texts, in order: the first in the list's first record, the others added.
  void ListFolders(const std::vector<std::string>& folders) {
    ASSERT_TRUE(store::ABERTURA(ctx, areas, store::kFolderListArea.number()).ok());
    store::WorkArea* list = areas.Get(store::kFolderListArea);
    ASSERT_TRUE(list->Top().ok());
    store::Record r = *list->Current();
    ASSERT_TRUE(list->table().LockRecord(list->recno()).ok());
    ASSERT_TRUE(r.PutText("DIRETOR", folders.at(0)).ok());
    ASSERT_TRUE(list->WriteCurrent(r).ok());
    list->table().UnlockRecord(list->recno());
    for (size_t i = 1; i < folders.size(); ++i) {
      store::Record more = list->table().BlankRecord();
      ASSERT_TRUE(more.PutText("DIRETOR", folders[i]).ok());
      Result<store::RecNo> n = list->table().Append(more);
      ASSERT_TRUE(n.ok());
      list->table().UnlockRecord(*n);
    }
  }

  TempDir tmp;
  ServicesTestEnv env;
  platform::RecordingSink sink;
  store::RecordingWaitObserver wait;
  store::OpenerContext ctx;
  store::WorkAreas areas;
};

// A TCP server on 127.0.0.1 that takes connections one after another on its
// own thread: each request (read up to the blank line) is recorded and the
// handler's reply sent before the connection is closed. A handler answering
// nullopt keeps the connection open without a word until the server ends.
class LoopbackServer {
 public:
  using Handler = std::function<std::optional<std::string>(const std::string& request)>;
  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> l(mu_);
    return requests_;
  }

 private:
  bool Readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void Serve() {
    while (Readable(fd_)) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[1024];
      while (req.find("\r\n\r\n") == std::string::npos && Readable(c)) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> l(mu_);
        requests_.push_back(req);
      }
      std::optional<std::string> reply = handler_(req);
      if (!reply) {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else {
        size_t sent = 0;
        while (sent < reply->size()) {
          ssize_t n = ::send(c, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      }
      ::close(c);
    }
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> requests_;
};

}  // namespace dodu::services::testing

#endif  // DODU_TESTS_SERVICES_TESTUTIL_H_
