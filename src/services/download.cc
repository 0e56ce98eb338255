/*
 * Downloads an installer over HTTP with libcurl in a fixed order. It builds the address from the
 * base text file and the installer name, probes it with a body-less request, insists on a SHA-256
 * from the caller and asks the operator. It then makes the instal folder and streams the body into
 * a temporary file while hashing it. The file is renamed to the installer name only after size,
 * digest and sync all agree. Each failing step shows a box and returns false; Sink carries the
 * file, byte count and running digest across libcurl's WriteBody callbacks.
 */
#include "services/download.h"

#include <cstddef>
#include <memory>
#include <span>

#include "core/codepage.h"
#include "core/sha256.h"
#include "platform/paths.h"
#include "services/internal/http_get.h"

namespace dodu::services {
namespace {

using core::Cp850;

// The status line where the progress text is shown; it is cleared before the boxes that follow a
// started transfer.
constexpr int kDownloadBarRow = 18;
constexpr int kDownloadBarCol = 21;
constexpr size_t kBaseAddressBytes = 100;

// Strips blanks, tabs and line ends from both ends; an all-blank text gives an empty string, which
// later counts as no address.
std::string TrimmedLine(std::string s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The installer's own limits: ten seconds to connect, `timeout_seconds` for
// the whole transfer.
internal::CurlHandle NewHandle(const std::string& url, long timeout_seconds) {
  return internal::NewHandle(url, internal::HttpLimits{10000, timeout_seconds * 1000});
}

// State handed to WriteBody through CURLOPT_WRITEDATA: the target file, the offset already
// written, whether a write failed, and the digest of exactly the bytes written.
struct Sink {
  platform::File* file;
  uint64_t written = 0;
  bool failed = false;
  core::Sha256 digest;
};

// libcurl may call this many times per transfer. Each chunk is written at the running offset so
// the chunks land in order, and only chunks that were written are hashed. Returning fewer bytes
// than given makes libcurl end the transfer with an error.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t n = size * count;
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), n);
  if (!sink.file->WriteAt(sink.written, bytes).ok()) {
    sink.failed = true;
    return 0;  // stops the transfer
  }
  sink.written += n;
  sink.digest.Update(std::string_view(data, n));
  return n;
}

void LoadFailed(Operator& op) {
  op.Line(kDownloadBarRow, kDownloadBarCol, "");
  op.Box(kErrorBox,
         {Cp850("Erro na carga do arquivo na internet!"), Cp850("Tente novamente mais tarde")}, "");
}

}  // namespace

std::string InstallerName(const std::string& version) {
  // Dotted versions lose their dots: "2.1.3" gives DODU2020-213.exe. "Free" and any name beginning
  // with "Lib" stay as they are.
  std::string v = version;
  if (v != "Free" && v.rfind("Lib", 0) != 0) {
    std::string plain;
    for (char c : v) {
      if (c != '.') plain += c;
    }
    v = plain;
  }
  return "DODU2020-" + v + ".exe";
}

