/*
 * Finds a letter template by name in the installation folder and merges it with declaration
 * variables. PrintLetterPage prints the merged letter and MergedLetterText returns its text. Both
 * go through LetterPath and then LoadTemplate, and nothing is merged when either fails. FeeRatesOf
 * takes the rates the merge uses from the installation settings.
 */
#include "declaration/letter_page.h"

#include "core/codepage.h"
#include "declaration/settings_defaults.h"
#include "platform/paths.h"
#include "print/letter_template.h"

namespace dodu::declaration {

print::FeeRates FeeRatesOf(const InstallationSettings& inst) {
  return print::FeeRates{inst.val_byte, inst.val_seg, inst.val_min};
}

// The name is cp850 and is converted to UTF-8 only for messages and the path. Any failure to
// resolve the file becomes kNotFound naming the file, whatever the resolver reported.
Result<std::string> LetterPath(platform::Env& env, const std::string& installation_folder,
                               const std::string& name) {
  std::optional<std::string> file = print::TemplateFileName(name);
  if (!file) return Status::Invalid("nome de carta inválido: " + core::Cp850ToUtf8(name));
  // Typed names get ".TXT"; the file is found whatever its case.
  Result<std::string> path =
      platform::ResolveExisting(env, platform::JoinPath(installation_folder, core::Cp850ToUtf8(*file)));
  if (!path.ok()) return Status::NotFound("Carta não encontrada! (" + core::Cp850ToUtf8(*file) + ")");
  return path;
}

Status PrintLetterPage(platform::Env& env, const std::string& installation_folder,
                       const print::FeeRates& rates, print::PrintOutput& out,
                       const print::DeclarationData& d) {
  // A missing NOMCART, or one that is not text, is passed on as an empty name, and LetterPath
  // decides its outcome.
  const std::string name =
      d.vars.Has("NOMCART") && d.vars.Type("NOMCART") == core::ValueType::kText
          ? d.vars.Text("NOMCART")
          : "";
  DODU_ASSIGN_OR_RETURN(std::string path, LetterPath(env, installation_folder, name));
  DODU_ASSIGN_OR_RETURN(print::LetterTemplate t, print::LoadTemplate(env, path));
  print::PrintMerged(out, t, d.vars, rates);
  // The output is flushed only after a whole merge; a lookup or load failure returns before
  // anything is written to `out`.
  return out.Flush();
}

Result<std::string> MergedLetterText(platform::Env& env, const std::string& installation_folder,
                                     const std::string& name, const core::Variables& vars,
                                     const print::FeeRates& rates) {
  DODU_ASSIGN_OR_RETURN(std::string path, LetterPath(env, installation_folder, name));
  DODU_ASSIGN_OR_RETURN(print::LetterTemplate t, print::LoadTemplate(env, path));
  return print::MergedText(t, vars, rates);
}

}  // namespace dodu::declaration
