// The Env over POSIX calls. Locks are F_OFD_SETLK locks, so two File objects of
// one process conflict like two stations do.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/env.h"
#include "platform/env_extensions.h"
#include "platform/internal/mount_table.h"

// The process environment that ChildEnvironment copies for started programs.
extern char** environ;

namespace dodu::platform {
namespace {

// The system's reason in the operator's language: messages reach the screens
// and the command line's error stream as they are.
std::string ErrnoText(int err) {
  // Common errors get fixed texts; any other code falls back to strerror.
  switch (err) {
    case EACCES:
    case EPERM:
      return "sem permissão de acesso";
    case EROFS:
      return "pasta somente para leitura";
    case ENOSPC:
      return "disco cheio";
    case EDQUOT:
      return "cota de disco esgotada";
    case ENOENT:
      return "não encontrado";
    case ENOTDIR:
      return "não é uma pasta";
    case EISDIR:
      return "é uma pasta";
    case EEXIST:
      return "já existe";
    case EIO:
      return "erro de leitura ou gravação no disco";
    case ENAMETOOLONG:
      return "nome longo demais";
    case ENOTEMPTY:
      return "a pasta não está vazia";
    default:
      return std::strerror(err);
  }
}

// Messages read "path: what: reason". ENOENT and ENOTDIR become NotFound, which ResolveExisting
// and the path helpers treat as "missing" rather than failure.
Status ErrnoStatus(const std::string& what, const std::string& path, int err) {
  std::string msg = path + ": " + what + ": " + ErrnoText(err);
  if (err == ENOENT || err == ENOTDIR) return Status::NotFound(msg);
  // EACCES from open() or rename() is a permission problem, not another
  // station's lock: retrying would not help. Lock conflicts are told apart in Fcntl.
  if (err == EAGAIN || err == EWOULDBLOCK) return Status::Locked(msg);
  return Status::IoError(msg);
}

// The environment of a started program: ours, with `extra` added or replacing.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
  // A variable is replaced only when it matches "NAME=" as a whole, so extra "PATH" does not drop
  // "PATHEXT". The extra pairs are appended in their given order.
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (const auto& [k, v] : extra)
      if (kv.compare(0, k.size() + 1, k + "=") == 0) replaced = true;
    if (!replaced) out.push_back(std::move(kv));
  }
  for (const auto& [k, v] : extra) out.push_back(k + "=" + v);
  return out;
}

// The argument and environment vectors posix_spawnp takes, pointing into
// `argv` and into the environment kept here.
struct SpawnVectors {
  // `args` points into the caller's `argv` strings, and `envp` points into `env_store`. Both the
  // struct and `argv` must outlive the posix_spawnp call. posix_spawnp takes non-const char*,
  // hence the const_cast. Both vectors end in nullptr.
  SpawnVectors(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& extra_env)
      : env_store(ChildEnvironment(extra_env)) {
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& kv : env_store) envp.push_back(kv.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> env_store;
  std::vector<char*> args, envp;
};

// Standard error into `options.stderr_path` and the program's folder, where
// the options name them; posix_spawn's error number, 0 when done.
int AddStderrAndFolder(posix_spawn_file_actions_t& actions, const SpawnOptions& options) {
  // File actions run in order in the child, so stderr is opened before the chdir. A relative
  // stderr_path therefore names a file relative to this process's folder. The first failure stops
  // the rest.
  int rc = 0;
  if (!options.stderr_path.empty())
    rc = posix_spawn_file_actions_addopen(&actions, 2, options.stderr_path.c_str(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!options.cwd.empty() && rc == 0)
    rc = posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  return rc;
}

Result<SpawnResult> WaitFor(int pid) {
  int status = 0;
  // Retries when a signal interrupts the wait. ECHILD means the pid is not our child, or it has
  // already been reaped.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno == ECHILD) return Status::NotFound("wait: no child " + std::to_string(pid));
    if (errno != EINTR) return ErrnoStatus("aguardar", std::to_string(pid), errno);
  }
  SpawnResult result;
  result.pid = pid;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  return result;
}

// A started program joined by two pipes. A write to a program that has gone
// must not end this one: SIGPIPE is held back around the write and the
// pending one taken.
class PosixChild final : public ChildProcess {
 public:
  // Owns the write end of the child's stdin and the read end of its stdout. The destructor reaps
  // the child through Finish.
  PosixChild(pid_t pid, int to_child, int from_child)
      : pid_(pid), to_child_(to_child), from_child_(from_child) {}
  ~PosixChild() override { (void)Finish(); }

