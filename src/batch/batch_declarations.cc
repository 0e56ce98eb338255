// The batch verbs that open declarations: calc and handover, on a station
// with a screen (the calculation hooks and the hand-over are the station's).
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "batch/internal/batch_run.h"
#include "core/codepage.h"
#include "declaration/computation_hooks.h"
#include "declaration/handover_input.h"
#include "services/reference_tables.h"
#include "declaration/settings_defaults_terminal.h"
#include "handover/handover.h"
#include "handover/municipality_lookup.h"
#include "handover/seal.h"
#include "platform/paths.h"

namespace dodu::batch::internal {
namespace {


// The figures `calc` prints, in order, with their decimals (-1: text).
struct Figure {
  std::string name;
  int decimals;
};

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

std::string TextOf(const core::Variables& v, const std::string& name) {
  std::string t = core::Cp850ToUtf8(v.Text(name));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The taxpayer's figures go out in one piece: the program's output is
// unbuffered (each taxpayer's lines reach a pipe as soon as they are done),
// and one write a figure cost more than the figures did.
void PrintFigures(const core::Variables& v, const std::string& cpf, bool json, std::ostream& to) {
  std::ostringstream out;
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
  to << out.str();
}

std::string Tables(const std::vector<int>& tables) {
  std::string s;
  for (int n : tables) {
    if (!s.empty()) s += ' ';
    s += (n < 10 ? "0" : "") + std::to_string(n);
  }
  return s.empty() ? "-" : s;
}

// The session of a batch run: no hand-over after a save, no working time
// written to the usage log, and the register record not marked open for the
// moment between a load and its save.
declaration::SessionSettings BatchSessionSettings(const declaration::StationContext& st) {
  declaration::SessionSettings s = declaration::SessionSettingsOf(st);
  s.opttran = 0;
  s.usage_log = false;
  s.mark_open = false;
  return s;
}

}  // namespace

namespace {

// The declaration loaded in `session` saved for good, unless it has the
// protected status; the reason of a failure told through `turn`.
bool CalculateAndSave(Turn& turn, declaration::DeclarationSession& session,
                      const declaration::SessionSettings& settings, const std::string& cpf) {
  if (session.IsProtected()) {
    turn.Fail(cpf, "a declaração tem o status protegido " + std::to_string(settings.statrava) +
                       " e não foi salva");
    return false;
  }
  declaration::SaveReport r = session.SaveAll(declaration::SaveMode::kFinal);
  if (!r.ok()) {
    turn.Fail(cpf, "o salvamento parou: " + OperatorReason(r.status) + "; tabelas salvas: " +
                       Tables(r.saved) + "; não salvas: " + Tables(r.not_saved) +
                       " (rode o comando de novo para completar)");
    return false;
  }
  return true;
}

}  // namespace

int CalculateEach(BatchStation& b, const std::vector<std::string>& cpfs, std::ostream& err,
                  const std::function<void(const std::string&, const core::Variables&)>& saved) {
  declaration::StationContext& st = b.st;
  // The batch command line never writes to a spouse's register.
  declaration::ComputationHooks hooks(b.st, {.write_spouse_register = false});
  BatchDisplay display(err);
  const declaration::SessionSettings settings = BatchSessionSettings(st);
  declaration::DeclarationSession session(st.ctx, st.areas, settings, hooks, display);
  // No operator works on the declarations: their working time stays as it was.
  session.SetClockOff(true);
  Turn turn(b, session, err);
  int failed = 0;
  for (const std::string& cpf : cpfs) {
    const bool ok = turn.Run(cpf, 11, [&] {
      if (!CalculateAndSave(turn, session, settings, cpf)) return false;
      if (saved) saved(cpf, session.vars());
      return true;
    });
    if (!ok) ++failed;
  }
  return failed;
}

int BatchCalc(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  Result<std::vector<std::string>> cpfs = TaxpayersOf(b.st, o);
  if (!cpfs.ok()) {
    err << "dodu2020: " << cpfs.status().ToString() << '\n';
    return 1;
  }
  const int failed =
      CalculateEach(b, *cpfs, err, [&](const std::string& cpf, const core::Variables& v) {
        PrintFigures(v, cpf, o.json, out);
      });
  return failed == 0 ? 0 : 1;
}

int BatchHandover(BatchStation& b, const BatchOptions& o, std::ostream& out, std::ostream& err) {
  declaration::StationContext& st = b.st;
  if (!st.env.IsDirectory(o.irpf)) {
    err << "dodu2020: " << o.irpf << ": pasta não encontrada\n";
    return 1;
  }
  Result<std::vector<std::string>> cpfs = TaxpayersOf(st, o);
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
  declaration::DeclarationSession session(st.ctx, st.areas, BatchSessionSettings(st), hooks, display);
  Turn turn(b, session, err);
  // Every seal of the run in one Java machine, when our launcher is installed
  // beside the program (else one Java per seal).
  handover::SealMachine seal_machine(
      st.env, platform::JoinPath(services::RunningProgramFolder(), handover::kSealLauncherJar));
  // The municipality tables are read once for the whole run.
  handover::MunicipalityCodes municipalities(st.env, st.ctx.installation_folder);
  handover::WriteOptions state;
  state.seal_machine = &seal_machine;
  state.municipalities = &municipalities;
  // Each hand-over's files reach the disk with one sync of the official
  // folder's file system instead of four.
  state.durable_at_once = true;
  // Java comes up while the first declaration is loaded and written.
  if (!cpfs->empty()) seal_machine.Warm(declaration::StationHandoverSettings(st, menu, 61).seal);
  int failed = 0;
  for (const std::string& cpf : *cpfs) {
    const bool ok = turn.Run(cpf, 61, [&] {
      handover::HandoverReport r =
          declaration::HandOverOpenDeclaration(b.st, session, menu, 61, state);
      if (!r.transferred) {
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

}  // namespace dodu::batch::internal
