// TRANF_PARTE: the screens of the partial copy.
#include "shell/internal/partial_copy_option.h"

#include <optional>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/picture.h"
#include "declaration/estate_shares.h"
#include "declaration/partial_copy.h"
#include "entry/lookup.h"
#include "gains/totals.h"
#include "screen/dialog.h"
#include "screen/form.h"
#include "screen/message_box.h"
#include "shell/internal/form_values.h"
#include "shell/internal/screen_helpers.h"
#include "store/folder_list.h"
#include "store/opener.h"
#include "store/work_areas.h"

namespace dodu::shell {
namespace {

using core::Cp850;

using screen_helpers::kError;
using screen_helpers::kInfo;

using screen_helpers::Cp850Box;

using form_values::Trim;

// The CPF formatted with kCpfPicture, for messages.
std::string Punctuated(const std::string& cpf) { return core::Transform(cpf, core::kCpfPicture); }

// The live register record of `cpf` in area 9.
Result<std::optional<store::Record>> Registered(store::WorkAreas& areas, const std::string& cpf) {
  // Without the register area no CPF can be looked up, and the call answers NotFound.
  store::WorkArea* reg = areas.Get(store::kRegisterArea);
  if (reg == nullptr) return Status::NotFound("register");
  // The active order is saved and put back afterwards, because the seek needs order 1.
  const int order = reg->active_order();
  DODU_RETURN_IF_ERROR(reg->SetOrder(1));
  Result<bool> hit = reg->Seek(cpf);
  std::optional<store::Record> out;
  if (hit.ok() && *hit) {
    Result<store::Record> r = reg->Current();
    // A seek hit is not enough: the record must also be live and its trimmed CPF must equal the
    // one asked for exactly.
    if (r.ok() && !r->deleted() && Trim(r->GetText("CPF").value_or("")) == cpf) out = *r;
  }
  (void)reg->SetOrder(order);
  DODU_RETURN_IF_ERROR(hit.status());
  return out;
}

// The origin and destination CPFs as typed, trimmed, without punctuation.
struct Pair {
  std::string origin, destination;
};

// The two CPFs, asked until both are valid CPFs; nullopt for Esc.
Result<std::optional<Pair>> AskCpfs(SelectionContext& s, entry::EntryContext& ec,
                                    const std::string& title, bool estate) {
  screen::Toolkit& tk = s.tk;
  screen::ScopedDialog dialog(tk, 8, 12, 13, 68, title);
  const std::string keys = "F1 Contribuintes por Nome F2 Contribuintes por CPF ";
  // The key hint is centred in 80 columns by padding it with half of the unused width.
  tk.LSBDRAW({screen::Toolkit::PartSpec(std::string((80 - keys.size()) / 2, ' ') + keys)});
  screen::MapVariableStore vars;
  // Both variables hold 11 blanks, the digits of a CPF; the "@r" picture adds the punctuation only
  // on screen.
  vars.Define("CPF1", std::string(11, ' '));
  vars.Define("CPF2", std::string(11, ' '));
  const screen::Attr say = screen::ColourOr(tk.colours().COR_SAY, 0x70);
  tk.Write(9, 16, "CPF Origem :", say);
  tk.Write(11, 16, "CPF Destino:", say);
  std::vector<screen::FormField> fields(2);
  for (int i = 0; i < 2; ++i) {
    fields[i].row = 9 + 2 * i;
    fields[i].col = 30;
    fields[i].name = i == 0 ? "CPF1" : "CPF2";
    fields[i].picture = "@r 999.999.999-99";
  }
  // The heirs of an estate come from its declaration.
  if (estate) fields[1].when = [](screen::VariableStore&) { return false; };
  screen::FormOptions options;
  // No extra exit keys are given; the form ends only on its own ending keys.
  options.exit_keys = {};
  // Builds an F-key handler that lists the register in the given order and writes the chosen CPF
  // into whichever field is active. It always continues the form, so either CPF can be picked this
  // way.
  auto pick_into = [&ec](entry::RegisterOrder order) {
    return [&ec, order](screen::Toolkit&, screen::VariableStore&, screen::ActiveField& field) {
      Result<std::optional<entry::RegisterPick>> pick =
          entry::RegisterList(ec, {order, "", false, false});
      if (pick.ok() && pick->has_value()) (void)field.set_value((*pick)->cpf);
      return screen::HotKeyAction::kContinue;
    };
  };
  options.hot_keys = {{screen::Key::F(1), pick_into(entry::RegisterOrder::kName)},
                      {screen::Key::F(2), pick_into(entry::RegisterOrder::kCpf)}};
  // Each failed check shows a box and reads the form again; the typed values stay in `vars`
  // between rounds.
  for (;;) {
    screen::Form form(tk, vars, fields, options);
    DODU_ASSIGN_OR_RETURN(screen::FormResult res, form.Read());
    // Esc or the menu key ends the dialog with nullopt rather than an error.
    if (res.end == screen::FormEnd::kEscaped || res.end == screen::FormEnd::kMenu) {
      return std::optional<Pair>();
    }
    Pair p{Trim(std::get<std::string>(*vars.Get("CPF1"))),
           Trim(std::get<std::string>(*vars.Get("CPF2")))};
    if (!core::IsValidCpf(p.origin) || (!estate && !core::IsValidCpf(p.destination))) {
      Cp850Box(tk, kError, {Cp850("CPF inválido."), Cp850("Confira o número digitado")});
      continue;
    }
    // Only the origin must be in the register here; CopyPartOf looks up the destination later.
    DODU_ASSIGN_OR_RETURN(std::optional<store::Record> origin, Registered(s.areas, p.origin));
    if (!origin) {
      Cp850Box(tk, kError,
               {Cp850("CPF original não encontrado."), Cp850("Confira o número digitado")});
      continue;
    }
    if (estate) {
      // An estate copy needs an origin that is a final estate declaration.
      DODU_ASSIGN_OR_RETURN(bool final_one, declaration::IsFinalEstate(s.ctx, p.origin));
      if (!final_one) {
        Cp850Box(tk, kError, {Cp850("CPF Origem não e uma declaração final de espólio.")});
        continue;
      }
    }
    return std::optional<Pair>(p);
  }
}

// Whether the destination's records of the part stay (1) or give way (2); 0
// for Esc, which is no answer here: "Não" deletes them.
int KeepAnswer(screen::Toolkit& tk) {
  return screen::MSGALERT(
      tk,
      {Cp850(" Encontrando Dados na declaração? "), " Sim - Acrecente os novos dados   ",
       Cp850(" Não - Retire os dados anteriores ")},
      {"&Sim", Cp850("&Não")}, static_cast<screen::Attr>(tk.colours().COR_MENS), "Aviso");
}

void NotCopied(screen::Toolkit& tk, const std::vector<std::string>& why) {
  // The reason, when there is one, is shown first, then the generic "not copied" line.
  if (!why.empty()) Cp850Box(tk, kError, why);
  Cp850Box(tk, kError, {Cp850("Dados não transferidos")});
}

// Kind 9: the estate's assets to its heirs.
Result<bool> DistributeToHeirs(SelectionContext& s, const declaration::PartKind& kind,
                               const std::string& estate) {
  screen::Toolkit& tk = s.tk;
  // When the origin is not found, the confirmation shows a blank name.
  DODU_ASSIGN_OR_RETURN(std::optional<store::Record> origin, Registered(s.areas, estate));
  DODU_ASSIGN_OR_RETURN(std::vector<std::string> heirs, declaration::EstateHeirNames(s.ctx, estate));
  std::vector<std::string> lines = {"Confirme..", Cp850(kind.description),
                                    "De   " + Trim(origin ? origin->GetText("NOMECONTR").value_or("") : ""),
                                    "para os seguintes herdeiros,"};
  for (const std::string& h : heirs) lines.push_back(h);
  // Anything other than "S" cancels the distribution.
  if (screen::AVISOSN(tk, lines, 2) != "S") return false;
  const int keep = KeepAnswer(tk);
  // Esc at the keep question also cancels.
  if (keep == 0) return false;
  // The copy runs inside a lambda so the "Copiando" dialog is closed before any result box
  // appears.
  Result<declaration::EstateDistribution> done = [&] {
    screen::ScopedDialog copying(tk, 11, 32, 13, 47, "");
    tk.Write(12, 34, "Copiando !!!", screen::ColourOr(tk.colours().COR_SAY, 0x70));
    tk.Flush();
    return declaration::DistributeEstate(
        s.ctx, estate, keep == 1, [&tk](const std::vector<std::string>& question) {
          return screen::AVISOSN(tk, question, 2) == "S";
        });
  }();
  if (!done.ok()) {
    NotCopied(tk, {done.status().message()});
    return false;
  }
  // A distribution that reached no heir is reported as not copied, with no reason line.
  if (done->heirs.empty()) {
    NotCopied(tk, {});
    return false;
  }
  Cp850Box(tk, kInfo, {"Dados  transferidos"});
  return true;
}

Result<bool> CopyPartOf(SelectionContext& s, entry::EntryContext& ec,
                        const declaration::PartKind& kind) {
  screen::Toolkit& tk = s.tk;
  // Every table from 1 to 21 is closed except 9, the register that Registered reads, and only then
  // is the data folder made current.
  store::FECHA_PROV(s.areas);
  for (int n = 1; n <= 21; ++n) {
    if (n != 9) s.areas.Close(store::WorkAreaId::OfTable(n));
  }
  DODU_RETURN_IF_ERROR(store::MUDADIR(s.ctx, s.areas, s.ctx.data_folder, "").status());
  DODU_ASSIGN_OR_RETURN(std::optional<Pair> pair,
                        AskCpfs(s, ec, Cp850("Transfere parte da declaração - ") + Cp850(kind.name),
                                kind.kind == 9));
  if (!pair) return false;
  // For kind 9 the destination CPF is not used; the heirs come from the estate.
  if (kind.kind == 9) return DistributeToHeirs(s, kind, pair->origin);
  DODU_ASSIGN_OR_RETURN(std::optional<store::Record> origin, Registered(s.areas, pair->origin));
  DODU_ASSIGN_OR_RETURN(std::optional<store::Record> destination,
                        Registered(s.areas, pair->destination));
  // An origin that is no longer registered ends the copy without a message.
  if (!origin) return false;
  if (!destination) {
    // The data folder path is converted to code page 850 so it can go into the message box.
    const std::string folder = core::Utf8ToCp850(s.ctx.paths.ToShown(s.ctx.data_folder));
    Cp850Box(
        tk, kInfo,
        {"CPF Destino " + Punctuated(pair->destination) + Cp850(" não foi encontrado nessa pasta."),
         "Cadastre-o ou se ele existe em outra pasta transfira-o para:",
         folder + Cp850(" para fazer essa cópia.")});
    return false;
  }
  // The origin counts as having rural activity only when its TEMRURAL is "S".
  const bool rural = Trim(origin->GetText("TEMRURAL").value_or("")) == "S";
  if (kind.rural && !rural) {
    Cp850Box(tk, kError, {Cp850("O CPF original não tem Atividade Rural para ser copiado")});
    return false;
  }
  std::string description = Cp850(kind.description);
  // Kind 1 replaces its description with a whole-declaration text that mentions rural activity
  // only when the origin has it.
  if (kind.kind == 1) {
    description = Cp850(rural ? "Copia completa declaração incluindo a Ativ. Rural"
                              : "Copia completa da declaração") +
                  ", exceto o cadastro";
  }
  if (screen::AVISOSN(tk,
                      {"Confirme..", description,
                       "De   " + Trim(origin->GetText("NOMECONTR").value_or("")),
                       "para " + Trim(destination->GetText("NOMECONTR").value_or(""))},
                      2) != "S") {
    return false;
  }
  const int keep = KeepAnswer(tk);
  if (keep == 0) return false;

  Result<declaration::PartialCopyEnd> end = [&] {
    screen::ScopedDialog copying(tk, 11, 32, 13, 47, "");
    tk.Write(12, 34, "Copiando !!!", screen::ColourOr(tk.colours().COR_SAY, 0x70));
    tk.Flush();
    // The request starts with no confirm callback, and one is set just below.
    declaration::PartialCopyRequest request{kind.kind, pair->origin, pair->destination,
                                            keep == 1, nullptr};
    request.confirm = [&tk](const std::vector<std::string>& question) {
      return screen::AVISOSN(tk, question, 2) == "S";
    };
    return declaration::CopyPart(s.ctx, request);
  }();
  if (!end.ok()) {
    NotCopied(tk, {end.status().message()});
    return false;
  }
  // Each end of the copy maps to its message; a value not listed here falls through to the final
  // return false.
  switch (*end) {
    case declaration::PartialCopyEnd::kCopied:
      Cp850Box(tk, kInfo, {"Dados  transferidos"});
      return true;
    case declaration::PartialCopyEnd::kNothingToCopy:
      NotCopied(tk, {Cp850(kind.nothing)});
      return false;
    case declaration::PartialCopyEnd::kNoFreeGainNumber:
      // The messages from gains are UTF-8 and are converted before display.
      NotCopied(tk, [] {
        std::vector<std::string> lines;
        for (const std::string& l : gains::NoFreeNumberMessage()) lines.push_back(Cp850(l));
        return lines;
      }());
      return false;
  }
  return false;
}

}  // namespace

void RegisterPartialCopyOption(ActionRegistry& registry, SelectionContext& s,
                               entry::EntryContext& ec) {
  // Kinds 1 to 14 are looked up; numbers without a kind are skipped, and each kind found becomes
  // option 31 with sub-choice k.
  for (int k = 1; k <= 14; ++k) {
    const declaration::PartKind* kind = declaration::FindPartKind(k);
    if (kind == nullptr) continue;
    registry.Register(31, k, [&s, &ec, kind](ActionContext&) {
      Result<bool> r = CopyPartOf(s, ec, *kind);
      if (!r.ok()) {
        // An unexpected failure is shown with its full status text, unconverted.
        Cp850Box(s.tk, kError, {r.status().ToString()});
        return false;
      }
      return *r;
    });
  }
}

}  // namespace dodu::shell
