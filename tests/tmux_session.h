// A real terminal for end-to-end tests: a tmux server of the test's own (its own
// socket), one session in it, keys sent with send-keys and the screen read back
// with capture-pane. A real terminal has no clock to fake, so waits poll. The
// fixture below runs a program in it.
#ifndef DODU_TESTS_TMUX_SESSION_H_
#define DODU_TESTS_TMUX_SESSION_H_

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dodu::testing {

inline bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // `prefix` names the socket (with this process id and a count of the
  // sessions made in it) and the session. Each session has a server of its own:
  // a server just told to stop may still hold its socket when the next test's
  // session starts, and that start fails ("server exited unexpectedly").
  explicit TmuxSession(const std::string& prefix)
      : socket_(prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++count_)),
        name_(prefix) {}
  ~TmuxSession() {
    Tmux("kill-server 2>/dev/null");
    // The server leaves its socket file behind.
    const char* dir = std::getenv("TMUX_TMPDIR");
    unlink((std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tmux-" +
            std::to_string(getuid()) + "/" + socket_)
               .c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `shell_command` (one shell word, quoted by the caller) in a
  // `cols` x `rows` window. True when tmux started it.
  bool Start(const std::string& shell_command, int cols, int rows) {
    return Tmux("new-session -d -s " + name_ + " -x " + std::to_string(cols) + " -y " +
                std::to_string(rows) + " " + shell_command) == 0;
  }
  // Makes the window `cols` x `rows`, as an operator dragging its border would.
  bool Resize(int cols, int rows) {
    return Tmux("resize-window -t " + name_ + " -x " + std::to_string(cols) + " -y " +
                std::to_string(rows)) == 0;
  }
  // tmux key names, separated by blanks ("C-F10 Right Enter", "M-t", "S").
  void Keys(const std::string& keys) { Tmux("send-keys -t " + name_ + " " + keys); }

  std::string Capture() const {
    std::string out;
    FILE* p = popen(("tmux -L " + socket_ + " capture-pane -p -t " + name_ + " 2>/dev/null").c_str(),
                    "r");
    if (p == nullptr) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
  }
  // Polls the screen every 50 ms until `text` shows, for at most `seconds`.
  bool WaitFor(const std::string& text, int seconds = 20) const {
    return !WaitForAny({text}, seconds).empty();
  }
  // The first of `texts` the screen shows within `seconds`; "" for none.
  std::string WaitForAny(const std::vector<std::string>& texts, int seconds = 10) const {
    for (int i = 0; i < seconds * 20; ++i) {
      const std::string screen = Capture();
      for (const std::string& t : texts) {
        if (screen.find(t) != std::string::npos) return t;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  // Polls every 50 ms until the screen no longer shows `text`, for at most `seconds`.
  bool WaitForGone(const std::string& text, int seconds = 20) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (Capture().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The bytes sent to the program that it has not read yet (the input queue
  // of the window's terminal); -1 when that cannot be told.
  int Unread() const {
    std::string tty;
    FILE* p = popen(("tmux -L " + socket_ + " display-message -p -t " + name_ +
                     " '#{pane_tty}' 2>/dev/null")
                        .c_str(),
                    "r");
    if (p == nullptr) return -1;
    char buf[256];
    if (fgets(buf, sizeof buf, p) != nullptr) tty = buf;
    pclose(p);
    while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
    if (tty.empty()) return -1;
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int n = -1;
    if (ioctl(fd, FIONREAD, &n) != 0) n = -1;
    close(fd);
    return n;
  }
  // Waits (at most `seconds`) until the program has read every key sent so
  // far: a busy program leaves them queued. Empty twice in a row, 50 ms
  // apart, since tmux may not have written the last key yet at the first look.
  // False when keys are still queued at the end; true also where the queue
  // cannot be seen.
  bool WaitUntilRead(int seconds = 20) const {
    int empty_looks = 0;
    for (int i = 0; i < seconds * 20; ++i) {
      const int n = Unread();
      if (n < 0) return true;
      empty_looks = n == 0 ? empty_looks + 1 : 0;
      if (empty_looks >= 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // A lone Esc: the program tells it from Alt (ESC + key) by the pause after
  // it, so the next key must not reach it before it has read the ESC and
  // waited its short while for more. A loaded machine may leave the ESC
  // unread in the queue for longer than any fixed pause: the pause starts
  // once the program has read it.
  void Escape() {
    Keys("Escape");
    WaitUntilRead();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

 private:
  int Tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " -f /dev/null " + args).c_str());
  }

  std::string socket_, name_;
  static inline int count_ = 0;
};

// A test that runs a program in its own tmux session: skipped where tmux or the
// program is missing; a temporary folder of its own (/tmp/<prefix>_XXXXXX),
// removed afterwards; keys, captures and waits go to the session.
class TmuxProgramTest : public ::testing::Test {
 protected:
  // `prefix` names the session and the folder; `program` is the binary run;
  // `wait_seconds` is how long WaitFor waits unless told otherwise.
  TmuxProgramTest(const std::string& prefix, std::string program, int wait_seconds = 10)
      : tmux_(prefix), prefix_(prefix), program_(std::move(program)), wait_seconds_(wait_seconds) {}

  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
    if (access(program_.c_str(), X_OK) != 0) GTEST_SKIP() << program_ << " not built";
    std::string tmpl = "/tmp/" + prefix_ + "_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // Runs `command_line` (the program and its arguments, as the shell reads
  // them) in a `cols` x `rows` window; its exit status is shown as "EXIT=n"
  // and the window stays open after it. True when tmux started it.
  bool Run(const std::string& command_line, int cols, int rows) {
    return tmux_.Start("'" + command_line + "; echo EXIT=$?; sleep 30'", cols, rows);
  }
  std::string Capture() const { return tmux_.Capture(); }
  bool WaitFor(const std::string& text) const { return tmux_.WaitFor(text, wait_seconds_); }
  bool WaitFor(const std::string& text, int seconds) const { return tmux_.WaitFor(text, seconds); }
  std::string WaitForAny(const std::vector<std::string>& texts) const {
    return tmux_.WaitForAny(texts, wait_seconds_);
  }
  bool WaitForGone(const std::string& text) const { return tmux_.WaitForGone(text, wait_seconds_); }
  bool WaitForGone(const std::string& text, int seconds) const {
    return tmux_.WaitForGone(text, seconds);
  }
  bool WaitUntilRead() const { return tmux_.WaitUntilRead(wait_seconds_); }
  void Keys(const std::string& keys) { tmux_.Keys(keys); }
  void Escape() { tmux_.Escape(); }
  // Alt T, the question answered "S": the program leaves with status 0. On a
  // loaded machine the key may reach the program while it is still closing the
  // box before it, which drops it: it is typed again while no question shows.
  void Leave() {
    bool asked = false;
    for (int i = 0; i < 3 && !asked; ++i) {
      Keys("M-t");
      asked = WaitFor("Confirma saída do programa?", std::max(1, wait_seconds_ / 3));
    }
    ASSERT_TRUE(asked) << Capture();
    Keys("S");
    ASSERT_TRUE(WaitFor("EXIT=0")) << Capture();
  }

  TmuxSession tmux_;
  const std::string prefix_, program_;
  const int wait_seconds_;
  std::string folder_;  // the test's own folder; empty until SetUp made it
};

}  // namespace dodu::testing

#endif  // DODU_TESTS_TMUX_SESSION_H_
