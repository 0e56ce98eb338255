// The batch verbs that open declarations: calc and handover.
#include <cstdio>
#include <functional>
#include <memory>

#include "core/codepage.h"
#include "declaration/computation_hooks.h"
#include "declaration/handover_input.h"
#include "declaration/settings_defaults_terminal.h"
#include "handover/handover.h"
#include "shell/internal/batch_run.h"
#include "shell/station_services.h"

namespace dodu::shell::internal {
namespace {

// The figures `calc` prints, in order, with their decimals (-1: text).
struct Figure {
  std::string name;
  int decimals;
};

// Builds 56 figures: I13_01 to I13_51 with two decimals (i = 7 gives I13_07), then the five named
// figures in the order they are printed.
std::vector<Figure> CalcFigures() {
  std::vector<Figure> f;
  for (int i = 1; i <= 51; ++i) {
    f.push_back({std::string("I13_") + (i < 10 ? "0" : "") + std::to_string(i), 2});
  }
  f.push_back({"USAPADRAO", -1});
  f.push_back({"DESPADRAO", 2});
  f.push_back({"QTD_QUOTA", 0});
  f.push_back({"IMPPGRE", 2});
  f.push_back({"SALDO", 2});
  return f;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Converts from code page 850 and strips trailing spaces only: "S   " becomes "S".
std::string TextOf(const core::Variables& v, const std::string& name) {
  std::string t = core::Cp850ToUtf8(v.Text(name));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// JSON mode prints one object per taxpayer on one line, with CPF first. Text mode prints CPF= and
// then name=value lines. A figure missing from the variables is left out entirely; text figures
// are quoted only in JSON.
void PrintFigures(const core::Variables& v, const std::string& cpf, bool json, std::ostream& out) {
  if (json) out << "{\"CPF\":" << JsonString(cpf);
  if (!json) out << "CPF=" << cpf << '\n';
  for (const Figure& f : CalcFigures()) {
    if (!v.Has(f.name)) continue;
    std::string value;
    if (f.decimals < 0) {
      value = TextOf(v, f.name);
      if (json) value = JsonString(value);
    } else {
      value = Plain(v.Number(f.name), f.decimals);
    }
    if (json) {
      out << ",\"" << f.name << "\":" << value;
    } else {
      out << f.name << '=' << value << '\n';
    }
  }
  if (json) out << "}\n";
}

// Each table number is padded to two digits and joined with spaces: {3, 12} gives "03 12". An
// empty list gives "-".
std::string Tables(const std::vector<int>& tables) {
  std::string s;
  for (int n : tables) {
    if (!s.empty()) s += ' ';
    s += (n < 10 ? "0" : "") + std::to_string(n);
  }
  return s.empty() ? "-" : s;
}

// One taxpayer's turn: the register checked, the declaration loaded for
// `option`, `work` run on it, the declaration closed. The reason of a failure
// goes to `err`; answers whether the taxpayer went through.
class Turn {
 public:
  Turn(BatchStation& b, declaration::DeclarationSession& session, std::ostream& err)
      : b_(b), session_(session), err_(err) {}

  // Only BatchStuck is caught here. It becomes a failure line, and any open declaration is
  // discarded so the shared session is free for the next taxpayer; any other exception propagates.
  bool Run(const std::string& cpf, int option, const std::function<bool()>& work) {
    b_.term.NextTaxpayer();
    try {
      return RunGuarded(cpf, option, work);
    } catch (const BatchStuck& e) {
      Fail(cpf, e.what());
      if (session_.is_open()) (void)session_.Discard();
      return false;
    }
  }

  void Fail(const std::string& cpf, const std::string& why) {
    err_ << "dodu2020: " << cpf << ": " << why << '\n';
  }

 private:
  // Checks run in order: register lookup error, taxpayer not registered, declaration open
  // elsewhere, load failure. work runs only after a successful load, and the session is discarded
  // afterwards whether work succeeded or not.
  bool RunGuarded(const std::string& cpf, int option, const std::function<bool()>& work) {
    Result<std::optional<store::Record>> reg = RegisterRecord(b_.st, cpf);
    if (!reg.ok()) {
      Fail(cpf, reg.status().ToString());
      return false;
    }
    if (!*reg) {
      Fail(cpf, "não está cadastrado nesta pasta");
      return false;
    }
    if (std::optional<std::string> elsewhere = OpenElsewhere(b_.st, **reg)) {
      Fail(cpf, *elsewhere);
      return false;
    }
    declaration::LoadRequest req;
    req.kind = declaration::LoadKind::kExisting;
    req.cpf = cpf;
    // A register record without NOMECONTR loads with an empty name.
    req.name = (*reg)->GetText("NOMECONTR").value_or("");
    req.menu_option = option;
    if (Status s = session_.Load(req); !s.ok()) {
      Fail(cpf, "a declaração não foi aberta: " + s.ToString());
      return false;
    }
    const bool ok = work();
    if (session_.is_open()) (void)session_.Discard();
    return ok;
  }

  BatchStation& b_;
  declaration::DeclarationSession& session_;
  std::ostream& err_;
};

// The session of a batch run: no hand-over after a save, no working time
// written to the usage log.
declaration::SessionSettings BatchSessionSettings(const Station& st) {
  declaration::SessionSettings s = SessionSettingsOf(st);
  // opttran 0 turns off the hand-over after a save, and usage_log false keeps working time out of
  // the usage log.
  s.opttran = 0;
  s.usage_log = false;
  return s;
}

}  // namespace

// One session is reused for every taxpayer, opened with menu option 11. A failed taxpayer is
// reported and the loop goes on; the exit code is 1 if any taxpayer failed, else 0.
int BatchCalc(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  Result<std::vector<std::string>> cpfs = TaxpayersOf(b.st, o);
  if (!cpfs.ok()) {
    err << "dodu2020: " << cpfs.status().ToString() << '\n';
    return 1;
  }
  // The batch command line never writes to a spouse's register.
  declaration::ComputationHooks hooks(b.st, {.write_spouse_register = false});
  BatchDisplay display(err);
  const declaration::SessionSettings settings = BatchSessionSettings(b.st);
  declaration::DeclarationSession session(b.st.ctx, b.st.areas, settings, hooks, display);
  Turn turn(b, session, err);
  int failed = 0;
  for (const std::string& cpf : *cpfs) {
    const bool ok = turn.Run(cpf, 11, [&] {
      const int status = static_cast<int>(session.vars().Number("ESTATUS").ToScaled(0));
      // A negative statrava turns the protected-status check off. Otherwise a declaration whose
      // ESTATUS equals statrava is refused before any save.
      if (settings.statrava >= 0 && status == settings.statrava) {
        turn.Fail(cpf, "a declaração tem o status protegido " + std::to_string(status) +
                           " e não foi salva");
        return false;
      }
      declaration::SaveReport r = session.SaveAll(declaration::SaveMode::kFinal);
      // A partial save names the tables saved and not saved, so rerunning the command can complete
      // it.
      if (!r.ok()) {
        turn.Fail(cpf, "o salvamento parou: " + r.status.ToString() + "; tabelas salvas: " +
                           Tables(r.saved) + "; não salvas: " + Tables(r.not_saved) +
                           " (rode o comando de novo para completar)");
        return false;
      }
      // Figures are printed only after a successful save.
      PrintFigures(session.vars(), cpf, o.json, out);
      return true;
    });
    if (!ok) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

// The folder is checked before any taxpayer is read. Each declaration is opened and handed over
// with option 61, and the exit code is 1 if any taxpayer failed.
int BatchHandover(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  if (!b.st.env.IsDirectory(o.irpf)) {
    err << "dodu2020: " << o.irpf << ": pasta não encontrada\n";
    return 1;
  }
  Result<std::vector<std::string>> cpfs = TaxpayersOf(b.st, o);
  if (!cpfs.ok()) {
    err << "dodu2020: " << cpfs.status().ToString() << '\n';
    return 1;
  }
  // The official program's folder of this run, in place of the terminal's setting.
  declaration::HandOverMenuSettings menu = declaration::HandOverMenuSettingsOf(b.st.settings);
  menu.locirpf = core::Utf8ToCp850(o.irpf);
  // The batch command line never writes to a spouse's register.
  declaration::ComputationHooks hooks(b.st, {.write_spouse_register = false});
  BatchDisplay display(err);
  declaration::DeclarationSession session(b.st.ctx, b.st.areas, BatchSessionSettings(b.st), hooks, display);
  Turn turn(b, session, err);
  // The write options are created once and passed to every hand-over, so any state they keep
  // carries from one taxpayer to the next.
  handover::WriteOptions state;
  int failed = 0;
  for (const std::string& cpf : *cpfs) {
    const bool ok = turn.Run(cpf, 61, [&] {
      handover::HandoverReport r =
          declaration::HandOverOpenDeclaration(b.st, session, menu, 61, state);
      if (!r.transferred) {
        // When no error status came back, the failure still gets a fixed reason instead of an
        // empty one.
        turn.Fail(cpf, "não transferido: " +
                           (r.status.ok() ? std::string("sem motivo dado") : r.status.ToString()));
        return false;
      }
      out << cpf << "\ttransferido\n";
      return true;
    });
    if (!ok) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace dodu::shell::internal
