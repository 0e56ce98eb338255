// Assets (bens) with the heirs' shares, debts (dividas) and the estate
// (espolio).
#include "core/codepage.h"
#include "core/id_format.h"
#include "handover/internal/doc.h"

namespace dodu::handover::internal {
namespace {

// The item number of a list: that of the last record that has one.
Decimal LastNumber(const std::vector<Row>& rows, std::string_view field) {
  // Scans from the end, passing over rows whose number is zero or blank: numbers 1, 2, 3 followed
  // by an unnumbered row give 3, and no numbered row gives zero.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    Decimal n = RowNum(*it, field);
    if (!n.IsZero()) return n;
  }
  return {};
}

// Codes 1 to 3, 11 to 13, 15, 18 and 19 take REG_IPTU; 21 takes REG_AVI abroad and RENAVAM
// otherwise; 14, 22 and 23 have fields of their own; every other code writes an empty registry.
std::string RegistryOf(const Row& r, int code, bool abroad) {
  switch (code) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13:
    case 15:
    case 18:
    case 19:
      return RowText(r, "REG_IPTU");
    case 14: {
      std::string nirf = RowText(r, "REG_NIRF");
      // A REG_NIRF that trims to eight zeros is written as eight spaces; any other value goes out
      // untrimmed.
      return Trim(nirf) == "00000000" ? std::string(8, ' ') : nirf;
    }
    case 21:
      return RowText(r, abroad ? "REG_AVI" : "RENAVAM");
    case 22:
      return RowText(r, "REG_AVI");
    case 23:
      return RowText(r, "REG_BAR");
    default:
      return "";
  }
}