  Status WriteLine(const std::string& line) override {
    if (to_child_ < 0) return Status::IoError("child " + std::to_string(pid_) + ": input closed");
    const std::string text = line + "\n";
    sigset_t pipe_signal, old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // Only this thread's mask changes. A write to a closed pipe then fails with EPIPE instead of
    // raising SIGPIPE, which would end the process.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    Status st;
    // Loops over short writes until the whole line and its "\n" are written.
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(to_child_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        if (err == EPIPE) {
          // The SIGPIPE made by the failed write stays pending while blocked. A zero-timeout
          // sigtimedwait takes it, so restoring the mask does not deliver it.
          const struct timespec none = {0, 0};
          (void)sigtimedwait(&pipe_signal, nullptr, &none);
        }
        st = Status::IoError("child " + std::to_string(pid_) + ": write: " + std::strerror(err));
        break;
      }
      done += static_cast<size_t>(n);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return st;
  }

  // Returns one line without its "\n", and nothing once the output has ended and the buffer is
  // empty. Reads of up to 4096 bytes are buffered, so several lines from one read come out one
  // call at a time.
  Result<std::optional<std::string>> ReadLine() override {
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return std::optional<std::string>(std::move(line));
      }
      if (from_child_ < 0) return std::optional<std::string>();
      char chunk[4096];
      const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoStatus("ler", "programa " + std::to_string(pid_), errno);
      // At end of output the descriptor is closed and marked -1. Later calls return what is left
      // in the buffer, then nothing.
      if (n == 0) {
        ::close(from_child_);
        from_child_ = -1;
        if (buffer_.empty()) return std::optional<std::string>();
        std::string last = std::move(buffer_);  // a last line without its "\n"
        buffer_.clear();
        return std::optional<std::string>(std::move(last));
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  Result<SpawnResult> Finish() override {
    // The child's input is closed first, so a child that reads until end of input can exit;
    // otherwise the waitpid below could block for ever.
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
    if (from_child_ >= 0) ::close(from_child_);
    from_child_ = -1;
    // A second call finds pid_ at 0 and returns the first result without waiting again.
    if (pid_ <= 0) return finished_;
    finished_ = WaitFor(pid_);
    pid_ = 0;
    return finished_;
  }

 private:
  pid_t pid_;
  int to_child_, from_child_;
  std::string buffer_;
  Result<SpawnResult> finished_ = SpawnResult{};
};

class SystemClock final : public Clock {
 public:
  // localtime_r counts years from 1900 and months from 0, so both are shifted to civil numbers.
  CivilTime Now() const override {
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  void SleepFor(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
  // The steady clock does not jump when the wall clock is set, so it suits timeouts.
  int64_t MonotonicMillis() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class PosixFile final : public File {
 public:
  // Takes ownership of `fd`; the destructor closes it.
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }

  // Loops over short reads and stops at end of file. Asking 100 bytes at offset 950 of a 1000-byte
  // file returns 50.
  Result<size_t> ReadAt(uint64_t offset, std::span<std::byte> out) override {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoStatus("ler", path_, errno);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  // Loops over short writes. Every failure here becomes IoError, unlike ErrnoStatus's NotFound and
  // Locked.
  Status WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Status::IoError(path_ + ": gravar: " + ErrnoText(errno));
      }
      done += static_cast<size_t>(n);
    }
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("consultar", path_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  Result<FileVersion> Version() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return ErrnoStatus("consultar", path_, errno);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileVersion v;
    v.device = static_cast<uint64_t>(st.st_dev);
    v.inode = static_cast<uint64_t>(st.st_ino);
    v.size = static_cast<uint64_t>(st.st_size);
    // The change time, together with device, inode and size, lets a caller tell whether the file
    // changed since it was last seen.
    v.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // The change time is taken from a clock that moves in ticks of a few
    // milliseconds: a write in the same tick as the last one leaves it as it
    // was. Once a whole second has passed since it, any later write moves it.
    const int64_t now_ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A change at 10.2 s seen at 10.9 s is not settled; seen at 11.3 s, it is.
    v.settled = now_ns - v.changed_ns >= kSettledNs;
    return v;
  }

  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      return Status::IoError(path_ + ": truncar: " + ErrnoText(errno));
    return Status::Ok();
  }

