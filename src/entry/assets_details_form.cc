// VEJA_IMOV: the window of an asset's complementary details, by kind.
#include <algorithm>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "entry/assets_profiles.h"
#include "entry/ident_rules.h"
#include "entry/internal/assets_details.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "entry/profile_column.h"
#include "entry/record_write.h"
#include "screen/field_lookup.h"
#include "screen/form.h"
#include "screen/form_variables.h"
#include "screen/message_box.h"
#include "screen/toolkit_sink.h"
#include "store/opener.h"
#include "store/rec_lock.h"
#include "store/record_values.h"

namespace dodu::entry {
namespace {

using internal::TrimmedValueText;
using screen::ActiveField;
using screen::EditValue;
using screen::FormField;
using screen::VariableStore;

constexpr int kDetailsTop = 5, kDetailsLeft = 4, kDetailsRight = 75;
// The window spans columns 4 to 75 from row 5; labels start at column 6 (4 + 2) and every input
// field at column 40 (4 + 36), so a label longer than 34 characters runs into its field.
constexpr int kDetailsLabelCol = kDetailsLeft + 2, kDetailsFieldCol = kDetailsLeft + 36;

// The fields the window may show, loaded from the record and written back.
constexpr const char* kDetailFields[] = {
    "CEPIMO",   "ENDEIMO",  "NUMIMO",   "COMPIMO",  "BAIRIMO",  "UFIMO",    "MUNICIMO",
    "REG_NIRF", "REG_IPTU", "DATA_IMO", "AREAIMO",  "UNIDADE",  "REGISTRO", "CARTORIO",
    "MATRICU",  "LIVRORG",  "RENAVAM",  "REG_AVI",  "REG_BAR",  "NROBANCO", "AGENCBAN",
    "CONTABAN", "DVBAN",    "CPF_CNPJ", "CPFDEP"};

// One row of the window: `draw` writes the label and VEJA_IMOV places the field on the same row,
// both taken from the line's index in the vector.
struct DetailsLine {
  std::string label;  // UTF-8
  FormField field;
};

// Only the name, picture and width are set here; row and column are filled in by VEJA_IMOV, and
// `valid` or `when` are attached afterwards through `out.back()`.
DetailsLine L(const char* label, const char* name, std::string picture = "", int width = 0) {
  FormField f;
  f.name = name;
  f.picture = std::move(picture);
  f.width = width;
  return {label, std::move(f)};
}

// A one-letter answer that must be S or N, else the message and the cursor stays.
std::function<bool(VariableStore&, ActiveField&)> SOrN(screen::Toolkit& tk,
                                                      std::vector<std::string> message) {
  // The message is captured by value and converted to Cp850 only when an answer is refused; the
  // toolkit is captured by reference.
  return [&tk, message](VariableStore& vars, ActiveField& f) {
    // The value is trimmed before the comparison, so "S " passes, while a lowercase "s" or an
    // empty answer is refused.
    const std::string v = TrimmedValueText(vars.Get(f.name()));
    if (v == "S" || v == "N") return true;
    std::vector<std::string> cp;
    for (const std::string& l : message) cp.push_back(core::Cp850(l));
    screen::AVISOSN(tk, cp, 8);
    return false;
  };
}

// The bank's number checked against the banks table (55), whose name and
// CNPJ fill the asset's; a number not there opens the list, and no choice
// keeps the cursor.
bool BankNumber(EntryContext& ec, VariableStore& vars, ActiveField& f) {
  // An empty number is accepted without any lookup, and REG_AVI and CPF_CNPJ are left as they
  // were.
  const std::string number = TrimmedValueText(vars.Get(f.name()));
  if (number.empty()) return true;
  Result<std::optional<store::Record>> row = FindReferenceRow(ec, 55, "NUMBAN", number);
  // A failed lookup is handled like a number that is not in the table: both fall through to the
  // list.
  if (row.ok() && *row) {
    Result<std::string> name = (*row)->GetTrimmed("NOMEBAN");
    Result<std::string> cnpj = (*row)->GetTrimmed("CNPJBAN");
    // The bank's name is cut to 30 characters, the width of the `@S30` Banco line; a CNPJ is
    // copied only when the row has one, so an empty CNPJBAN keeps what was typed.
    if (name.ok()) (void)vars.Set("REG_AVI", EditValue(name->substr(0, 30)));
    if (cnpj.ok() && !cnpj->empty()) (void)vars.Set("CPF_CNPJ", EditValue(core::TiraPonto(*cnpj)));
    return true;
  }
  FieldLookups lookups(ec);
  LookupTarget target;
  target.field = "NROBANCO";
  target.vars = &vars;
  target.active = &f;
  // The list targets NROBANCO; an error or a closed list without a choice returns false.
  Result<bool> picked = lookups.GERAL(target);
  return picked.ok() && *picked;
}

// Abroad, there is no CEP, UF, NIRF or IPTU, and the list ends at the registry book. In Brazil,
// the code picks the extra lines: 14 gives NIRF and date, 16 only the date, 17 neither, and any
// other code gives IPTU and date.
std::vector<DetailsLine> PropertyLines(screen::Toolkit& tk, const DetailsRequest& rq, bool abroad) {
  std::vector<DetailsLine> out;
  if (abroad) {
    out = {L("Ender.", "ENDEIMO", "@S30"), L("Nro.", "NUMIMO"), L("Compl.", "COMPIMO", "@S30"),
           L("Bairro", "BAIRIMO", "@S30"), L("Município:", "MUNICIMO", "@S30"),
           L("Data de aquisição:", "DATA_IMO", "@D")};
  } else {
    out = {L("CEP", "CEPIMO", "@R 99999-999"), L("Ender.", "ENDEIMO", "@S30"),
           L("Nro.", "NUMIMO"),               L("Compl.", "COMPIMO", "@S30"),
           L("Bairro", "BAIRIMO", "@S30"),    L("UF", "UFIMO", "@!"),
           L("Município:", "MUNICIMO", "@S30")};
    // Index 5 is the UF line of the list just built (CEP, Ender., Nro., Compl., Bairro, UF);
    // reordering those lines moves this check onto another field.
    out[5].field.valid = [&tk](VariableStore& vars, ActiveField& f) {
      const std::string uf = TrimmedValueText(vars.Get(f.name()));
      // An empty UF passes; "EX" is refused even where IsStateCode would accept it, since that
      // code belongs to the abroad case, which has no UF line.
      if (uf.empty() || (uf != "EX" && IsStateCode(uf))) return true;
      screen::AVISOSN(tk, "Informe a Sigla do Estado", 8);
      return false;
    };
    if (rq.code == 14) {
      out.push_back(L("NIRF", "REG_NIRF"));
      out.back().field.valid = [&tk](VariableStore& vars, ActiveField& f) {
        screen::ToolkitMessageSink sink(tk);
        // The NIRF check reports through the toolkit's message sink and its answer alone decides
        // whether the cursor leaves.
        return core::VeNirf(sink, TrimmedValueText(vars.Get(f.name())));
      };
      out.push_back(L("Data de aquisição:", "DATA_IMO", "@D"));
    } else if (rq.code == 16) {
      out.push_back(L("Data de aquisição:", "DATA_IMO", "@D"));
    } else if (rq.code != 17) {
      out.push_back(L("IPTU", "REG_IPTU"));
      out.push_back(L("Data de aquisição:", "DATA_IMO", "@D"));
    }
  }
  // Area and unit are shown in both branches; abroad, the window stops after the registry book,
  // just below.
  out.push_back(L("Area do imóvel", "AREAIMO", "@E 9999999.9"));
  out.push_back(L("M2( )ou Ha( )", "UNIDADE", "@!"));
  out.back().field.valid =
      SOrN(tk, {"Informe com S (sim) se a unidade de medida do imóvel é M2",
                "ou N (Não) se a unidade de medida do imóvel é Ha   "});
  if (abroad) {
    out.push_back(L("Livro de registro", "LIVRORG", "@S30"));
    return out;
  }
  out.push_back(L("Registrado no cartório de imóveis?", "REGISTRO", "@!"));
  out.back().field.valid = SOrN(tk, {YesNoMessage("se o imóvel está  registrado em Cartório!")});
  // CARTORIO and MATRICU carry this condition, which reads REGISTRO from the variables at the
  // moment it is checked, so the answer typed just above governs them.
  auto registered = [](VariableStore& vars) {
    return TrimmedValueText(vars.Get("REGISTRO")) == "S";
  };
  out.push_back(L("Nome cartório", "CARTORIO", "@S30"));
  out.back().field.when = registered;
  out.push_back(L("Matricula", "MATRICU", "@S30"));
  out.back().field.when = registered;
  return out;
}

// A kind not handled by the switch yields no lines, and only bank accounts and companies can gain
// the dependant's CPF line.
std::vector<DetailsLine> OtherLines(EntryContext& ec, const DetailsRequest& rq, bool abroad) {
  screen::Toolkit& tk = ec.tk;
  std::vector<DetailsLine> out;
  switch (rq.kind) {
    case AssetKind::kVehicle:
      if (abroad) {
        out = {L(" Registro do veiculo", "REG_AVI", "@S30")};
      } else {
        out = {L(" Renavam", "RENAVAM"), L(" Data Aquisicão", "DATA_IMO", "@D")};
        // On success the field takes the value returned by VeRenavam in place of what was typed.
        out.front().field.valid = [&tk](VariableStore& vars, ActiveField& f) {
          screen::ToolkitMessageSink sink(tk);
          core::RenavamCheck c = core::VeRenavam(sink, TrimmedValueText(vars.Get(f.name())));
          if (c.valid) (void)f.set_value(EditValue(c.value));
          return c.valid;
        };
      }
      break;
    case AssetKind::kAircraft:
      out = {L(" Registro de Aeronaves  ", "REG_AVI", "@S30"),
             L(" Data Aquisicão", "DATA_IMO", "@D")};
      break;
    case AssetKind::kBoat:
      out = {L(" Registro de Embarcacoes", "REG_BAR", "@S30"),
             L(" Data Aquisicão", "DATA_IMO", "@D")};
      break;
    case AssetKind::kBankAccount:
      if (!abroad) {
        // The bank number line exists only in Brazil, so BankNumber never fills REG_AVI or
        // CPF_CNPJ for an account abroad.
        out.push_back(L(" Nro", "NROBANCO"));
        out.back().field.valid = [&ec](VariableStore& vars, ActiveField& f) {
          return BankNumber(ec, vars, f);
        };
      }
      out.push_back(L(" Agencia", "AGENCBAN"));
      out.push_back(L(" Conta", "CONTABAN"));
      out.back().field.valid = [&tk, abroad](VariableStore& vars, ActiveField& f) {
        const std::string account = TrimmedValueText(vars.Get(f.name()));
        // Only for bank 104 in Brazil: a non-empty account shorter than 13 characters, such as
        // "12345", is refused with the message; 13 or more, or an empty account, passes.
        if (!abroad && TrimmedValueText(vars.Get("NROBANCO")) == "104" && !account.empty() &&
            account.size() < 13) {
          screen::AVISOSN(tk,
                          {core::Cp850("A conta da caixa deve ser preenchida "),
                           core::Cp850("com todos os dígitos de modo que os   "),
                           core::Cp850("três primeiros dígitos seja a operação."),
                           core::Cp850("Complete o número com zeros.")},
                          8);
          return false;
        }
        return true;
      };
      out.push_back(L(" DV", "DVBAN"));
      // The CNPJ line is dropped abroad, but CPF_CNPJ is still loaded and written back, keeping
      // its stored value.
      if (!abroad) out.push_back(L(" CNPJ", "CPF_CNPJ", "@R 99.999.999/9999-99"));
      // The bank's name line is REG_AVI, the field BankNumber fills from table 55.
      out.push_back(L(" Banco", "REG_AVI", "@S30"));
      break;
    case AssetKind::kCompany:
      if (!abroad) {
        out.push_back(L(" CNPJ", "CPF_CNPJ", "@R 99.999.999/9999-99"));
        out.back().field.valid = [&tk](VariableStore& vars, ActiveField& f) {
          screen::ToolkitMessageSink sink(tk);
          // The CNPJ is checked with TiraPonto applied but is stored as typed.
          return core::ValCgc(sink, core::TiraPonto(TrimmedValueText(vars.Get(f.name()))), false);
        };
      }
      out.push_back(L(" Nome", "REG_AVI", "@S30"));
      break;
    case AssetKind::kPersonOrCompany:
      out = {L(" CPF ou CNPJ", "CPF_CNPJ", "@S18"), L(" Nome", "REG_AVI", "@S30")};
      out.front().field.valid = [&tk](VariableStore& vars, ActiveField& f) {
        const std::string v = core::TiraPonto(TrimmedValueText(vars.Get(f.name())));
        screen::ToolkitMessageSink sink(tk);
        // A refused CPF or CNPJ keeps the cursor; an accepted one is stored in PoePonto form, and
        // an empty one is stored empty.
        if (!core::CpfCgc(sink, v, false)) return false;
        (void)f.set_value(EditValue(v.empty() ? v : core::PoePonto(v)));
        return true;
      };
      break;
    default:
      break;
  }
  if (rq.has_dependants &&
      (rq.kind == AssetKind::kBankAccount || rq.kind == AssetKind::kCompany)) {
    out.push_back(L(" CPF do Dependente", "CPFDEP", "@R 999.999.999-99"));
    // The dependants' CPFs are copied into the check, which compares them with the typed value
    // after TiraPonto, so the list must hold the same unpunctuated form for a match.
    const std::vector<std::string> cpfs = rq.dependant_cpfs;
    out.back().field.valid = [&tk, cpfs](VariableStore& vars, ActiveField& f) {
      const std::string v = core::TiraPonto(TrimmedValueText(vars.Get(f.name())));
      if (v.empty() || std::find(cpfs.begin(), cpfs.end(), v) != cpfs.end()) return true;
      screen::AVISOSN(tk, core::Cp850("Esse CPF não é de um dependente."), 8);
      return false;
    };
  }
  return out;
}

// The bank or company of the details into the auxiliary banks list (table
// 77) when its CNPJ is not there yet.
Status RememberBank(EntryContext& ec, const store::Record& asset) {
  // The CNPJ must be 14 characters after TiraPonto and the name non-empty; a CPF (11 digits) or a
  // missing name returns Ok without touching the list.
  Result<std::string> typed = asset.GetTrimmed("CPF_CNPJ");
  const std::string digits = typed.ok() ? core::TiraPonto(*typed) : "";
  Result<std::string> name = asset.GetTrimmed("REG_AVI");
  if (digits.size() != 14 || !name.ok() || name->empty()) return Status::Ok();
  const store::WorkAreaId before = ec.areas.current();
  bool opened = false;
  if (ec.areas.Get(store::kBanksArea) == nullptr) {
    // The selection is put back right after opening, and an open that fails or leaves no banks
    // area ends quietly with Ok.
    Status st = store::ABERTURA(ec.store, ec.areas, 77);
    ec.areas.Select(before);
    if (!st.ok() || ec.areas.Get(store::kBanksArea) == nullptr)
      return Status::Ok();  // no list to keep
    opened = true;
  }
  store::WorkArea& list = *ec.areas.Get(store::kBanksArea);
  Status st = [&]() -> Status {
    // Every record is scanned; a non-deleted row whose CNPJ matches after TiraPonto stops the
    // search, so each CNPJ is added at most once.
    DODU_ASSIGN_OR_RETURN(uint32_t count, list.table().RefreshCount());
    for (uint32_t i = 1; i <= count; ++i) {
      DODU_ASSIGN_OR_RETURN(store::Record r, list.table().Read(store::RecNo{i}));
      Result<std::string> cnpj = r.GetTrimmed("CNPJ");
      if (!r.deleted() && cnpj.ok() && core::TiraPonto(*cnpj) == digits) return Status::Ok();
    }
    DODU_RETURN_IF_ERROR(store::ADD_REC(ec.store, list, 5));
    const store::RecNo n = list.recno();
    Status w = [&]() -> Status {
      DODU_ASSIGN_OR_RETURN(store::Record r, list.Current());
      DODU_RETURN_IF_ERROR(r.PutText("NOME", name->substr(0, 30)));
      DODU_RETURN_IF_ERROR(r.PutText("CNPJ", core::PoePonto(digits)));
      // The asset's code, agency, account and check digit go into the new row under the same field
      // names.
      for (const char* f : {"I7_5", "AGENCBAN", "CONTABAN", "DVBAN"}) {
        DODU_ASSIGN_OR_RETURN(EditValue v, FieldValue(asset, f));
        DODU_RETURN_IF_ERROR(store::PutValue(r, f, v));
      }
      return list.WriteCurrent(r);
    }();
    // The new record is unlocked whether or not the write succeeded; only then is the write's
    // status returned.
    list.table().UnlockRecord(n);
    return w;
  }();
  // The list is closed only when this call opened it, and the caller's area is selected again
  // before any error is returned.
  if (opened) ec.areas.Close(store::kBanksArea);
  ec.areas.Select(before);
  return st;
}

}  // namespace

Status VEJA_IMOV(EntryContext& ec, store::WorkArea& assets, const DetailsRequest& rq) {
  screen::Toolkit& tk = ec.tk;
  DODU_ASSIGN_OR_RETURN(store::Record rec, assets.table().Read(rq.asset));
  // A request with no kind shows no window and only marks JA_FEZ with "S".
  if (rq.kind == AssetKind::kNone) {
    return WriteField(ec, assets, rq.asset, "JA_FEZ", EditValue(std::string("S")));
  }
  Result<std::string> ext = rec.GetTrimmed("I7_7");
  // Only I7_7 equal to "S" means abroad; a read failure counts as Brazil.
  const bool abroad = ext.ok() && *ext == "S";
  screen::MapVariableStore vars;
  // Every detail field is loaded, shown or not, so the fields a kind hides are written back with
  // their stored values.
  for (const char* f : kDetailFields) {
    DODU_ASSIGN_OR_RETURN(EditValue v, FieldValue(rec, f));
    vars.Define(f, v);
  }
  std::vector<DetailsLine> lines =
      rq.kind == AssetKind::kProperty ? PropertyLines(tk, rq, abroad) : OtherLines(ec, rq, abroad);
  // Three rows of margin hold the frame top, the description row and the frame bottom: 9 lines
  // give a bottom row of 5 + 9 + 3 = 17, capped two rows above the screen's end.
  const int bottom =
      std::min(screen::kScreenRows - 2, kDetailsTop + static_cast<int>(lines.size()) + 3);
  const std::string title = rq.kind == AssetKind::kProperty ? "Dados sobre o imóvel" : "";
  screen::SavedRegion saved = tk.Save(kDetailsTop, kDetailsLeft, bottom, kDetailsRight);
  const screen::Attr a = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  std::vector<FormField> fields;
  auto draw = [&] {
    tk.Fill(kDetailsTop, kDetailsLeft, bottom, kDetailsRight, ' ', a);
    tk.Frame(kDetailsTop, kDetailsLeft, bottom, kDetailsRight, a, core::Cp850(title));
    // The asset's description goes on the first row inside the frame, cut to fit before the right
    // edge.
    Result<std::string> desc = rec.GetTrimmed("I7_2");
    if (desc.ok())
      tk.Write(kDetailsTop + 1, kDetailsLabelCol,
               desc->substr(0, kDetailsRight - kDetailsLabelCol - 1), a);
    for (size_t i = 0; i < lines.size(); ++i) {
      tk.Write(kDetailsTop + 2 + static_cast<int>(i), kDetailsLabelCol, core::Cp850(lines[i].label),
               a);
    }
  };
  // Field i sits on row 7 + i, the row where `draw` writes label i.
  for (size_t i = 0; i < lines.size(); ++i) {
    FormField f = lines[i].field;
    f.row = kDetailsTop + 2 + static_cast<int>(i);
    f.col = kDetailsFieldCol;
    fields.push_back(std::move(f));
  }
  // The three kinds that can hold a CPF or CNPJ with a name get the Alt B list and its hint on the
  // lower edge.
  const bool bank_list = rq.kind == AssetKind::kBankAccount || rq.kind == AssetKind::kCompany ||
                         rq.kind == AssetKind::kPersonOrCompany;
  screen::FormOptions options;
  // Esc is the way out of the window: what was typed in it stays.
  options.esc_keeps_left_fields = true;
  // F1 opens the list of the field being typed (municipality, bank number).
  FieldLookups lookups(ec);
  options.hot_keys.push_back(screen::LookupHotKey(lookups));
  if (bank_list) {
    options.hot_keys.push_back(
        {screen::Key::Alt('B'), [&ec](screen::Toolkit&, VariableStore& v, ActiveField& f) {
           FieldLookups lookups(ec);
           LookupTarget target;
           target.field = "ListaBanco";
           target.vars = &v;
           target.active = &f;
           (void)lookups.GERAL(target);
           return screen::HotKeyAction::kContinue;
         }});
  }
  // The postcode fills the address typed around it, drawn again at once.
  screen::Form* live = nullptr;
  if (rq.postcode) {
    for (FormField& f : fields) {
      if (f.name != "CEPIMO") continue;
      // The form exists only during Read, so `live` is null outside it; with it set, an accepted
      // CEP that rq.postcode answers true for redraws the form so the filled address shows. The
      // CEP check itself always lets the cursor go.
      f.valid = [&rq, &live](VariableStore& v, ActiveField&) {
        if (!TrimmedValueText(v.Get("CEPIMO")).empty() && rq.postcode(v) && live != nullptr) {
          (void)live->Draw();
        }
        return true;
      };
    }
  }
  Status st;
  // A property's window comes back until Esc; the other kinds are one pass.
  for (;;) {
    // The window is drawn again on each pass, because the form is rebuilt for each pass over the
    // same variables.
    draw();
    // "└─── AltB - Mostra a minha Lista " on the window's lower edge.
    if (bank_list)
      tk.Write(bottom, kDetailsLeft, "\xC0\xC4\xC4\xC4 AltB - Mostra a minha Lista ", a);
    screen::Form form(tk, vars, fields, options);
    live = &form;
    Result<screen::FormResult> r = form.Read();
    live = nullptr;
    if (!r.ok()) {
      st = r.status();
      break;
    }
    // Any end other than an error leaves the loop with the typed values, so Esc also writes them
    // back below.
    if (r->end != screen::FormEnd::kSaved || rq.kind != AssetKind::kProperty) break;
  }
  tk.Restore(saved);
  // On a read error the screen is restored and nothing is written.
  DODU_RETURN_IF_ERROR(st);
  DetailsMark mark;
  DODU_RETURN_IF_ERROR(ChangeRecord(ec, assets, rq.asset, [&](store::Record& r) {
    for (const char* f : kDetailFields) {
      DODU_ASSIGN_OR_RETURN(EditValue v, vars.Get(f));
      DODU_RETURN_IF_ERROR(store::PutValue(r, f, v));
    }
    // The mark is computed from the record as just filled, inside the same change, so JA_FEZ
    // reflects the values written.
    mark = MarkOfDetails(rq.kind, rq.code, r);
    return r.PutText("JA_FEZ", mark.mark);
  }));
  if (!mark.message.empty()) screen::AVISOSN(tk, mark.message, 8);
  if (rq.kind == AssetKind::kBankAccount || rq.kind == AssetKind::kCompany) {
    // The record is read again after the write, so RememberBank sees what was stored.
    DODU_ASSIGN_OR_RETURN(store::Record written, assets.table().Read(rq.asset));
    DODU_RETURN_IF_ERROR(RememberBank(ec, written));
  }
  return Status::Ok();
}

}  // namespace dodu::entry