// Writes one asset's item with its attributes in the fixed order below, followed by its heirs'
// shares; rows without a description never reach here.
void WriteAsset(Doc& d, const Row& r) {
  const bool abroad = Trim(RowText(r, "I7_7")) == "S";
  const std::string bank(Trim(RowText(r, "NROBANCO")));
  const std::string account = RowText(r, "CONTABAN");
  std::string operation, number;
  // For bank "104" the account text is split: its first three characters are the operation and up
  // to eight characters from position 5 are the number. A blank operation only raises a warning
  // box and the item is still written; other banks write the whole account as the number with no
  // operation.
  if (bank == "104") {
    operation = account.substr(0, 3);
    number = account.size() > 5 ? account.substr(5, 8) : "";
    if (Trim(operation).empty()) {
      d.dialog.Box(0, {core::Cp850("A conta da caixa deve ser preenchida "),
                       core::Cp850("com todos os dígitos de modo que os  "),
                       core::Cp850("três primeiros digitos seja a operação")});
    }
  } else {
    number = account;
  }
  const std::string dependant = RowTrimmed(r, "CPFDEP");
  // The asset is the taxpayer's own when no dependant CPF is given or it equals the taxpayer's;
  // otherwise tipo is "D".
  const bool own = dependant.empty() || dependant == Trim(d.in.cpf);
  const std::string registered(Trim(RowText(r, "REGISTRO")));
  const std::string unit(Trim(RowText(r, "UNIDADE")));
  const int code = IntOf(RowNum(r, "I7_5"));

  // An asset without a bank (blank, or the zeros an import may leave) has
  // neither bank nor agency, as the official program writes it.
  const bool has_bank = bank.find_first_not_of("0 ") != std::string::npos;
  d.Raw("<item");
  d.Txt("agencia", has_bank ? RowText(r, "AGENCBAN") : "");
  d.NumF("areaTotal", RowNum(r, "AREAIMO"), NumberFormat::kArea);
  d.Conv("bairro", RowText(r, "BAIRIMO"));
  d.Conv("banco", has_bank ? RowText(r, "NROBANCO") : "");
  d.Lit("cep", FormatCep(RowText(r, "CEPIMO")));
  // MUNICIMO fills cidade for assets abroad and nomeMunicipio for the rest; the other of the two
  // is written empty.
  d.Attr("cidade",
         abroad ? PoeAspas(RowText(r, "MUNICIMO"), Closing::kNone, TextMode::kConverted) : "\"\"");
  d.Lit("codigo", Mm(code));
  d.Conv("complemento", RowText(r, "COMPIMO"));
  d.Txt("conta", number);
  d.Lit("cpfBeneficiario",
        dependant == Trim(d.in.cpf) && !dependant.empty() ? "" : FormatCpf(dependant));
  d.Lit("dataAquisicao", FormatDate(RowDate(r, "DATA_IMO")));
  d.Conv("discriminacao", RowText(r, "I7_2"));
  d.Txt("dvConta", RowText(r, "DVBAN"));
  // The official program numbers the items itself when it reads them.
  d.Lit("indice", "");
  d.Conv("logradouro", RowText(r, "ENDEIMO"));
  d.Conv("matricula", RowText(r, "MATRICU"));
  d.Conv("municipio", RowText(r, "CODMIMO"));
  d.Txt("niEmpresa", core::ContaPonto(RowText(r, "CPF_CNPJ")));
  d.Attr("nomeCartorio",
         registered == "S" ? PoeAspas(RowText(r, "CARTORIO"), Closing::kNone, TextMode::kConverted)
                           : "\"\"");
  d.Attr("nomeMunicipio",
         abroad ? "\"\"" : PoeAspas(RowText(r, "MUNICIMO"), Closing::kNone, TextMode::kConverted));
  if (abroad) {
    // The country name comes from the snapshot's lookup when one is set, else it is empty; the
    // lookup gets the trimmed code while the written text keeps I7_8 untrimmed.
    std::string country(Trim(RowText(r, "I7_8")));
    std::string name = d.in.country_name ? d.in.country_name(country) : "";
    d.Conv("nomePais", RowText(r, "I7_8") + " - " + name);
  } else {
    d.Lit("nomePais", "105 - Brasil");
  }
  d.Conv("numero", RowText(r, "NUMIMO"));
  d.Attr("operacao", abroad ? "\"\"" : PoeAspas(operation, Closing::kNone));
  d.Attr("pais", abroad ? PoeAspas(RowText(r, "I7_8"), Closing::kNone) : "\"105\"");
  // Blank or any other value maps to "2" in both attributes, but "S" and "N" map the opposite way:
  // registrado "S" is 1 while unidade "S" is 0.
  d.Lit("registrado", registered == "N" ? "0" : registered == "S" ? "1" : "2");
  d.Conv("registroBem", RegistryOf(r, code, abroad));
  d.Lit("tipo", own ? "" : "D");
  d.Txt("uf", RowText(r, "UFIMO"));
  d.Lit("unidade", unit == "S" ? "0" : unit == "N" ? "1" : "2");
  d.Amt("valorExercicioAnterior", RowNum(r, "I7_3"));
  d.Amt("valorExercicioAtual", RowNum(r, "I7_4"));
  d.Raw(">");

  // The element is left open so totalPercentual can follow as its attribute.
  d.Raw(
      "<participacoesInventario "
      "tipoItens=\"serpro.ppgd.irpf.bens.ItemPercentualParticipacaoInventario\"");
  // Heirs' shares are written only in a final declaration: heir rows whose REFEREN equals this
  // asset's I7_6 are summed, and listed only when the sum is above zero. Otherwise the element
  // closes itself with a zero total.
  if (d.Is("DECFINAL", "S")) {
    const Decimal ref = RowNum(r, "I7_6");
    Decimal total;
    for (const Row& h : d.in.Of(Schedule::kHeirShares)) {
      if (RowNum(h, "REFEREN") == ref) total += RowNum(h, "PERCENT");
    }
    d.NumF("totalPercentual", total, NumberFormat::kWhole);
    d.Raw(">");
    if (total > Decimal()) {
      for (const Row& h : d.in.Of(Schedule::kHeirShares)) {
        if (RowNum(h, "REFEREN") != ref) continue;
        d.Raw("<item");
        d.Txt("ni", RowText(h, "CPFHERDE"));
        d.Conv("nome", RowText(h, "NOMEDEPEN"));
        d.Amt("percentual", RowNum(h, "PERCENT"));
        d.Raw("/>");
      }
    }
    d.Raw("</participacoesInventario>");
  } else {
    d.Raw(" totalPercentual=\"0,00\"/>");
  }
  d.Raw("</item>");
}

}  // namespace

