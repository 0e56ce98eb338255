// GANHO3's fields by kind, with their checks, and the drawing of the gain.
#include <algorithm>

#include "core/codepage.h"
#include "core/id_format.h"
#include "core/ids.h"
#include "core/picture.h"
#include "declaration/gain_edit.h"
#include "declaration/session.h"
#include "gains/buyers.h"
#include "gains/limits.h"
#include "screen/message_box.h"
#include "screen/toolkit_sink.h"
#include "shell/internal/form_values.h"
#include "shell/internal/gain_form.h"
#include "shell/internal/postcode_lookup.h"
#include "shell/internal/screen_helpers.h"
#include "store/workarea.h"

namespace dodu::shell::gainform {
namespace {

using core::Cp850;
using core::Decimal;
using screen::ActiveField;
using screen::EditValue;
using screen::VariableStore;

using screen_helpers::kMoney;
// Rows 2 to 18 give 17 fields per column.
constexpr int kFirstRow = 2, kLastRow = 18;
constexpr int kLeftLabel = 2, kLeftField = 21, kRightLabel = 41, kRightField = 60;

using Valid = std::function<bool(VariableStore&, ActiveField&)>;
using When = std::function<bool(VariableStore&)>;

// Position is left unset; FieldsOf places every field at the end by its index.
Labelled F(const char* label, const char* name, std::string picture = "", When when = nullptr,
           Valid valid = nullptr) {
  Labelled l;
  l.label = label;
  l.field.name = name;
  l.field.picture = std::move(picture);
  l.field.when = std::move(when);
  l.field.valid = std::move(valid);
  return l;
}

using form_values::Trim;

// The value as typed, trimmed; "" when it is not text.
std::string TypedText(ActiveField& f) {
  Result<EditValue> v = f.value();
  if (!v.ok() || !std::holds_alternative<std::string>(*v)) return "";
  return Trim(std::get<std::string>(*v));
}

// ---- the lists of natures ------------------------------------------------------
const std::vector<std::string>& RealEstateNatures() {
  // Code n is the entry at position n - 1, 12 entries in all.
  static const std::vector<std::string> k = {
      " 1 = Venda", " 2 = Desapropriacao", " 3 = Dacao em pagamento",
      " 4 = Doacao em Adianta.da Legitima", " 5 = Outras Doacoes",
      " 6 = Procuracao em Causa Propria", " 7 = Promessa de Compra e Venda",
      " 8 = Cessao de Direitos/Creditos", " 9 = Dissolucao Sociedade Conjugal", "10 = Outros",
      "11 = Permuta com Recebime.de Torna", "12 = Transmissao Causa Mortis"};
  return k;
}

// Real estate gets all 12 natures and movables the first ten. Abroad adds codes 11 to 15; in
// Brazil an empty entry holds code 11's place, so 12 keeps its number while 11 is offered by
// neither Nature nor PickNature. Shares get 7 kinds, and currency 47 numbered names.
std::vector<std::string> NaturesOf(int kind, bool abroad) {
  if (kind == gains::kRealEstate) return RealEstateNatures();
  if (kind == gains::kMovable) {
    std::vector<std::string> k(RealEstateNatures().begin(), RealEstateNatures().begin() + 10);
    if (abroad) {
      k.insert(k.end(), {"11 = Resgate Aplicacao Financeira", "12 = Transmissao Causa Mortis",
                         "13 = Credito de Juros de Aplicacao", "14 = Alienacao de Acoes em Bolsa",
                         "15 = Alienacao de Acoes em Balcao"});
    } else {
      k.insert(k.end(), {"", "12 = Transmissao Causa Mortis"});
    }
    return k;
  }
  if (kind == gains::kParticipation) {
    return {" 1 = Acoes", " 2 = Quotas", " 3 = FII (Fundo Inves.Imobiliario)",
            " 4 = Fundos de Inves.Participacoes", " 5 = FI.Cotas de Inv.Fundos Partic",
            " 6 = FInves em Empresas Emergentes", " 7 = Outros"};
  }
  static const char* const kCurrencies[] = {
      "Bolivar", "Boliviano", "Coroa (Suecia)", "Coroa Dinamarquesa", "Coroa Eslovaca",
      "Coroa Norueguesa", "Coroa Tcheca", "Dolar (Australia)", "Dolar (Canada)",
      "Dolar (Estados Unidos)", "Escudo", "Euro", "Florim (Hungria)", "Florim Holandes",
      "Franco (Belgica)", "Franco (Franca)", "Franco (Luxemburgo)", "Franco (Suica)", "Guarani",
      "Iene", "Iuan Renmimbi", "Libra (Egito)", "Libra Esterlina", "Lira", "Marco (Alemanha)",
      "Marco Finlandes", "Novo Sol", "Outra moeda 1", "Outra moeda 2", "Outra moeda 3",
      "Outra moeda 4", "Outra moeda 5", "Peseta", "Peso (Argentina)", "Peso (Chile)",
      "Peso (Colombia)", "Peso (Filipinas)", "Peso (Mexico)", "Peso (Uruguai)", "Rand", "Rublo",
      "Rupia", "Shekel", "Sucre", "Won (Coreia do Norte)", "Won (Coreia do Sul)", "Xelim"};
  std::vector<std::string> k;
  // Numbers are right-aligned in two places: i = 0 gives " 1 = Bolivar" and i = 46 gives "47 =
  // Xelim".
  for (int i = 0; i < 47; ++i) {
    std::string n = std::to_string(i + 1);
    if (n.size() < 2) n.insert(0, " ");
    k.push_back(n + " = " + kCurrencies[i]);
  }
  return k;
}

// The participation kind's TIPOPART.
int TipoPart(int kind) {
  // Codes 1 to 7 map to 1, 2, 3, 2, 2, 2, 4 and anything else to 0; for example, kind 5 gives 2.
  static const int k[] = {1, 2, 3, 2, 2, 2, 4};
  return kind >= 1 && kind <= 7 ? k[kind - 1] : 0;
}

// The text of an entry: characters 6 to 34.
std::string NatureText(const std::string& entry) {
  // Skips the "nn = " prefix: " 1 = Venda" gives "Venda". Entries of five characters or fewer give
  // "".
  return entry.size() > 5 ? Trim(entry.substr(5, 29)) : "";
}

// The natures offered as a list to choose from (Up, Down, Home, End, Enter),
// over the form and put back after: the code of the entry chosen, 0 for Esc.
int PickNature(screen::Toolkit& tk, const std::vector<std::string>& natures) {
  std::vector<int> codes;
  // cur below indexes this list of offered codes, not the natures, so empty entries are never
  // shown or picked.
  for (size_t i = 0; i < natures.size(); ++i) {
    if (!natures[i].empty()) codes.push_back(static_cast<int>(i) + 1);
  }
  if (codes.empty()) return 0;
  constexpr int kWidth = 36;
  // Centred on the screen, two rows taller and two columns wider than the entries; top is at least
  // row 1.
  const int top = std::max(1, (screen::kScreenRows - static_cast<int>(codes.size()) - 2) / 2);
  const int left = (screen::kScreenCols - kWidth - 2) / 2;
  const int bottom = top + static_cast<int>(codes.size()) + 1;
  const int right = left + kWidth + 1;
  const screen::SavedRegion under = tk.Save(top, left, bottom, right);
  const auto attr = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  const auto chosen_attr = static_cast<screen::Attr>(tk.colours().COR_ESCOL);
  tk.Fill(top, left, bottom, right, ' ', attr);
  tk.Frame(top, left, bottom, right, attr, core::Cp850(" Natureza "));
  size_t cur = 0;
  int picked = 0;
  for (bool done = false; !done;) {
    for (size_t i = 0; i < codes.size(); ++i) {
      std::string label = core::Cp850(natures[static_cast<size_t>(codes[i]) - 1]);
      label.resize(kWidth, ' ');
      tk.Write(top + 1 + static_cast<int>(i), left + 1, label, i == cur ? chosen_attr : attr);
    }
    tk.Flush();
    const screen::Key k = tk.WaitKey();
    switch (k.type) {
      case screen::KeyType::kEsc: done = true; break;
      case screen::KeyType::kUp: if (cur > 0) --cur; break;
      case screen::KeyType::kDown: if (cur + 1 < codes.size()) ++cur; break;
      case screen::KeyType::kHome: cur = 0; break;
      case screen::KeyType::kEnd: cur = codes.size() - 1; break;
      case screen::KeyType::kEnter:
        // Picking returns the entry's code; Esc leaves picked at 0.
        picked = codes[cur];
        done = true;
        break;
      default: break;
    }
  }
  tk.Restore(under);
  return picked;
}

// ---- checks -----------------------------------------------------------------
bool Nature(GainEdit& e, ActiveField& f) {
  Result<EditValue> v = f.value();
  int code =
      v.ok() && std::holds_alternative<Decimal>(*v) ? static_cast<int>(std::get<Decimal>(*v).ToScaled(0)) : 0;
  const std::vector<std::string> natures = NaturesOf(e.kind, e.abroad);
  // A final estate forces nature 12 for every kind but shares and currency, whatever was typed,
  // and accepts it.
  if (e.facts.final_estate && e.kind != gains::kParticipation && e.kind != gains::kCurrency &&
      code != 12) {
    // A final estate declaration sells by transmission only.
    (void)f.set_value(EditValue(Decimal::FromInt(12)));
    SetNumber(e, "CODNATUR", Decimal::FromInt(12));
    SetText(e, "NATUOPER", "Transmissao Causa Mortis");
    Say(e.entry.tk, {"12 = Transmissao Causa Mortis"}, 1);
    return true;
  }
  // A code outside the list, or one whose entry is empty, is not accepted as typed.
  if (code < 1 || code > static_cast<int>(natures.size()) || natures[code - 1].empty()) {
    // Only the currency list has more than 16 entries (47 against 12, 15, 12 or 7), so currency
    // gets a refusal naming the range instead of the list.
    if (natures.size() > 16) {
      Say(e.entry.tk, {"Informe o código da moeda de 1 a " + std::to_string(natures.size())}, 8);
      return false;
    }
    // A code not on the list opens the list to choose from.
    code = PickNature(e.entry.tk, natures);
    // Esc in the list refuses the field and keeps the operator on it.
    if (code == 0) return false;
    (void)f.set_value(EditValue(Decimal::FromInt(code)));
    SetNumber(e, "CODNATUR", Decimal::FromInt(code));
  }
  const std::string text = NatureText(natures[code - 1]);
  SetText(e, "NATUOPER", text);
  // Shares also set TIPOPART from the chosen kind, and currency uses the nature's text as the
  // asset's description.
  if (e.kind == gains::kParticipation) SetNumber(e, "TIPOPART", Decimal::FromInt(TipoPart(code)));
  if (e.kind == gains::kCurrency) SetText(e, "ESPC_BEM", text);
  RedrawFields(e);
  return true;
}

// The list must pass CheckBuyersList, then each id found in it must pass CpfCgc. The field then
// takes the stored form the check gives.
bool Buyers(GainEdit& e, ActiveField& f) {
  Result<EditValue> v = f.value();
  const std::string typed = v.ok() ? std::get<std::string>(*v) : "";
  const gains::BuyersCheck check = gains::CheckBuyersList(typed);
  if (!check.accepted) {
    Say(e.entry.tk, check.message, 8);
    return false;
  }
  screen::ToolkitMessageSink sink(e.entry.tk);
  for (const std::string& id : check.ids) {
    if (!core::CpfCgc(sink, id, true)) return false;
  }
  SetText(e, f.name(), check.stored);
  return true;
}

bool Description(GainEdit& e, ActiveField& f) {
  Result<EditValue> v = f.value();
  const gains::CleanedDescription d =
      gains::CleanDescription(v.ok() ? std::get<std::string>(*v) : std::string());
  // An unchanged description is accepted quietly. A cleaned one replaces the typed text, with a
  // notice.
  if (!d.changed) return true;
  SetText(e, f.name(), d.text);
  Say(e.entry.tk, gains::DescriptionEditedMessage(), 1);
  return true;
}

// The asset item: what the gain takes from the assets table.
bool CheckItem(GainEdit& e, ActiveField& f) {
  Result<EditValue> v = f.value();
  const int item =
      v.ok() && std::holds_alternative<Decimal>(*v) ? static_cast<int>(std::get<Decimal>(*v).ToScaled(0)) : 0;
  screen::Toolkit& tk = e.entry.tk;
  // Item 0 is accepted with a reminder, and nothing is copied.
  if (item == 0) {
    Say(tk, {"Digitando 0 o texto e o valor do custo deve ser ",
             "igual ao declarado na relação dos bens"}, 1);
    return true;
  }
  // No assets work copy reads as an item not found, and the field is refused.
  store::WorkArea* assets = e.c.session.WorkCopy(4);
  Result<std::optional<declaration::AssetItem>> found =
      assets ? declaration::FindAssetItem(*assets, item)
             : Result<std::optional<declaration::AssetItem>>(std::nullopt);
  if (!found.ok() || !*found) {
    Say(tk, {"Item não localizado"}, 8);
    return false;
  }
  const declaration::AssetItem& a = **found;
  // The asset's description fills ESPC_BEM only when it is blank, from its first 150 characters,
  // cleaned.
  if (Text(e, "ESPC_BEM").empty()) {
    SetText(e, "ESPC_BEM", gains::CleanDescription(a.description.substr(0, 150)).text);
  }
  if (e.kind == gains::kRealEstate) {
    // The street splits at its first blank: "RUA FLORES" gives RUAIMO "RUA" and ENDEIMO "FLORES".
    // With no blank, everything goes to RUAIMO and ENDEIMO is blank.
    const size_t blank = a.street.find(' ');
    SetText(e, "RUAIMO", a.street.substr(0, blank));
    SetText(e, "ENDEIMO", blank == std::string::npos ? "" : Trim(a.street.substr(blank + 1)));
    SetText(e, "NUMIMO", a.number);
    SetText(e, "COMPIMO", a.complement);
    SetText(e, "BAIRIMO", a.district);
    SetText(e, "CEPIMO", a.postcode);
    SetText(e, "MUNICIMO", a.city);
    SetText(e, "UFIMO", a.state);
  }
  if (!a.acquired.IsBlank()) (void)e.vars.Set("DATA_ADQ", EditValue(a.acquired));
  // A zero cost leaves CUS_ATUAL as it was, with a warning.
  if (a.cost.IsZero()) {
    Say(tk, {"ATENÇÃO! Valor de aquisição não localizado."}, 1);
  } else if (Text(e, "VENDAANT") == "S") {
    // For an earlier sale the cost is the taxable share of what was received. Example: PER_TRI 40,
    // VAL_ANTE 1000 and VAL_DIFE 200 give (1 - 0.4) × 800 = 480, put through Despreza(2).
    const Decimal received = Number(e, "VAL_ANTE") - Number(e, "VAL_DIFE");
    SetNumber(e, "CUS_ATUAL",
              ((Decimal::FromInt(1) - Number(e, "PER_TRI").Div(Decimal::FromInt(100), 8, core::Rounding::kHalfAwayFromZero)) * received)
                  .Despreza(2));
  } else {
    SetNumber(e, "CUS_ATUAL", a.cost);
  }
  store::WorkArea* heirs = e.c.session.WorkCopy(20);
  if (heirs != nullptr) {
    Result<std::vector<declaration::PurchaseInstalment>> pending =
        declaration::PendingInstalments(*heirs, a.line);
    // Pending purchase instalments of the asset's line are carried into this gain's cost rows only
    // on a yes. PARCOMPRA becomes "S" only when that works.
    if (pending.ok() && !pending->empty() &&
        Ask(tk, {"Esse imovel tem parcelas a serem lançadas!", "Deseja fazer isso agora?"})) {
      const int bem_nro = static_cast<int>(Number(e, "BEM_NRO").ToScaled(0));
      Status st = declaration::CarryInstalments(e.c.session.ctx(), *heirs, e.costs08,
                                                Text(e, "CPF"), bem_nro, *pending);
      if (st.ok()) SetText(e, "PARCOMPRA", "S");
    }
  }
  RedrawFields(e);
  return true;
}

// Several parcels switched to one: the parcels but the first go, after the question.
bool Parcels(GainEdit& e, ActiveField& f) {
  const std::string v = TypedText(f);
  // Only "S" or "N" is accepted.
  if (v != "S" && v != "N") {
    Say(e.entry.tk, {"Informe com S (Sim) ou N (Não)"}, 8);
    return false;
  }
  if (v == "N") {
    const int bem_nro = static_cast<int>(Number(e, "BEM_NRO").ToScaled(0));
    Result<declaration::GainCostRows> rows = declaration::ReadCostRows(e.costs08, bem_nro);
    // One cost row or none switches without a question. With more, the count shows in two digits
    // (3 gives "03").
    if (rows.ok() && rows->rows.size() > 1) {
      std::string nn = std::to_string(rows->rows.size());
      if (nn.size() < 2) nn.insert(0, "0");
      if (!Ask(e.entry.tk, {"Já  existem " + nn + " lançamentos de aquisição parcelada",
                            "ao mudar para aquisição à vista esses lançamentos serão excluidos. ",
                            "         Confirma ? "})) {
        // Declining puts "S" back and accepts, so the rows stay.
        SetText(e, f.name(), "S");
        return true;
      }
      // Confirming deletes the rows but the first; a failed delete refuses the field.
      Status st = declaration::DeleteCostRows(e.c.session.ctx(), e.costs08, bem_nro, 1);
      if (!st.ok()) return false;
    }
  }
  return true;
}

gains::Seller SellerOf(const GainEdit& e) {
  return e.dependants ? gains::Seller::kDependant : gains::Seller::kHolder;
}

// CHECK_VAL asks the limit question before the five-year one; which was asked
// first decides what the first answer answers.
bool SaleValue(GainEdit& e) {
  bool limit_first = false;
  // limit_first lives for one Decide call and is set only on the round with no answers.
  return Decide(e, [&e, &limit_first](gains::Gain& g, const std::vector<bool>& a) {
    if (a.empty()) {
      gains::Decision d = gains::CHECK_VAL(g, e.facts, SellerOf(e), std::nullopt, std::nullopt);
      // A first question starting "O valor do conjunto" is the limit question, so answer 0 goes to
      // limit and answer 1, once given, to the other question. Otherwise answer 0 is the other
      // one.
      limit_first = d.question && d.question->front().rfind("O valor do conjunto", 0) == 0;
      return d;
    }
    std::optional<bool> limit, other;
    if (limit_first) {
      limit = a[0];
      if (a.size() > 1) other = a[1];
    } else {
      other = a[0];
    }
    return gains::CHECK_VAL(g, e.facts, SellerOf(e), limit, other);
  });
}

// Copies answer i when it has been given; out stays empty until then.
bool Once(const std::vector<bool>& a, size_t i, std::optional<bool>& out) {
  if (a.size() > i) out = a[i];
  return true;
}

// name and value must outlive the returned test, as string literals do, and e must outlive the
// form that holds it. The comparison uses trimmed text.
When Is(const char* name, const char* value, GainEdit& e) {
  return [name, value, &e](VariableStore&) { return Text(e, name) == value; };
}
When IsNot(const char* name, const char* value, GainEdit& e) {
  return [name, value, &e](VariableStore&) { return Text(e, name) != value; };
}

}  // namespace

// Fields come in form order, chosen by kind and abroad flag. The order decides placement: index i
// goes to row 2 + i mod 17, in the left column for the first 17 and the right after. Example: i =
// 17 is row 2 on the right.
std::vector<Labelled> FieldsOf(GainEdit& e) {
  auto& tk = e.entry.tk;
  std::vector<Labelled> out;
  const int kind = e.kind;
  const bool property = kind == gains::kRealEstate;
  const bool movable = kind == gains::kMovable;
  const bool shares = kind == gains::kParticipation;
  const bool currency = kind == gains::kCurrency;
  const When earlier = Is("VENDAANT", "S", e);

  // The buyers.
  out.push_back(
      F("Vários adquirentes", "MAISDE1", "@!", nullptr, [&e](VariableStore& v, ActiveField& f) {
        const std::string a = TypedText(f);
        if (a != "S" && a != "N") {
          Say(e.entry.tk, gains::SeveralBuyersAnswerMessage(), 8);
          return false;
        }
        if (a == "S") Say(e.entry.tk, gains::SeveralBuyersHint(), 1);
        (void)v;
        return true;
      }));
  // A blank CPF or CNPJ is accepted. A valid one is stored formatted by PoePonto.
  out.push_back(F("CPF/CNPJ adquirente", "CPFADQ", "@S18", IsNot("MAISDE1", "S", e),
                  [&tk, &e](VariableStore&, ActiveField& f) {
                    const std::string v = TypedText(f);
                    if (v.empty()) return true;
                    screen::ToolkitMessageSink sink(tk);
                    if (!core::CpfCgc(sink, v, false)) return false;
                    SetText(e, f.name(), core::PoePonto(v));
                    return true;
                  }));
  out.push_back(F("Nome adquirente", "NOME_ADQ", "@S18", IsNot("MAISDE1", "S", e)));
  out.push_back(F("Adquirentes", "CPFNOME", "@S18", Is("MAISDE1", "S", e),
                  [&e](VariableStore&, ActiveField& f) { return Buyers(e, f); }));
  if (property || movable) {
    out.push_back(F("Item nos bens", "NRO_ITEM", "999", nullptr,
                    [&e](VariableStore&, ActiveField& f) { return CheckItem(e, f); }));
  }
  if (!currency) {
    out.push_back(F("Descrição", "ESPC_BEM", "@S18", nullptr,
                    [&e](VariableStore&, ActiveField& f) { return Description(e, f); }));
  }
  if (shares) {
    // Operation 2 outside a final estate becomes 1 with a notice. Otherwise 1 to 4 are accepted.
    out.push_back(F("Operação (1,3,4)", "COD_OPER", "9", nullptr,
                    [&e](VariableStore&, ActiveField& f) {
                      Result<EditValue> v = f.value();
                      const int op = v.ok() ? static_cast<int>(std::get<Decimal>(*v).ToScaled(0)) : 0;
                      if (op == 2 && !e.facts.final_estate) {
                        Say(e.entry.tk, {"Código 2 é usado para final de espólio",
                                         "código mudado para 1 - Alienação"}, 1);
                        SetNumber(e, f.name(), Decimal::FromInt(1));
                        return true;
                      }
                      return op >= 1 && op <= 4;
                    }));
  }
  out.push_back(F(currency ? "Moeda" : shares ? "Espécie" : "Natureza", "CODNATUR", "99", nullptr,
                  [&e](VariableStore&, ActiveField& f) { return Nature(e, f); }));
  if (shares) {
    out.push_back(F("CNPJ da sociedade", "CGC_SOCIE", "@R 99.999.999/9999-99", nullptr,
                    [&tk](VariableStore&, ActiveField& f) {
                      screen::ToolkitMessageSink sink(tk);
                      return core::ValCgc(sink, core::TiraPonto(TypedText(f)), false);
                    }));
    out.push_back(F("Nome da sociedade", "NOME_SOCIE", "@S18"));
    out.push_back(F("UF da sociedade", "EST_SOCIE", "@!"));
    out.push_back(F("Cidade", "CID_SOCIE", "@S18"));
  }
  if (property) {
    // Besides "S" or "N", the answer must pass VER_UNIC with the current count of properties; a
    // failed count counts as 0.
    out.push_back(F("Único imóvel", "UNIC_IMOV", "@!", nullptr,
                    [&e](VariableStore&, ActiveField& f) {
                      const std::string v = TypedText(f);
                      if (v != "S" && v != "N") return false;
                      Result<int> n = declaration::CountProperties(e.c.session.WorkCopy(4));
                      const int properties = n.ok() ? *n : 0;
                      return Decide(e, [properties](gains::Gain& g, const std::vector<bool>&) {
                        return gains::VER_UNIC(g, properties);
                      });
                    }));
  }
  if (movable && !e.abroad) out.push_back(F("Sujeito a registro", "SUJREG", "@!"));
  if (property || movable) out.push_back(F("Data de aquisição", "DATA_ADQ", "@D"));
  // VEIND_VEN may ask one question, and its answer is passed on the next round.
  out.push_back(F("Data da alienação", "DATA_ALI", "@D", nullptr,
                  [&e](VariableStore&, ActiveField&) {
                    return Decide(e, [&e](gains::Gain& g, const std::vector<bool>& a) {
                      std::optional<bool> now;
                      Once(a, 0, now);
                      return gains::VEIND_VEN(g, e.facts, now);
                    });
                  }));
  if (e.abroad) {
    out.push_back(F("Dólar aquisição", "DOLARAQU", "@EZ 9999.9999"));
    out.push_back(F("Dólar alienação", "DOLARVEN", "@EZ 9999.9999"));
    out.push_back(F("Custo US$ em R$", "AQUI_BR", kMoney));
    out.push_back(F("Custo US$ em US$", "AQUI_US", kMoney));
    out.push_back(F("País", "CODEXTE", "999"));
    // Both sale values run the same CHECK_VAL rounds.
    out.push_back(F("Alienação em US$", "VALALIUS", kMoney, nullptr,
                    [&e](VariableStore&, ActiveField&) { return SaleValue(e); }));
  }
  out.push_back(F("Valor da alienação", "VAL_ALI", kMoney, nullptr,
                  [&e](VariableStore&, ActiveField&) { return SaleValue(e); }));
  out.push_back(F("Corretagem", "VAL_CORR", kMoney));
  if (property || (movable && !e.abroad)) {
    out.push_back(F("Aqu.Parcelada", "PARCOMPRA", "@!", nullptr,
                    [&e](VariableStore&, ActiveField& f) { return Parcels(e, f); }));
    // The single acquisition cost is skipped while the acquisition is in parcels.
    out.push_back(F("Custo de aquisição", "CUS_ATUAL", kMoney, IsNot("PARCOMPRA", "S", e)));
  }
  if (!currency) {
    out.push_back(F("Venda a prazo", "VEN_PRAZO", "@!", nullptr,
                    [&e](VariableStore&, ActiveField& f) {
                      const std::string v = TypedText(f);
                      if (v != "S" && v != "N") return false;
                      // For shares, a sale on term is only for operation 1. Any other operation
                      // sets "N" with a notice and is accepted.
                      if (v == "S" && e.kind == gains::kParticipation &&
                          Number(e, "COD_OPER") != Decimal::FromInt(1)) {
                        Say(e.entry.tk, {"Ganho " + Text(e, "NATUOPER") + " somente a vista"}, 1);
                        SetText(e, f.name(), "N");
                      }
                      return true;
                    }));
  }
  // Tax paid is asked only for sales not on term.
  out.push_back(F("Imposto pago", "IMPPAGO", kMoney, IsNot("VEN_PRAZO", "S", e)));
  if (e.abroad) out.push_back(F("Imposto exterior", "IMP_PAGEX", kMoney));
  if (shares) out.push_back(F("IR ret. Lei 11.033", "LEI_11083", kMoney));
  if (property) {
    out.push_back(F("Pequeno valor", "PEQ_VALOR", "@!"));
    // PODE_31 is evaluated on a gain built from the current values each time the field is reached.
    const When may_reinvest = [&e](VariableStore&) {
      Result<gains::Gain> g = GainOfVars(e);
      return g.ok() && gains::PODE_31(*g, e.facts);
    };
    out.push_back(F("Aplic.outro imóvel", "USA_ART31", "@!", may_reinvest,
                    [&e](VariableStore&, ActiveField&) {
                      return Decide(e, [&e](gains::Gain& g, const std::vector<bool>& a) {
                        std::optional<bool> yes;
                        Once(a, 0, yes);
                        // The first result of the last pass (e.last) goes into AVISO_ART31, so it
                        // reflects the most recent pass, not the values just typed.
                        return gains::AVISO_ART31(g, e.facts, e.last.r1, yes);
                      });
                    }));
    out.push_back(F("Valor aplicado", "VAL_PARTE", kMoney,
                    [&e, may_reinvest](VariableStore& v) {
                      return may_reinvest(v) && Text(e, "USA_ART31") == "S";
                    },
                    [&e](VariableStore&, ActiveField&) {
                      return Decide(e, [](gains::Gain& g, const std::vector<bool>&) {
                        return gains::CHECK_PARTE(g);
                      });
                    }));
    out.push_back(F("Tipo logradouro", "RUAIMO", "@S11"));
    out.push_back(F("Logradouro", "ENDEIMO", "@S18"));
    out.push_back(F("Número", "NUMIMO"));
    out.push_back(F("Complemento", "COMPIMO", "@S18"));
    out.push_back(F("Bairro", "BAIRIMO", "@S18"));
    out.push_back(F("CEP", "CEPIMO", "@R 99999-999", nullptr, [&e](VariableStore&, ActiveField&) {
      // A non-blank postcode is looked up, and a successful lookup redraws the address. The field
      // is always accepted.
      if (!Text(e, "CEPIMO").empty() &&
          LookUpPostcode(e.c.station, services::PostcodeTarget::kPropertySold, e.vars)) {
        RedrawFields(e);
      }
      return true;
    }));
    out.push_back(F("UF", "UFIMO", "@!"));
    out.push_back(F("Município", "MUNICIMO", "@S18"));
  }
  if (!currency) {
    out.push_back(F("% tributável", "PER_TRI", "@EZ 999.999999", earlier,
                    [&e](VariableStore&, ActiveField& f) {
                      Result<EditValue> v = f.value();
                      // Percentages above 100 are refused.
                      if (v.ok() && std::get<Decimal>(*v) > Decimal::FromInt(100)) {
                        Say(e.entry.tk, {"O maior valor do diferimento é 100%!"}, 8);
                        return false;
                      }
                      return true;
                    }));
    out.push_back(F("Diferido nos bens", "FOIDIFE", "@!", earlier));
    out.push_back(F("Ganho anterior", "GANHOAN", kMoney, earlier));
    out.push_back(F("Alienação anterior", "VAL_ANTE", kMoney, earlier));
    // Leaving the deferred value opens the earlier-sale window, and the field is accepted when the
    // window's form read works.
    out.push_back(F("Valor diferido", "VAL_DIFE", kMoney, earlier,
                    [&e](VariableStore&, ActiveField&) { return EarlierAmounts(e); }));
  }
  if (shares) {
    out.push_back(F("Custo médio", "CM_PONDER", "@Ez 99,999.999999", earlier));
    out.push_back(F("Quantidade", "MOV_ACAO", "@Ez 999,999,999", earlier));
  }
  // Placed in two columns.
  const int per_column = kLastRow - kFirstRow + 1;
  // Placement on the grid described above.
  for (size_t i = 0; i < out.size(); ++i) {
    const bool right = static_cast<int>(i) >= per_column;
    out[i].field.row = kFirstRow + static_cast<int>(i) % per_column;
    out[i].field.col = right ? kRightField : kLeftField;
  }
  return out;
}

namespace {

using screen_helpers::MoneyWithZero;

std::string Rate(const GainEdit& e) {
  // PERIMP with six decimals, followed by "%".
  return core::Transform(Number(e, "PERIMP"), "@E 99.999999") + "%";
}

// A sale of an earlier year has nothing not taxed; its results take the left
// half of rows 19 to 22 and leave the right half to the deferral summary
// (SOMADIFE): the deferred value and its tax of the sale's year, what came in
// this year, and what is left for the years after.
void DrawEarlierSaleResults(GainEdit& e, screen::Attr a) {
  screen::Toolkit& tk = e.entry.tk;
  const gains::ChainResult& r = e.last;
  constexpr int kLeft = 2, kRight = 40;
  tk.Write(19, kLeft, Cp850("Custo       " + MoneyWithZero(r.cost)), a);
  tk.Write(20, kLeft, Cp850("Resultado 1 " + MoneyWithZero(r.r1)), a);
  // A label from the last result replaces the taxable line when it has one.
  tk.Write(21, kLeft,
           Cp850(r.label.empty() ? "Tributável  " + MoneyWithZero(Number(e, "GAN_TRIV")) : r.label),
           a);
  tk.Write(22, kLeft,
           Cp850("Imposto     " + MoneyWithZero(Number(e, "VAL_IMPOSV")) + " " + Rate(e)), a);
  auto column = [](const Decimal& d) { return core::Transform(d, "@E 99,999,999.99"); };
  tk.Write(19, kRight, Cp850("                     Valor      Imposto"), a);
  int row = 20;
  // At most three deferral rows fit, rows 20 to 22; any further row is not drawn.
  for (const gains::DeferralRow& d : e.deferral) {
    if (row > 22) break;
    tk.Write(row++, kRight, Cp850(d.caption + column(d.value) + column(d.tax)), a);
  }
}

}  // namespace

void DrawResults(GainEdit& e) {
  screen::Toolkit& tk = e.entry.tk;
  const auto a = static_cast<screen::Attr>(tk.colours().COR_TEL1);
  const gains::ChainResult& r = e.last;
  // Rows 19 to 22 are cleared first, so a layout with fewer lines leaves no old text.
  tk.Fill(19, 1, 22, screen::kScreenCols - 2, ' ', a);
  // Any deferral row switches to the earlier-sale layout.
  if (!e.deferral.empty()) {
    DrawEarlierSaleResults(e, a);
    tk.Flush();
    return;
  }
  tk.Write(19, 2,
           Cp850("Custo " + MoneyWithZero(r.cost) + "  Ganho - Resultado 1 " + MoneyWithZero(r.r1)),
           a);
  tk.Write(20, 2,
           Cp850("Não tributado " + MoneyWithZero(Number(e, "VAL_NAOTRI")) + "  Tributável " +
                 MoneyWithZero(Number(e, "GAN_TRIV"))),
           a);
  std::string line = "Imposto " + MoneyWithZero(Number(e, "VAL_IMPOSV")) + "  Alíquota " + Rate(e);
  // The result's label, when there is one, follows the rate on the same line.
  if (!r.label.empty()) line += "  " + r.label;
  tk.Write(21, 2, Cp850(line), a);
  tk.Flush();
}

void DrawScreen(GainEdit& e, const std::vector<Labelled>& fields) {
  screen::Toolkit& tk = e.entry.tk;
  const screen::ColourSettings& cs = tk.colours();
  const auto a = static_cast<screen::Attr>(cs.COR_TEL1);
  tk.Fill(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1, ' ', a);
  // The gain number shows in at least two digits, so 7 gives "07".
  std::string nn = std::to_string(static_cast<int>(Number(e, "BEM_NRO").ToScaled(0)));
  if (nn.size() < 2) nn.insert(0, "0");
  tk.Frame(1, 0, screen::kScreenRows - 2, screen::kScreenCols - 1,
           static_cast<screen::Attr>(cs.COR_TEL2), Cp850("GANHO DE CAPITAL Nro " + nn));
  for (const Labelled& l : fields) {
    // Each label goes in the column matching its field's column, cut to 18 bytes after conversion.
    const int col = l.field.col == kRightField ? kRightLabel : kLeftLabel;
    tk.Write(l.field.row, col, Cp850(l.label).substr(0, 18), a);
  }
  RedrawFields(e);
  DrawResults(e);
}

void RedrawFields(GainEdit& e) {
  // Does nothing until Ganho3 sets e.form_fields, so checks run during the opening pass draw
  // nothing. The form is built here only to draw the current values, and its result is ignored.
  if (e.form_fields.empty()) return;
  screen::Form form(e.entry.tk, e.vars, e.form_fields);
  (void)form.Draw();
}

}  // namespace dodu::shell::gainform