  Status Sync() override {
    // fdatasync writes the data and the size the data needs, not every timestamp.
    if (::fdatasync(fd_) != 0) return Status::IoError(path_ + ": sincronizar: " + ErrnoText(errno));
    return Status::Ok();
  }

  // Never waits for another holder: the lock is either taken at once or answered with Locked.
  Status TryLock(uint64_t offset, uint64_t length, LockType type) override {
    return Fcntl(offset, length, type == LockType::kShared ? F_RDLCK : F_WRLCK, "lock");
  }
  Status Unlock(uint64_t offset, uint64_t length) override {
    return Fcntl(offset, length, F_UNLCK, "unlock");
  }
  const std::string& path() const override { return path_; }

 private:
  Status Fcntl(uint64_t offset, uint64_t length, short type, const char* what) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // Open-file-description locks require l_pid to be 0, or fcntl fails with EINVAL. A length of 0
    // locks up to the end of the file and beyond it.
    fl.l_pid = 0;
    for (;;) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return Status::Ok();
      if (errno == EINTR) continue;
      // POSIX allows either EAGAIN or EACCES for a lock held elsewhere; both become Locked.
      if (errno == EAGAIN || errno == EACCES)
        return Status::Locked(path_ + ": locked by another station");
      return Status::IoError(path_ + ": " + what + ": " + ErrnoText(errno));
    }
  }

  static constexpr int64_t kSettledNs = 1000000000;

  int fd_;
  std::string path_;
};

// The statfs type of every FUSE file system; IsNetworkFilesystem sends it to IsNetworkFuse instead
// of answering from the type alone.
constexpr unsigned long kFuseMagic = 0x65735546;

// FUSE serves sshfs as well as NTFS USB disks and container roots; the mount
// table tells them apart. Unknown stays "network", as before the table was read.
bool IsNetworkFuse(const std::string& path) {
  // realpath resolves symbolic links, so the mount table is searched for the folder's real
  // location. Failing to resolve, failing to read the table, or finding no type all answer
  // "network".
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return true;
  std::string resolved = real;
  ::free(real);
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return true;
  std::stringstream text;
  text << in.rdbuf();
  std::string type = internal::MountTypeFor(text.str(), resolved);
  return type.empty() || internal::IsNetworkFuseType(type);
}

// Filesystem magic numbers of statfs(2) that mean "over the network".
bool IsNetworkMagic(long type) {
  // The cast keeps types with the top bit set, such as the CIFS one, comparable whatever the
  // signedness of f_type.
  switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // NFS
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x517B:      // SMB
    case 0x564C:      // NCP
    case kFuseMagic:  // sshfs and friends, but see IsNetworkFuse
    case 0x01021997:  // 9P / v9fs
    case 0x73757245:  // CODA
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x19830326:  // fhgfs / BeeGFS
    case 0x47504653:  // GPFS
    case 0x013111A8:  // IBRIX
    case 0x0BD00BD0:  // Lustre
    case 0x00C36400:  // CEPH
      return true;
    default:
      return false;
  }
}

