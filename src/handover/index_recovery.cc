/*
 * Rebuilds the official program's declaration index from the taxpayer folders it finds in the
 * official folder. RecoverIndex asks for confirmation, keeps the folders named by eleven digits,
 * and from each folder's document takes its `copiaIdentificador` element as an index item. When
 * that element is missing and the taxpayer is in the register, it first writes a fresh
 * identification into the document. The items are joined under a root with the declaration
 * namespace, written atomically while a lock file is held, and sealed. RecoverySummary turns the
 * counts into the lines of the closing box.
 */
#include "handover/index_recovery.h"

#include <cctype>

#include "core/codepage.h"
#include "handover/document_writer.h"
#include "handover/internal/declaration_index.h"
#include "handover/official_folder.h"
#include "handover/value_formats.h"
#include "platform/paths.h"

namespace dodu::handover {
namespace {

// A taxpayer folder name is exactly eleven ASCII digits, so a masked "123.456.789-00" fails on its
// size.
bool IsCpfName(const std::string& name) {
  if (name.size() != 11) return false;
  for (char c : name) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Strips only space, CR, LF and tab, so a chunk that follows a line break still matches its tag
// prefix.
std::string_view TrimLeadingSpace(std::string_view s) {
  while (!s.empty() && (s[0] == ' ' || s[0] == '\r' || s[0] == '\n' || s[0] == '\t'))
    s.remove_prefix(1);
  return s;
}

// The identification of a repaired document, from the taxpayer's register.
std::string IdentificationFor(const std::string& cpf, const core::Variables& reg,
                              const platform::CivilTime& now, std::string_view year_suffix) {
  // Only these six register fields are copied, each as text, and DECFINAL is fixed to "N".
  // Together with a snapshot holding just the CPF, the time and the year suffix, that is all
  // IdentificationSet receives.
  core::VariableMap v;
  for (const char* name :
       {"NOMECONTR", "RETIFICA", "NOVOEND", "NRORECIBO", "RECIBOANT", "USAPADRAO"}) {
    v.Declare(name, core::Value(TextOf(FindVar(reg, name))));
  }
  v.Declare("DECFINAL", core::Value(std::string("N")));
  Snapshot s;
  s.cpf = cpf;
  s.now = now;
  s.year_suffix = std::string(year_suffix);
  return IdentificationSet(s, v);
}

}  // namespace

// Example: restored 5 and not_registered 2 give "sendo 3 com o CPF no KEVA20…" and "e 2 com o CPF
// não encontrado". When every restored CPF is unregistered (r == u), the "Nenhuma" line is written
// instead. Folders whose read failed appear in no line.
std::vector<std::string> RecoverySummary(const RecoveryCounts& c, std::string_view year) {
  const std::string y(year);
  std::vector<std::string> lines;
  lines.push_back("    Do total de " + std::to_string(c.folders) + " pastas foram:");
  const int r = c.restored, u = c.not_registered;
  if (r > 0) {
    lines.push_back(core::Cp850("    Recuperadas ") + std::to_string(r) +
                    core::Cp850(" declarações"));
    if (u == 0) {
      lines.push_back(" Todas com o CPF cadastrado no KEVA20" + y);
    } else if (r - u > 0) {
      lines.push_back(" sendo " + std::to_string(r - u) + " com o CPF no KEVA20" + y);
      lines.push_back("     e " + std::to_string(u) + core::Cp850(" com o CPF não encontrado"));
    } else {
      lines.push_back("  Nenhuma com o CPF cadastrado no KEVA20" + y);
    }
  }
  const int missed = c.empty_folders + c.unrepairable;
  if (missed > 0) {
    lines.push_back(core::Cp850("Não recuperadas ") + std::to_string(missed) + " sendo:");
    if (c.empty_folders > 0)
      lines.push_back("   Pasta Vazia  " + std::to_string(c.empty_folders) + " sem arquivo XML");
    if (c.unrepairable > 0)
      lines.push_back("   Sem o CPF    " + std::to_string(c.unrepairable) + " para reparar");
  }
  return lines;
}

Result<RecoveryCounts> RecoverIndex(platform::Env& env, Dialog& dialog, RegisterLookup& registers,
                                    const RecoveryRequest& req) {
  if (!dialog.Confirm({core::Cp850("Essa opção deve ser usada para recuperar a lista dos CPFs"),
                       "perdidas no programa da Receita. Continua?"})) {
    return Status::Cancelled("index recovery");
  }
  auto entries = env.ListDir(req.official_folder);
  std::vector<std::string> folders;
  if (entries.ok()) {
    for (const auto& e : *entries) {
      // Only taxpayer folders: "." and ".." and any other name are no CPF.
      if (e.is_dir && IsCpfName(e.name)) folders.push_back(e.name);
    }
  }
  // This checks the raw listing, not `folders`, so a listing holding only non-CPF entries goes on
  // and writes an index with no items.
  if (!entries.ok() || entries->empty()) {
    dialog.Box(8,
               {core::Cp850("Não existem arquivos para serem recuperados! A Pasta esta correta?")});
    return entries.ok() ? Status::NotFound(req.official_folder + ": nothing to recover")
                        : entries.status();
  }

  const platform::CivilTime now = env.clock().Now();
  RecoveryCounts counts;
  std::string items;
  for (const std::string& cpf : folders) {
    ++counts.folders;
    const std::string folder = platform::JoinPath(req.official_folder, cpf);
    // The document is looked for first under DocumentBaseName, then under the bare CPF.
    std::string file = platform::JoinPath(folder, DocumentBaseName(cpf) + ".xml");
    if (!env.Exists(file)) file = platform::JoinPath(folder, cpf + ".xml");
    if (!env.Exists(file)) {
      // The folder is removed only when it lists as empty, but it counts as an empty folder either
      // way.
      auto inside = env.ListDir(folder);
      if (inside.ok() && inside->empty()) (void)env.RemoveDir(folder);
      ++counts.empty_folders;
      continue;
    }
    auto text = platform::ReadWholeFile(env, file);
    // A read failure skips the folder after counting it in `folders` only.
    if (!text.ok()) {
      dialog.Box(8, {"Erro de leitura "});
      continue;
    }
    std::unique_ptr<core::Variables> reg = registers.Find(cpf);
    // The placeholder name is used only on the status line.
    std::string name = reg ? std::string(Trim(TextOf(FindVar(*reg, "NOMECONTR")))) : "........";
    std::string copy;
    for (const std::string& chunk : SplitChunks(*text)) {
      std::string_view t = TrimLeadingSpace(chunk);
      // The scan stops at the root's closing tag. The first `copiaIdentificador` becomes an item
      // by swapping its 19-character tag name for "<item" and keeping its attributes and ending.
      if (t.substr(0, 9) == "</classe>") break;
      if (t.substr(0, 19) == "<copiaIdentificador") {
        copy = "<item" + std::string(t.substr(19));
        break;
      }
    }
    if (copy.empty()) {
      // A document without the element can be repaired only from the register record.
      if (!reg) {
        dialog.Box(
            8, {core::Cp850("O contribuinte não foi localizado em nenhuma das pastas indicadas. "
                            "Impossível recuperar o CPF ") +
                FormatCpf(cpf)});
        ++counts.unrepairable;
        continue;
      }
      const std::string id = IdentificationFor(cpf, *reg, now, req.year_suffix);
      copy = "<item" + id;
      // The repaired text is everything before the last "</classe>", or the whole text when there
      // is none, plus the new element and a fresh closing tag.
      size_t end = text->rfind("</classe>");
      std::string repaired = end == std::string::npos ? *text : text->substr(0, end);
      repaired += "<copiaIdentificador" + id + "</classe>";
      // A failed rewrite counts the folder as unrepairable, and its item is left out.
      if (Status st = platform::WriteFileAtomic(env, file, repaired); !st.ok()) {
        dialog.Box(8, {"Erro de leitura "});
        ++counts.unrepairable;
        continue;
      }
    }
    // Unregistered taxpayers still count as restored, so not_registered is always part of
    // restored.
    if (!reg) ++counts.not_registered;
    ++counts.restored;
    items += copy;
    dialog.StatusLine("Recuperando o CPF " + FormatCpf(cpf) + " " +
                      std::string(Trim(name.substr(0, 20))) + "...");
  }

  const std::string index = platform::JoinPath(req.official_folder, kIndexFileName);
  std::string text = std::string("<classe xmlns=\"") + kDeclarationNamespace +
                     "\" classeJava=\"serpro.ppgd.irpf.ColecaoIdDeclaracao\""
                     " tipoItens=\"serpro.ppgd.irpf.IdentificadorDeclaracao\">" +
                     items + "</classe>";
  auto lock = env.Open(index + ".lck", platform::OpenMode::kCreate);
  if (!lock.ok()) return lock.status();
  // A single non-blocking try on byte 0. If another holder has it, nothing is written.
  if (Status st = (*lock)->TryLock(0, 1, platform::LockType::kExclusive); !st.ok()) {
    dialog.Box(8, {core::Cp850("ATENÇÃO! Registro não disponível. Dado não será gravado.")});
    return st;
  }
  if (Status st = platform::WriteFileAtomic(env, index, text); !st.ok()) {
    dialog.Box(8, {core::Cp850("Problemas na gravação da Declaração.")});
    return st;
  }
  auto sealed = RunSeal(env, req.seal, index);
  // A seal that fails, or that leaves no index behind, is reported as NotFound, and the summary
  // box is then not shown.
  if (!sealed.ok() || !env.Exists(index)) {
    dialog.Box(8,
               {"Confira a versão do Java! Deve ser 1.8",
                core::Cp850("Confira se a pasta de instalação do IRPF é: "), req.official_folder});
    return Status::NotFound(index + ": the seal step left no index");
  }
  dialog.TitledBox(0, RecoverySummary(counts, req.year_suffix),
                   core::Cp850("Recuperação de CPF´s do programa da Receita"));
  return counts;
}

}  // namespace dodu::handover
