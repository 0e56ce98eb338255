// The configuration table of the lookup lists: field -> table, window,
// columns. What choosing a line does is in lookup_fields.cc.
#include <algorithm>
#include <set>

#include "core/codepage.h"
#include "entry/ident_support.h"
#include "entry/internal/shared.h"
#include "entry/lookup_fields.h"
#include "store/record_values.h"

namespace dodu::entry {

namespace {

using internal::kCpfPicture;
using internal::kLookupMoneyMask;
using internal::ShownColumn;

// Compares by content against the already upper-cased field, so names must be listed in upper
// case; an empty name list matches nothing.
bool FieldIn(const std::string& field, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return field == n; });
}

// A reference table of the installation, in the area of its number.
LookupConfig Reference(int table, std::vector<Column> columns, BrowseRect rect = kLookupRect) {
  // Sets opened_here, so the list opens the table when it is closed and closes it afterwards. The
  // order stays -1, which keeps the area's own order unless the caller sets one.
  LookupConfig c;
  c.table = table;
  c.area = store::WorkAreaId::OfTable(table);
  c.rect = rect;
  c.columns = std::move(columns);
  c.opened_here = true;
  return c;
}

// A work copy of the open declaration (table n in area n + 20).
LookupConfig WorkCopy(int table, std::vector<Column> columns, BrowseRect rect = kLookupRect) {
  // Leaves opened_here false: the list neither opens nor closes the work copy's area. The area
  // comes from WorkCopyArea rather than from the table's own number.
  LookupConfig c;
  c.table = table;
  c.area = store::WorkCopyArea(table);
  c.rect = rect;
  c.columns = std::move(columns);
  return c;
}

// Builds the capital-gains list over work copy 7, narrowed to the kind being edited. For example,
// gains_kind 4 becomes kind 1: the list shows lines with TIPO_BEM 1 and uses the six-column
// layout.
LookupConfig Gains(const LookupTarget& t) {
  // Kind 4 (variable income) is edited on the screen of kind 1.
  const int kind = t.gains_kind == 4 ? 1 : t.gains_kind;
  std::vector<Column> cols;
  // Kind 5 gets four columns, with no item and no untaxed value. Every other kind gets six; kind 3
  // shows the company name where the others show the description.
  if (kind == 5) {
    cols = {ShownColumn("Nro.", "BEM_NRO"),
            ShownColumn("Nome da Moeda Estrangeira", "substr(ESPC_BEM,1,30)"),
            ShownColumn("Tributado", "VAL_TRIBU", kLookupMoneyMask),
            ShownColumn("Imposto", "VAL_IMPOSV", kLookupMoneyMask)};
  } else {
    cols = {ShownColumn("Nr", "BEM_NRO"),
            ShownColumn("Item", "NRO_ITEM"),
            ShownColumn(kind == 3 ? "Nome da Sociedade" : "Descrição do Bem",
                        kind == 3 ? "NOME_SOCIE" : "substr(ESPC_BEM,1,30)"),
            ShownColumn("Tributado", "VAL_TRIBU", kLookupMoneyMask),
            ShownColumn("Nao Tribu.", "VAL_NAOTRI", kLookupMoneyMask),
            ShownColumn("Imposto", "VAL_IMPOSV", kLookupMoneyMask)};
  }
  // Passing an explicit rect overrides kLookupRect. The gains flag marks this config as the
  // capital-gains list.
  LookupConfig c = WorkCopy(7, std::move(cols), {6, 1, 19, 78});
  c.gains = true;
  // These values are copied so the filter holds no reference into the target, which may be gone
  // when the filter runs.
  const std::string brazil = t.gains_in_brazil;
  const std::string holder = t.gains_holder;
  const bool dependants = t.gains_dependants;
  // Lines pass only when they match the kind. BEMBRASIL is checked only for kind 2, and only when
  // a side is given. With holder "123" and dependants false, sellers that are blank or "123" pass
  // and "456" fails; with dependants true it is the reverse. An empty holder lets every seller
  // through.
  c.filter = [kind, brazil, holder, dependants](const store::Record& r) {
    if (store::IntOr(r, "TIPO_BEM") != kind) return false;
    if (kind == 2 && !brazil.empty() && store::TrimmedOr(r, "BEMBRASIL") != brazil) return false;
    if (holder.empty()) return true;
    const std::string seller = store::TrimmedOr(r, "CPFALIEN");
    const bool holders = seller.empty() || seller == holder;
    return dependants ? !holders : holders;
  };
  return c;
}

}  // namespace

