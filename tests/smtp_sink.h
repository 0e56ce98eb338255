// The tests' SMTP server (tests/smtp_sink.py on Debian's python3-aiosmtpd):
// started in a folder of the test's own, stopped when the object goes, and
// what it received read back from that folder. Where /usr/bin/python3 or the
// module is missing, Start answers why and the test skips.
#ifndef DODU_TESTS_SMTP_SINK_H_
#define DODU_TESTS_SMTP_SINK_H_

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "test_paths.h"

namespace dodu::testing {

class SmtpSink {
 public:
  enum class Mode { kPlain, kStartTls, kImplicitTls };

  SmtpSink() = default;
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;
  ~SmtpSink() { Stop(); }

  // Starts the server in `folder` (made here) taking `user` and `password`.
  // An empty answer when it listens; otherwise why not.
  std::string Start(const std::string& folder, Mode mode, const std::string& user,
                    const std::string& password) {
    static constexpr char kPython[] = "/usr/bin/python3";
    if (::access(kPython, X_OK) != 0) return "no /usr/bin/python3";
    if (std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") != 0) {
      return "python3-aiosmtpd not installed";
    }
    folder_ = folder;
    ::mkdir(folder.c_str(), 0755);
    const std::string script = SourceDir() + "/tests/smtp_sink.py";
    const char* mode_name = mode == Mode::kPlain ? "plain" : mode == Mode::kStartTls ? "starttls"
                                                                                      : "smtps";
    const std::string log = folder + "/server.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stderr);
      (void)out;
      ::execl(kPython, kPython, script.c_str(), folder.c_str(), mode_name, user.c_str(),
              password.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return "fork failed";
    for (int i = 0; i < 200; ++i) {
      const std::string port = Read("port");
      if (!port.empty()) {
        port_ = std::atoi(port.c_str());
        return "";
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "the server ended: " + Read("server.log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return "the server did not listen";
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  int port() const { return port_; }
  // The certificate the TLS modes present (for 127.0.0.1).
  std::string certificate() const { return folder_ + "/cert.pem"; }
  // The connections made so far.
  int Connections() const {
    const std::string text = Read("connections");
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }
  // Waits a little for message `n` to be kept; true when it is.
  bool WaitForMessage(int n) const {
    const std::string name = folder_ + "/" + std::to_string(n) + ".raw";
    for (int i = 0; i < 100; ++i) {
      if (::access(name.c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // A part of message `n` ("from", "subject", "body", "attached" ...); "" when
  // there is none.
  std::string Part(int n, const std::string& part) const {
    return Read(std::to_string(n) + "." + part);
  }

 private:
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace dodu::testing

#endif  // DODU_TESTS_SMTP_SINK_H_