bool DownloadInstaller(platform::Env& env, Operator& op, const DownloadSettings& settings,
                       const std::string& version, long size, const std::string& sha256) {
  // 1. The address.
  const std::string name = InstallerName(version);
  std::string base;
  // A missing or unreadable veskbase.txt leaves base empty, which the check below reports as a
  // missing address. Only the first 100 bytes of the file are used.
  if (Result<std::string> text =
          platform::ReadWholeFile(env, platform::JoinPath(settings.dirinst, "veskbase.txt"));
      text.ok()) {
    base = TrimmedLine(text->substr(0, kBaseAddressBytes));
  }
  const std::string url = base + name;

  // 2. The server answers for that address.
  internal::CurlHandle probe = NewHandle(url, 15);
  // An empty base, or a handle that could not be made, ends here before any request is sent.
  if (base.empty() || !probe) {
    op.Box(kErrorBox, {Cp850("Erro de conexão:") + Cp850("endereço de atualização ausente")}, "");
    return false;
  }
  // The probe asks for no body, so the server is confirmed reachable without transferring the
  // installer.
  curl_easy_setopt(probe.get(), CURLOPT_NOBODY, 1L);
  if (CURLcode rc = curl_easy_perform(probe.get()); rc != CURLE_OK) {
    op.Box(kErrorBox, {Cp850("Erro de conexão:") + core::Utf8ToCp850(curl_easy_strerror(rc))}, "");
    return false;
  }

  // Without the digest the file cannot be told from another one of its size.
  if (sha256.empty()) {
    op.Box(kErrorBox,
           {Cp850("O índice de atualização não traz o código SHA-256"),
            Cp850("do programa ") + name + Cp850(": ele não será baixado nem instalado."),
            Cp850("Para atualizar, baixe-o e confira-o você mesmo em:"), core::Utf8ToCp850(url)},
           "");
    return false;
  }

  // 3.
  if (!op.YesNo({Cp850("Confirme baixar a atualização DODU2020-") + version + Cp850(" de ") +
                 settings.cultimaver},
                "")) {
    return false;
  }

  // 4.
  std::string folder = platform::JoinPath(settings.dirinst, "instal");
  // An existing instal folder is used in whatever spelling the disk has; otherwise it is created,
  // and the numeric status code is shown if that fails.
  if (Result<std::string> existing = platform::ResolveExisting(env, folder); existing.ok()) {
    folder = *existing;
  } else if (Status s = env.CreateDir(folder); !s.ok()) {
    op.Box(kErrorBox,
           {Cp850("Erro ") + std::to_string(static_cast<int>(s.code())) +
            Cp850(" ao criar a pasta ") + settings.dirinst_shown + "\\instal"},
           "");
    return false;
  }

  // 5. Into a temporary name; only a whole file of the announced size takes
  // the installer's name.
  op.Line(kDownloadBarRow, kDownloadBarCol, Cp850("AGUARDE! Baixando o programa ") + name);
  const std::string target = platform::JoinPath(folder, name);
  // The body goes to a separate, freshly created name (kCreateNew), so an interrupted transfer
  // never leaves a file under the installer's name.
  const std::string partial = platform::TemporaryNameFor(env, target);
  bool ok = false;
  bool mismatch = false;
  {
    Result<std::unique_ptr<platform::File>> file = env.Open(partial, platform::OpenMode::kCreateNew);
    internal::CurlHandle get = NewHandle(url, settings.timeout_seconds);
    if (file.ok() && get) {
      Sink sink{file->get(), 0, false, core::Sha256()};
      curl_easy_setopt(get.get(), CURLOPT_WRITEFUNCTION, WriteBody);
      curl_easy_setopt(get.get(), CURLOPT_WRITEDATA, &sink);
      const CURLcode rc = curl_easy_perform(get.get());
      // A size of zero or less is never accepted. The announced size must equal the bytes written,
      // and only then is the digest compared as text with the given hex string.
      ok = rc == CURLE_OK && !sink.failed && size > 0 &&
           sink.written == static_cast<uint64_t>(size);
      if (ok && sink.digest.HexDigest() != sha256) {
        ok = false;
        mismatch = true;
      }
      // The rename below happens only when Sync also succeeded.
      ok = ok && (*file)->Sync().ok();
    }
  }
  // A digest mismatch gets its own box after the file is removed; every other failure, including a
  // failed rename, falls to the generic load-failure box.
  if (mismatch) {
    (void)env.Remove(partial);
    op.Line(kDownloadBarRow, kDownloadBarCol, "");
    op.Box(kErrorBox,
           {Cp850("O programa baixado não confere com o código SHA-256"),
            Cp850("do índice de atualização. Ele foi descartado.")},
           "");
    return false;
  }
  if (!ok || !env.Rename(partial, target).ok()) {
    (void)env.Remove(partial);
    LoadFailed(op);
    return false;
  }

  // 6.
  op.Line(kDownloadBarRow, kDownloadBarCol, "");
  op.Box(kInfoBox,
         {Cp850("O programa ") + name + Cp850(" foi salvo na pasta abaixo:"),
          settings.dirinst_shown + "INSTAL",
          Cp850("Instale-o depois de sair do DODU2020 em todos os terminais.")},
         "");
  return true;
}

}  // namespace dodu::services
