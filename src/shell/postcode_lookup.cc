/*
 * Connects a screen's variable store to the postcode lookup service. VariableFields presents the
 * store's text variables as address fields. PostcodeCheckOf builds the lookup settings from the
 * environment, the installation and the menu. LookUpPostcode joins these with a toolkit operator,
 * calls BuscaCep and returns its result.
 */
#include "shell/internal/postcode_lookup.h"

#include <optional>
#include <string>
#include <variant>

#include "entry/ident_rules.h"
#include "handover/municipality_lookup.h"
#include "shell/internal/backup_options.h"

namespace dodu::shell {
namespace {

// The address fields over a screen's variables: a text variable's width is
// its length; any other kind is no field of the address.
class VariableFields final : public services::AddressFields {
 public:
  explicit VariableFields(screen::VariableStore& vars) : vars_(vars) {}
  // Leading and trailing spaces are stripped. "  Rua A  " gives "Rua A". A blank, missing or
  // non-text variable gives "".
  std::string Text(std::string_view name) const override {
    const std::optional<std::string> s = TextOf(name);
    if (!s) return "";
    const size_t a = s->find_first_not_of(' ');
    if (a == std::string::npos) return "";
    // The last non-space is found, since the first one was.
    return s->substr(a, s->find_last_not_of(' ') - a + 1);
  }
  // The full length, padding included, is the field's width. It is 0 for a missing or non-text
  // variable.
  size_t Width(std::string_view name) const override {
    const std::optional<std::string> s = TextOf(name);
    return s ? s->size() : 0;
  }
  // A failed Set is ignored, and the variable keeps its old value.
  void Put(std::string_view name, const std::string& text) override {
    (void)vars_.Set(name, screen::EditValue(text));
  }

 private:
  std::optional<std::string> TextOf(std::string_view name) const {
    Result<screen::EditValue> v = vars_.Get(name);
    if (!v.ok() || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
  }
  screen::VariableStore& vars_;
};

}  // namespace

services::PostcodeCheck PostcodeCheckOf(Station& st) {
  services::PostcodeCheck c;
  // A missing variable is parsed as an empty string.
  c.settings.server = services::ParseUpdateServer(
      st.env.GetEnv(services::kPostcodeServerVariable).value_or(""));
  // The lookup is active only when ver_atual is not "N" and the menu flag is set.
  c.settings.active = st.installation.ver_atual != "N" && st.menu.lbuscacep;
  platform::Env* env = &st.env;
  const std::string folder = st.ctx.installation_folder;
  // Captures a pointer to the Station's env and a copy of the folder, so the check must not
  // outlive the Station.
  c.municipality_code = [env, folder](std::string_view city, std::string_view uf) {
    return handover::FindMunicipalityCode(*env, folder, city, uf);
  };
  // "EX" is refused even where IsStateCode would accept it.
  c.known_state = [](std::string_view uf) { return uf != "EX" && entry::IsStateCode(uf); };
  return c;
}

bool LookUpPostcode(Station& st, services::PostcodeTarget target, screen::VariableStore& vars) {
  ToolkitOperator op(st.tk);
  VariableFields fields(vars);
  return services::BuscaCep(op, PostcodeCheckOf(st), target, fields);
}

}  // namespace dodu::shell