Status WriteAssetsAndDebts(Doc& d) {
  const auto& assets = d.in.Of(Schedule::kAssets);
  // One value serves as both totalItens and ultimoIndiceGerado, so it also counts rows skipped
  // below for a blank description.
  const Decimal last = LastNumber(assets, "I7_1");
  d.Raw("<bens");
  d.Lit("tipoItens", "serpro.ppgd.irpf.bens.Bem");
  d.Amt("totalExercicioAnterior", d.Num("I13_39"));
  d.Amt("totalExercicioAtual", d.Num("I13_40"));
  d.NumF("totalItens", last, NumberFormat::kInt);
  d.NumF("ultimoIndiceGerado", last, NumberFormat::kInt);
  d.Raw(">");
  for (const Row& r : assets) {
    if (Trim(RowText(r, "I7_2")).empty()) continue;
    WriteAsset(d, r);
    // Each asset is flushed before the next; a failed flush ends the call with its status.
    DODU_RETURN_IF_ERROR(d.Flush());
  }
  d.Raw("</bens>");
  DODU_RETURN_IF_ERROR(d.Flush());

  const auto& debts = d.in.Of(Schedule::kDebts);
  Decimal before, now, paid;
  // Debt totals take every debt, those with a blank description included, and are stored into
  // I13_41, I13_42 and I13_51 before any debt is written.
  for (const Row& r : debts) {
    before += RowNum(r, "I8_3");
    now += RowNum(r, "I8_4");
    paid += RowNum(r, "I8_7");
  }
  d.SetNum("I13_41", before);
  d.SetNum("I13_42", now);
  d.SetNum("I13_51", paid);
  d.Raw("<dividas");
  d.Lit("tipoItens", "serpro.ppgd.irpf.dividas.Divida");
  d.Amt("totalExercicioAnterior", before);
  d.Amt("totalExercicioAtual", now);
  d.Amt("totalPgtoAnual", paid);
  d.NumF("ultimoIndiceGerado", LastNumber(debts, "I8_1"), NumberFormat::kInt);
  d.Raw(">");
  for (const Row& r : debts) {
    if (Trim(RowText(r, "I8_2")).empty()) continue;
    d.Raw("<item");
    d.Lit("codigo", Mm(IntOf(RowNum(r, "I8_5"))));
    d.Conv("discriminacao", RowText(r, "I8_2"));
    // The official program leaves a debt's index empty (its own documents
    // carry indice="" on every debt); it numbers them itself when it reads.
    d.Lit("indice", "");
    d.Amt("valorExercicioAnterior", RowNum(r, "I8_3"));
    d.Amt("valorExercicioAtual", RowNum(r, "I8_4"));
    d.Amt("valorPgtoAnual", RowNum(r, "I8_7"));
    d.Raw("/>");
    DODU_RETURN_IF_ERROR(d.Flush());
  }
  d.Raw("</dividas>");
  return Status::Ok();
}