// The field is upper-cased, so matching ignores case. The first matching branch wins. Several
// names open a list only when a browser line is being edited; without `line` they fall through,
// and usually reach nullopt.
std::optional<LookupConfig> FindLookup(const LookupTarget& t) {
  const std::string f = UpperAscii(t.field);
  const bool line = t.line != nullptr;
  // No columns are set here; the register_list flag stands for the register list's own orders and
  // footers. Mode 1 gives the wider window starting on row 1.
  if (FieldIn(f, {"CPF", "NOMECONTR", "CPF1", "CPF2", "DIRCONJU", "CPFEMAIL"})) {
    LookupConfig c;
    c.table = 9;
    c.area = store::kRegisterArea;
    c.register_list = true;
    c.seek_by_typing = true;
    c.rect = t.mode == 1 ? BrowseRect{1, 1, 14, 79} : BrowseRect{3, 1, 16, 78};
    return c;
  }
  // Uses the same register table, but as a plain list: explicit columns, and no register_list
  // flag.
  if (f == "CPFSAC") {
    LookupConfig c;
    c.table = 9;
    c.area = store::kRegisterArea;
    c.columns = {ShownColumn("Nome do Contribuinte", "substr(NOMECONTR,1,30)"),
                 ShownColumn("CPF", "CPF", kCpfPicture),
                 ShownColumn("Cobrar", "VALOREC", kLookupMoneyMask)};
    c.seek_by_typing = true;
    return c;
  }
  // Only payer lines whose trimmed I1_1 is "J" are shown.
  if (f == "CGCPAGADOR") {
    LookupConfig c =
        WorkCopy(2,
                 {ShownColumn(" Firma pagadora ", "substr(I1_2,1,28)"),
                  ShownColumn("CGC/CPF", "I1_3"), ShownColumn("Valor", "I1_4", kLookupMoneyMask)},
                 {8, 6, 18, 70});
    c.filter = [](const store::Record& r) { return store::TrimmedOr(r, "I1_1") == "J"; };
    return c;
  }
  if (FieldIn(f, {"CDPRO", "OCUPACAO"})) {
    LookupConfig c =
        Reference(58, {ShownColumn("Cód", "CDPRO"), ShownColumn(" Nome da Ocupacao ", "OCUPACAO")},
                  {8, 1, 18, 76});
    // close_after closes table 58 after the list even when the caller had it open already.
    c.close_after = true;
    return c;
  }
  if (FieldIn(f, {"CODAT", "DESCRAT"})) {
    LookupConfig c =
        Reference(59, {ShownColumn("Cód", "CODAT"), ShownColumn(" Nome da Ocupacao ", "DESCRAT")});
    c.close_after = true;
    return c;
  }
  // All four names, and I1_8 in a browser line, share the dependants' work copy 3.
  if (FieldIn(f, {"CPFDEPEN", "CPFALIEN", "CPFDEP", "NROBEN2"}) || (f == "I1_8" && line)) {
    return WorkCopy(3,
                    {ShownColumn("Nome Dependente ", "substr(NOMEDEPEN,1,28)"),
                     ShownColumn("CPF", "CPFDEPEN", kCpfPicture)},
                    {8, 6, 18, 70});
  }
  if (FieldIn(f, {"I1_2", "I1_3"}) && line) {
    LookupConfig c =
        Reference(55,
                  {ShownColumn("Nro.", "NUMBAN"), ShownColumn(" Nome do Banco ", "NOMEBAN"),
                   ShownColumn("CNPJ", "CNPJBAN")},
                  {8, 6, 18, 70});
    // I1_3 lists the banks in order 2; I1_2 keeps the area's order.
    c.order = f == "I1_3" ? 2 : -1;
    return c;
  }
  // NRO_BANCO and NOM_BANCO need a browser line; BANCO and NROBANCO do not.
  if (FieldIn(f, {"BANCO", "NROBANCO"}) || (FieldIn(f, {"NRO_BANCO", "NOM_BANCO"}) && line)) {
    LookupConfig c =
        Reference(55, {ShownColumn("Nro.", "NUMBAN"), ShownColumn(" Nome do Banco ", "NOMEBAN")});
    c.order = 2;
    return c;
  }
  // This is a key the calling screen passes, not a variable name, and it is matched after
  // upper-casing.
  if (f == "LISTABANCO") {
    LookupConfig c = Reference(
        77, {ShownColumn("Banco / Empresa", "substr(NOME,1,30)"), ShownColumn("CNPJ", "CNPJ")},
        {9, 29, 22, 78});
    c.order = 2;
    return c;
  }
  if (f == "CODIDEPEN" && line) {
    return Reference(
        47, {ShownColumn("Cod.", "CODDEP"), ShownColumn("Relação de dependência", "DESCRICAO")},
        {8, 6, 22, 70});
  }
  if ((f == "I7_5" && line) || FieldIn(f, {"NDESINI", "NDESFIM"})) {
    return Reference(46,
                     {ShownColumn("Cod.", "CODBEM"), ShownColumn("Bens e Direitos", "DESCBENS")});
  }
  if (f == "I8_5" && line) {
    return Reference(48, {ShownColumn("Cod.", "CODDIV"), ShownColumn("Dividas e Onus", "DESCDIV")});
  }
  // t.line is non-null in this branch, which the profile check below relies on.
  if ((f == "I6_3" || f == "CODIGO") && line) {
    // The asset list of profile 30 has a CODIGO of its own, without a list.
    if (f == "CODIGO" && t.line->profile().number == 30) return std::nullopt;
    return Reference(
        49, {ShownColumn("Cod.", "CODDES"), ShownColumn("Doação ou Pagamento", "DESCDOA")});
  }
  // CODIGOA, AUXPAG and AUXFON are keys set by the calling screen in place of a field.
  if (f == "CODIGOA") {
    return Reference(69, {ShownColumn("Cod.", "CODBEM"), ShownColumn("  Tipo  ", "DESCBENS")},
                     {5, 20, 19, 71});
  }
  if (f == "AUXPAG") {
    LookupConfig c = Reference(53,
                               {ShownColumn("Descrição", "NOME"), ShownColumn("CPF/CNPJ", "CGCCPF"),
                                ShownColumn("Cod.", "CODIGO")},
                               {3, 2, 14, 77});
    c.seek_by_typing = true;
    return c;
  }
  if (f == "AUXFON") {
    LookupConfig c =
        Reference(74, {ShownColumn("Fonte Pagadora", "NOME"), ShownColumn("CPF/CNPJ", "CGCCPF")},
                  {3, 2, 14, 77});
    c.seek_by_typing = true;
    return c;
  }
  if (FieldIn(f, {"ORIGEM", "DESTINO"})) {
    return Reference(50, {ShownColumn("Nome dos diretórios", "substr(DIRETOR,1,40)")});
  }
  if (FieldIn(f, {"CODPAIS", "CODEXTE"}) || (FieldIn(f, {"I7_8", "I8R_3"}) && line)) {
    return Reference(60, {ShownColumn("Cod.", "CODPAIS"), ShownColumn("Nome do País", "NOMPAIS")});
  }
  if (f == "CODEMB") {
    return Reference(
        61, {ShownColumn("Cod.", "CD_EX"), ShownColumn("Cidade", "NM_CIDADE"),
             ShownColumn("Nome do País", "NM_PAIS"), ShownColumn("Representaçao", "NM_REP")});
  }
  if (FieldIn(f, {"ESTATUS", "OPC_TRAN"})) {
    return Reference(66, {ShownColumn("Cod.", "COD"), ShownColumn("Estatus", "DESCRICAO")});
  }
  if (FieldIn(f, {"TIPOEND", "RUAIMO"})) {
    LookupConfig c = Reference(65, {ShownColumn("Tipo Endereço", "NOMELOGRA")}, {8, 16, 21, 29});
    c.close_after = true;
    c.seek_by_typing = true;
    return c;
  }
  if (FieldIn(f, {"MUNICIPIO", "MUNICIMO", "CID_SOCIE", "DISTR_IMR"})) {
    // The same table 64 serves both cases; only the column heading follows editing_state.
    LookupConfig c =
        Reference(64, {ShownColumn(t.editing_state ? "Nome dos Estados" : "Nome dos municípios",
                                   "substr(NOMEMUNI,1,30)")});
    // The table keeps no index: the names are listed through one built on use
    // (in the store's order of characters), which typing seeks in wherever
    // the list opens. (The states, listed while the state is edited, keep the
    // table's order.)
    if (!t.editing_state) c.temp_order = "upper(NOMEMUNI)+UNIFED";
    c.seek_by_typing = true;
    return c;
  }
  if (f == "CIDDOA") {
    return Reference(75,
                     {ShownColumn("Nome dos municípios", "CIDADE"), ShownColumn("CNPJ", "CNPJ")});
  }
  if (f == "CDCONTA") {
    return Reference(
        62, {ShownColumn("Código", "CDCONTA"), ShownColumn("Descriçao", "substr(NMDESCRICA,1,60)")},
        {6, 8, 19, 76});
  }
  // TIPO_BEM opens a list only for kinds 1 to 5; any other kind falls through to nullopt.
  if (f == "TIPO_BEM" && t.gains_kind >= 1 && t.gains_kind <= 5) return Gains(t);
  // Only mirrors the caller's prepared area, window and columns. The table stays 0, with no order,
  // filter or opening flags. Without a prepared list these fields have no list.
  if (FieldIn(f, {"I3_04", "I4_02"}) && t.prepared != nullptr) {
    LookupConfig c;
    c.area = t.prepared->area;
    c.rect = t.prepared->rect;
    c.columns = t.prepared->columns;
    return c;
  }
  // A field with no list: the caller opens nothing.
  return std::nullopt;
}

}  // namespace dodu::entry
