/*
 * Turns outside inputs into the station's terminal number and installation folder. The environment
 * variable TERMINAL takes precedence over the command line, and both go through NormaliseTerminal,
 * which checks them and pads them to two digits. The interactive path, QUAL_USUR, uses
 * TerminalFromAnswer and MakeTerminalQuestion instead. ResolveInstallFolder has a pure form that
 * takes an existence predicate, and an Env form that builds that predicate through the drive map.
 */
#include "declaration/startup_args.h"

#include "declaration/internal/values.h"
#include "declaration/settings_defaults.h"

namespace dodu::declaration {
namespace {

using internal::TrimBlanksView;

// A value made only of blanks counts as not given, so a blank TERMINAL falls through to the
// command-line argument.
bool Given(const std::optional<std::string>& value) {
  return value.has_value() && !TrimBlanksView(*value).empty();
}

}  // namespace

std::string InstallFolderVariable(std::string_view canoatual) {
  return "DIR20" + std::string(canoatual);
}

std::optional<std::string> NormaliseTerminal(std::string_view text) {
  std::string_view t = TrimBlanksView(text);
  // Surrounding blanks are trimmed first: " 7 " becomes "7", then "07". "123" and "" give nullopt,
  // and so does "7a" through the digit loop.
  if (t.empty() || t.size() > 2) return std::nullopt;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return t.size() == 1 ? "0" + std::string(t) : std::string(t);
}

Result<std::optional<std::string>> TerminalFromArgs(std::optional<std::string> command_line,
                                                     std::optional<std::string> terminal_env) {
  std::optional<std::string> value;
  std::string source;
  // TERMINAL is checked first, so it wins even when a command-line argument is also present;
  // `source` names that origin in the error message.
  if (Given(terminal_env)) {
    value = terminal_env;
    source = "na variável TERMINAL";
  } else if (Given(command_line)) {
    value = command_line;
    source = "na linha de comando";
  }
  // When neither value is given, the result is an empty optional rather than an error, so the
  // caller goes on to ask the operator.
  if (!value) return std::optional<std::string>();
  std::optional<std::string> terminal = NormaliseTerminal(*value);
  if (!terminal) {
    return Status::Invalid("Número do terminal inválido " + source + ": \"" + *value +
                           "\". Informe um ou dois dígitos (00 a 99).");
  }
  return std::optional<std::string>(*terminal);
}

std::string TerminalFromAnswer(std::string_view answer) {
  return NormaliseTerminal(answer).value_or("00");
}

TerminalQuestion MakeTerminalQuestion(std::optional<std::string> usuar,
                                      std::optional<std::string> equip) {
  TerminalQuestion q;
  q.title = "Terminal";
  q.operator_name = usuar.value_or("");
  // An EQUIP value that is not one or two digits gives no proposal, so the window says " Informe"
  // with an empty proposal.
  std::optional<std::string> proposal = equip ? NormaliseTerminal(*equip) : std::nullopt;
  q.proposal = proposal.value_or("");
  q.prompt = std::string(proposal ? " Confirme" : " Informe") + " o nro. do terminal.";
  return q;
}

InstallFolder ResolveInstallFolder(std::optional<std::string> variable,
                                   const std::function<bool(const std::string&)>& folder_exists,
                                   const std::string& current_folder) {
  InstallFolder f;
  f.dirdef = variable.value_or("");
  // Only the trimmed copy is used for the lookup; dirdef keeps the variable exactly as read.
  std::string named(TrimBlanksView(f.dirdef));
  f.rotadef = current_folder;
  if (!named.empty()) {
    if (folder_exists(named)) {
      f.rotadef = named;
    } else {
      f.status_message = "<Dir> " + named + "não encontrado. Assumindo o padrão!";
    }
  }
  // arqdef follows rotadef, which is the named folder only when it exists and otherwise the
  // current folder.
  f.arqdef = declaration::WithFolderSeparator(f.rotadef);
  return f;
}

InstallFolder ResolveInstallFolder(platform::Env& env, const platform::PathMap& drives,
                                   const std::string& current_folder,
                                   const std::optional<std::string>& given) {
  // Returns false when the drive map cannot translate the name, when the path does not resolve, or
  // when it is not a directory.
  auto exists = [&](const std::string& folder) {
    Result<std::string> native = drives.ToNative(folder);
    if (!native.ok()) return false;
    Result<std::string> found = platform::ResolveExisting(env, *native);
    return found.ok() && env.IsDirectory(*found);
  };
  return ResolveInstallFolder(
      given ? given : env.GetEnv(InstallFolderVariable(declaration::kCanoAtual)), exists,
      current_folder);
}

}  // namespace dodu::declaration