void WriteEstate(Doc& d) {
  // Form 'A' is an administrator in a final declaration, 'B' an administrator otherwise and 'C' no
  // administrator. Only form A writes the inventory, court and notary fields; forms A and B also
  // write the administrator's CPF, address, name and state.
  const bool administrator = !d.VarT("CPFINVENT").empty();
  const bool final_decl = d.Is("DECFINAL", "S");
  const char form = administrator ? (final_decl ? 'A' : 'B') : 'C';
  const bool a = form == 'A';
  auto conv = [](std::string_view v) { return PoeAspas(v, Closing::kNone, TextMode::kConverted); };
  auto text = [](std::string_view v) { return PoeAspas(v, Closing::kNone); };
  d.Raw("<espolio");
  d.Attr("anoObito", a ? ConvNro(d.Num("ANOOBITO"), Closing::kNone, NumberFormat::kInt) : "\"\"");
  d.Attr("comarca", a ? conv(d.Var("COMARCA")) : "\"\"");
  // The attribute's first letter differs by form: form A writes ConjugeMeeiro from MEEIRO, the
  // others write conjugeMeeiro as 0.
  if (a) {
    d.Lit("ConjugeMeeiro", d.Is("MEEIRO", "S") ? "1" : "0");
  } else {
    d.Lit("conjugeMeeiro", "0");
  }
  const std::string blank_date = Doc::Q(std::string(kBlankDate));
  d.Attr("cpfInventariante", form == 'C' ? Doc::Q(std::string(kBlankCpf)) : text(d.Var("CPFINVENT")));
  d.Attr("dtDecisaoJud", a ? Doc::Q(FormatDate(d.Day("DATAPARTI"))) : blank_date);
  d.Attr("dtTransito", a ? Doc::Q(FormatDate(d.Day("DATADECIS"))) : blank_date);
  // The administrator's address is cut to 70 characters and, further down, the notary's name to
  // 60.
  d.Attr("endInventariante", form == 'C' ? "\"\"" : conv(d.Var("ENDINVENT").substr(0, 70)));
  d.Attr("idVaraCivil", a ? conv(d.Var("VARACIVIL")) : "\"\"");
  const bool both_died = d.Is("MORTE2", "S");
  // Spelled inventarioConjunto in form C and InventarioConjunto otherwise; it reads 1 only in form
  // A with MORTE2 and INVCONJ both "S".
  d.Lit(form == 'C' ? "inventarioConjunto" : "InventarioConjunto",
        a && both_died && d.Is("INVCONJ", "S") ? "1" : "0");
  d.Lit("morteAmbosConjuges", a && both_died ? "2" : "0");
  d.Attr("nomeConjugeCompanheiro", a ? conv(d.Var("NOMCOMPA")) : "\"\"");
  d.Attr("nomeInventariante", form == 'C' ? "\"\"" : conv(d.Var("NOMINVENT")));
  d.Attr("numProcessoJudicial", a ? text(d.Var("NROPROCES")) : "\"\"");
  // Every form but A writes tipoJudicial as "1".
  d.Lit("tipoJudicial", a ? (d.Is("DECJUDI", "S") ? "1" : "0") : "1");
  d.Attr("uf", form == 'C' ? "\"\"" : text(d.Var("UFPROCES")));
  d.Raw("><escrituracaoPublica");
  d.Attr("cnpjCartorio", a ? Doc::Q(FormatCnpj(d.Var("CNPJCARTO"))) : "\"\"");
  d.Attr("dataLavratura", a ? Doc::Q(FormatDate(d.Day("DATALAVRA"))) : blank_date);
  d.Attr("folhas", a ? ConvNro(d.Num("FOLHCARTO"), Closing::kNone, NumberFormat::kInt) : "\"\"");
  d.Attr("livro", a ? ConvNro(d.Num("LIVRCARTO"), Closing::kNone, NumberFormat::kInt) : "\"\"");
  d.Attr("municipio", a ? conv(d.Var("MUNICARTO")) : "\"\"");
  d.Attr("nome", a ? conv(d.Var("NOMECARTO").substr(0, 60)) : "\"\"");
  // The deed's state repeats UFPROCES, the same variable written into the outer uf above.
  d.Attr("uf", a ? text(d.Var("UFPROCES")) : "\"\"");
  d.Raw("/></espolio>");
}

}  // namespace dodu::handover::internal