class PosixEnv final : public Env, public EnvExtensions {
 public:
  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    // O_CLOEXEC keeps the descriptor out of programs started by Spawn.
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
      case OpenMode::kTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // A file read is a regular file: a FIFO or a device named as an input
    // would block the program for ever (the open itself waits for a writer).
    if (mode == OpenMode::kRead) flags |= O_NONBLOCK;
    // The 0666 mode is narrowed by the process umask and only matters when the file is created.
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
      // Only kCreateNew uses O_EXCL, so EEXIST here means that file already exists; it becomes
      // kInvalid, not an I/O error.
      if (errno == EEXIST) return Status::Invalid(path + ": already exists");
      return ErrnoStatus("abrir", path, errno);
    }
    // After the regular-file check, O_NONBLOCK is cleared so later reads block as usual.
    if (mode == OpenMode::kRead) {
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::Invalid(path + ": not a regular file");
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return std::unique_ptr<File>(new PosixFile(fd, path));
  }

  // stat follows symbolic links, so a link to nothing counts as absent. Inspect uses lstat to see
  // the link itself.
  bool Exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }
  bool IsDirectory(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  Result<PathInfo> Inspect(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return ErrnoStatus("lstat", path, errno);
    PathInfo info;
    info.is_dir = S_ISDIR(st.st_mode);
    info.is_link = S_ISLNK(st.st_mode);
    info.hard_links = static_cast<uint64_t>(st.st_nlink);
    info.size = static_cast<uint64_t>(st.st_size);
    return info;
  }
  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return ErrnoStatus("remover", path, errno);
    return Status::Ok();
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("renomear para " + to, from, errno);
    return Status::Ok();
  }
  // Syncing the folder makes created, renamed and removed entries in it durable.
  Status SyncDir(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("open folder", path, errno);
    int err = 0;
    // A file system that cannot sync a folder (EINVAL) keeps its entries as it may.
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    if (err != 0) return ErrnoStatus("sync folder", path, err);
    return Status::Ok();
  }
  Status CreateDir(const std::string& path) override {
    if (path.empty() || IsDirectory(path)) return Status::Ok();
    // The search starts before the last character, so a trailing '/' is not taken as the split.
    // "/a/b/c" first creates "/a/b", which first creates "/a". For "/a" the slash is at 0, so the
    // recursion stops there.
    auto slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0) DODU_RETURN_IF_ERROR(CreateDir(path.substr(0, slash)));
    if (::mkdir(path.c_str(), 0777) != 0) {
      int err = errno;
      // EEXIST is fine only when a folder won a race with us, not when a file has the name.
      if (err != EEXIST || !IsDirectory(path)) return ErrnoStatus("criar a pasta", path, err);
    }
    return Status::Ok();
  }
  Status RemoveDir(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) return ErrnoStatus("remover a pasta", path, errno);
    return Status::Ok();
  }
  Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) return ErrnoStatus("listar", path, errno);
    std::vector<DirEntry> out;
    // stat follows links, so a link to a folder is listed as a folder. If stat fails, the entry
    // keeps is_dir false and size 0.
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry{name, false, 0};
      struct stat st {};
      std::string full = path + (path.ends_with('/') ? "" : "/") + name;
      if (::stat(full.c_str(), &st) == 0) {
        entry.is_dir = S_ISDIR(st.st_mode);
        entry.size = static_cast<uint64_t>(st.st_size);
      }
      out.push_back(std::move(entry));
    }
    ::closedir(d);
    // Byte order makes FindVariant pick the same case-variant on every run, and Glob breaks ties
    // the same way.
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
  }
  Result<uint64_t> FreeSpace(const std::string& path) override {
    struct statvfs sv {};
    if (::statvfs(path.c_str(), &sv) != 0) return ErrnoStatus("consultar o disco", path, errno);
    // f_bavail counts the blocks that unprivileged users may still use, in units of f_frsize.
    return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
  }
  Result<bool> IsNetworkFilesystem(const std::string& path) override {
    struct statfs sf {};
    if (::statfs(path.c_str(), &sf) != 0) return ErrnoStatus("consultar o disco", path, errno);
    if (static_cast<unsigned long>(sf.f_type) == kFuseMagic) return IsNetworkFuse(path);
    return IsNetworkMagic(sf.f_type);
  }

  Result<SpawnResult> Spawn(const std::vector<std::string>& argv,
                            const SpawnOptions& options) override {
    if (argv.empty()) return Status::Invalid("spawn: empty argument vector");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Destroys the file actions on every return below, the early error returns included.
    struct Cleanup {
      posix_spawn_file_actions_t* a;
      ~Cleanup() { posix_spawn_file_actions_destroy(a); }
    } cleanup{&actions};
    int arc = 0;
    // Redirections are added in the order stdin, stdout, then stderr and folder; the first one
    // that fails is reported.
    if (!options.stdin_path.empty() && arc == 0)
      arc = posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
    if (!options.stdout_path.empty() && arc == 0)
      arc = posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (arc == 0) arc = AddStderrAndFolder(actions, options);
    if (arc != 0) return ErrnoStatus("executar", argv[0], arc);

    // Must stay alive across posix_spawnp, because the pointers it passes point into it.
    SpawnVectors v(argv, options.extra_env);

    pid_t pid = 0;
    // glibc reports a failed exec (program missing, not executable) and a failed
    // file action (cwd or redirection) here, as the error of posix_spawnp itself.
    int rc = ::posix_spawnp(&pid, v.args[0], &actions, nullptr, v.args.data(), v.envp.data());
    if (rc != 0) return ErrnoStatus("executar", argv[0], rc);
    SpawnResult result;
    result.pid = pid;
    // Without wait, only the pid comes back; Wait(pid) collects the exit status later.
    if (!options.wait) return result;
    return Wait(pid);
  }

  Status SyncFileSystem(const std::string& folder) override {
    // A network share's client may keep what it wrote whatever syncfs says.
    DODU_ASSIGN_OR_RETURN(bool network, IsNetworkFilesystem(folder));
    // NotFound tells the caller to sync each file by itself, because syncfs may not reach data a
    // network share's client keeps.
    if (network) return Status::NotFound(folder + ": a network share is synced file by file");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoStatus("abrir", folder, errno);
    const int rc = ::syncfs(fd);
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    if (rc != 0) return Status::IoError(folder + ": syncfs: " + std::strerror(err));
    return Status::Ok();
  }

  Result<SpawnResult> Wait(int pid) override { return WaitFor(pid); }

  Result<std::unique_ptr<ChildProcess>> SpawnConversation(const std::vector<std::string>& argv,
                                                          const SpawnOptions& options) override {
    if (argv.empty()) return Status::Invalid("spawn: empty argument vector");
    int to_child[2], from_child[2];
    // Both pipes are close-on-exec, so the parent's ends do not leak into the child. The dup2
    // actions give the child plain descriptors 0 and 1.
    if (::pipe2(to_child, O_CLOEXEC) != 0) return ErrnoStatus("criar o canal", argv[0], errno);
    if (::pipe2(from_child, O_CLOEXEC) != 0) {
      const int err = errno;
      ::close(to_child[0]);
      ::close(to_child[1]);
      return ErrnoStatus("criar o canal", argv[0], err);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int arc = posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    if (arc == 0) arc = posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    if (arc == 0) arc = AddStderrAndFolder(actions, options);
    SpawnVectors v(argv, options.extra_env);
    pid_t pid = 0;
    if (arc == 0) arc = ::posix_spawnp(&pid, v.args[0], &actions, nullptr, v.args.data(), v.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    // On failure the parent's ends are closed too, so no descriptor is left open.
    if (arc != 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      return ErrnoStatus("executar", argv[0], arc);
    }
    return std::unique_ptr<ChildProcess>(std::make_unique<PosixChild>(pid, to_child[1], from_child[0]));
  }

  std::optional<std::string> GetEnv(const std::string& name) override {
    const char* v = ::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }

  Clock& clock() override { return clock_; }
  int ProcessId() override { return static_cast<int>(::getpid()); }
  std::string CurrentFolder() override {
    std::string buf(4096, '\0');
    // A path longer than 4096 bytes, or a removed folder, gives "/".
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "/";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
  }

 private:
  SystemClock clock_;
};

}  // namespace

// Each call makes a separate Env with its own clock.
std::unique_ptr<Env> NewPosixEnv() { return std::make_unique<PosixEnv>(); }
std::unique_ptr<Clock> NewSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace dodu::platform
