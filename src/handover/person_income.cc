// Income from persons and from abroad month by month (rendPFTitular,
// rendPFDependente with their contasAno) and income received cumulatively
// (rendAcm).
#include <algorithm>
#include <array>
#include <string>

#include "handover/internal/doc.h"

namespace dodu::handover::internal {
namespace {

// Gathers month-by-month tables of income from persons, abroad and livro caixa, along with
// deductions, alimony and tax paid, and writes rendPFTitular, rendPFDependente and rendAcm.
// CollectPersonIncome fills one Months table for a holder from income rows (CAL_AUTO modes 1 and
// 3) and from monthly rows; AddAlimonyPaid adds the titular's alimony. WriteTotals, WriteMonths
// and WriteAccounts then render that same table as year totals, twelve month elements and
// per-month payment items. The titular is selected by flag "S"; dependants are first collected
// together with kAllDependants, a key that matches every dependant line, and then one CPF at a
// time.
constexpr char kAllDependants[] = "99999999999";

// Rows 1..12 the months, 13 the year; M columns 3..9, P columns 1..3.
struct Months {
  // Index 0 is unused. The m columns are 3 abroad, 4 livro caixa, 5 dependants, 6 previdência, 7
  // alimony, 8 DARF paid and 9 carnê-leão. The p columns are 1 persons, 2 rents and 3 others.
  std::array<std::array<Decimal, 10>, 14> m{};
  std::array<std::array<Decimal, 4>, 14> p{};
  // `month` must be 1..12, since there is no bounds check. Each add also updates row 13, so the
  // year row is always the sum of the months.
  void AddM(int month, int col, const Decimal& v) {
    m[month][col] += v;
    m[13][col] += v;
  }
  void AddP(int month, int col, const Decimal& v) {
    p[month][col] += v;
    p[13][col] += v;
  }
};

// "T", "A" and "O" select the p columns 1..3; any other text gives 0, meaning the value is not
// counted.
int PersonColumn(std::string_view kind) {
  if (kind == "T") return 1;
  if (kind == "A") return 2;
  if (kind == "O") return 3;
  return 0;
}

bool HolderLine(const Row& r, std::string_view flag, std::string_view key) {
  // I1_11 separates the titular ("S") from dependants ("N"). The titular's call passes an empty
  // key, so its rows must also have a blank I1_8.
  if (Trim(RowText(r, "I1_11")) != flag) return false;
  return key == kAllDependants || Trim(RowText(r, "I1_8")) == Trim(key);
}

bool MonthlyLineOf(const Row& r, std::string_view key) {
  const std::string cpf = RowTrimmed(r, "CPFDEPEN");
  // With kAllDependants, any row with a CPFDEPEN matches; otherwise the CPF must equal the key, so
  // the titular's empty key matches rows with a blank CPFDEPEN.
  return key == kAllDependants ? !cpf.empty() : cpf == Trim(key);
}

// BUSRENDPF: fills the tables for one holder; true when anything was found.
bool CollectPersonIncome(const Doc& d, std::string_view flag, std::string_view key, Months& t) {
  const int mode = IntOf(d.Num("CAL_AUTO"));
  const std::string default_kind = d.VarT("TIPO_PF");
  // Income rows are read only in modes 1 and 3; modes 2 and 4 take their amounts from the monthly
  // rows below.
  if (mode == 1 || mode == 3) {
    for (const Row& r : d.in.Of(Schedule::kIncome)) {
      if (!HolderLine(r, flag, key)) continue;
      std::string kind(Trim(RowText(r, "I1_1")));
      // Kind "P" goes to m column 6, "E" to 3 and "L" to 4. Kind "F" goes to a p column, and any
      // other kind is skipped by the check below.
      int mcol = kind == "P" ? 6 : kind == "E" ? 3 : kind == "L" ? 4 : 0;
      int pcol = 0;
      if (kind == "F") {
        std::string split(Trim(RowText(r, "I1_41")));
        if (!split.empty()) {
          pcol = PersonColumn(split);
        } else if (!Trim(RowText(r, "I1_3")).empty()) {
          // With no split given, a payer in I1_3 puts the row under persons; otherwise the TIPO_PF
          // default decides.
          pcol = 1;
        } else {
          pcol = PersonColumn(default_kind);
        }
      }
      if (mcol == 0 && pcol == 0) continue;
      auto add = [&](int month, const Decimal& v) {
        if (mcol) t.AddM(month, mcol, v);
        if (pcol) t.AddP(month, pcol, v);
      };
      // Mode 1, and kinds "P" and "E" in every mode, take the twelve month columns. In mode 3
      // other kinds add their single I1_4 to the month of DT_LC, and a blank date adds nothing.
      if (mode == 1 || kind == "P" || kind == "E") {
        for (int mm = 1; mm <= 12; ++mm) add(mm, RowNum(r, "I1_4" + Mm(mm)));
      } else {
        core::Date date = RowDate(r, "DT_LC");
        if (!date.IsBlank()) add(date.month(), RowNum(r, "I1_4"));
      }
    }
  }
  // Example: 2 dependants at 189.59 each give 379.18 per month.
  const Decimal per_month = Decimal::FromInt(d.nqt_depend) * d.in.dependant_monthly_deduction;
  const bool named = key != kAllDependants;
  const bool receipts_only = LogicalOf(FindVar(d.vars, "SO_REC"));
  for (const Row& r : d.in.Of(Schedule::kMonthly)) {
    if (!MonthlyLineOf(r, key)) continue;
    for (int mm = 1; mm <= 12; ++mm) {
      if (mode == 2 || mode == 4) {
        int pcol = PersonColumn(default_kind);
        if (pcol) t.AddP(mm, pcol, RowNum(r, "I2_1" + Mm(mm)));
        t.AddM(mm, 3, RowNum(r, "I2_2" + Mm(mm)));
        t.AddM(mm, 4, RowNum(r, "I2_3" + Mm(mm)));
        Decimal deductions = RowNum(r, "I2_4" + Mm(mm));
        // With per_month 379.18 and a deduction of 500, column 5 gets 379.18 and column 6 gets
        // 120.82. A deduction of 300 goes entirely to column 6.
        if (deductions == per_month) {
          t.AddM(mm, 5, deductions);
        } else if (deductions > per_month) {
          t.AddM(mm, 5, per_month);
          t.AddM(mm, 6, deductions - per_month);
        } else {
          t.AddM(mm, 6, deductions);
        }
      }
      Decimal paid = RowNum(r, "I2_5" + Mm(mm));
      Decimal carne = RowNum(r, "I2_6" + Mm(mm));
      t.AddM(mm, 9, carne);
      // The DARF column takes the larger of paid and carnê-leão, or paid alone when SO_REC is
      // true. Paid 100 with carnê 150 gives 150 unless SO_REC is set.
      t.AddM(mm, 8, receipts_only || paid > carne ? paid : carne);
    }
    // Every key except kAllDependants counts as named, the titular's included. The overwrite runs
    // only when a monthly line matched, and it replaces whatever column 5 gathered above.
    if (named) {
      // The dependants' deduction of a named holder is the monthly amount
      // per dependant, whatever the lines held.
      t.m[13][5] = Decimal();
      for (int mm = 1; mm <= 12; ++mm) {
        t.m[mm][5] = per_month;
        t.m[13][5] += per_month;
      }
    }
  }
  // Only a positive year total counts as found, so zero or negative tables report nothing.
  for (int col = 3; col <= 9; ++col) {
    if (t.m[13][col] > Decimal()) return true;
  }
  for (int col = 1; col <= 3; ++col) {
    if (t.p[13][col] > Decimal()) return true;
  }
  return false;
}

// Codes 30..34 add their twelve month values to column 7 of whatever table is passed in,
// regardless of the person or name on the row.
void AddAlimonyPaid(const Doc& d, Months& t) {
  for (const Row& r : d.in.Of(Schedule::kPayments)) {
    int code = IntOf(RowNum(r, "I6_3"));
    if (code < 30 || code > 34) continue;
    for (int mm = 1; mm <= 12; ++mm) t.AddM(mm, 7, RowNum(r, "I6_4" + Mm(mm)));
  }
}

// These are the month names without accents, written as `nomeMes` of each payment item.
const char* kCapitalMonths[] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                "Maio",     "Junho",     "Julho",    "Agosto",
                                "Setembro", "Outubro",   "Novembro", "Dezembro"};

// contasAno: the payments received from persons, month by month.
void WriteAccounts(Doc& d, std::string_view flag, std::string_view key, std::string_view holder_cpf,
                   const Months& t) {
  const int mode = IntOf(d.Num("CAL_AUTO"));
  d.Raw("<contasAno>");
  for (int mm = 1; mm <= 12; ++mm) {
    d.Raw("<");
    d.Raw(MonthName(mm));
    d.NumF("nomeMes", Decimal::FromInt(mm), NumberFormat::kWhole);
    d.Lit("tipoItens", "serpro.ppgd.irpf.rendpf.Conta");
    d.Amt("totalRendTrabNaoAssPF", t.p[mm][1]);
    d.Raw(">");
    auto item = [&](std::string_view beneficiary, std::string_view payer,
                    bool titular_is_beneficiary, const Decimal& value) {
      d.Raw("<item");
      d.Lit("cpfBeneficiarioServico", FormatCpf(beneficiary));
      d.Lit("cpfContribuinte", FormatCpf(holder_cpf));
      d.Lit("cpfTitularPagamento", FormatCpf(payer));
      d.Lit("dataMesAno", Mm(mm) + "20" + d.in.year_suffix);
      d.Lit("indBeneficiarioNaoPossuiCPF", "0");
      d.Lit("indTitularEhBeneficiario", titular_is_beneficiary ? "1" : "0");
      d.Lit("nomeMes", kCapitalMonths[mm - 1]);
      d.Amt("valor", value);
      d.Raw("/>");
    };
    // Items are written only when the month's persons column is positive. Modes 2 and 4 write one
    // item with the whole amount and no CPFs; the other modes write one item per "F" income row of
    // the holder.
    if (t.p[mm][1] > Decimal()) {
      if (mode == 2 || mode == 4) {
        item("", "", true, t.p[mm][1]);
      } else {
        for (const Row& r : d.in.Of(Schedule::kIncome)) {
          if (!HolderLine(r, flag, key) || Trim(RowText(r, "I1_1")) != "F") continue;
          std::string split(Trim(RowText(r, "I1_41")));
          // Rows split to rents or others are left out, because they are counted in other columns.
          if (split == "A" || split == "O") continue;
          Decimal value;
          if (mode == 1) {
            value = RowNum(r, "I1_4" + Mm(mm));
          } else {
            core::Date date = RowDate(r, "DT_LC");
            // In mode 3 a row belongs only to the month of its DT_LC, and rows whose TIPOCR is "D"
            // are left out.
            if (date.IsBlank() || date.month() != mm || Trim(RowText(r, "TIPOCR")) == "D") continue;
            value = RowNum(r, "I1_4");
          }
          if (value.IsZero()) continue;
          std::string served(Trim(RowText(r, "I1_40")));
          std::string payer(Trim(RowText(r, "I1_3")));
          // The beneficiary is I1_40 when given, else the payer. The titular is the beneficiary
          // only when I1_40 is blank and a payer exists.
          item(served.empty() ? payer : served, payer, served.empty() && !payer.empty(), value);
        }
      }
    }
    d.Raw("</");
    d.Raw(MonthName(mm));
    d.Raw(">");
  }
  d.Raw("</contasAno>");
}

// The dependants' deduction the month's income from persons takes.
Decimal DependantsDeduction(const Months& t, int mm) {
  // The deduction applies only when the three persons columns together exceed column 5. Persons
  // 300 against 379.18 gives 0.
  const Decimal persons = t.p[mm][1] + t.p[mm][2] + t.p[mm][3];
  return persons > t.m[mm][5] ? t.m[mm][5] : Decimal();
}

// How many dependants that deduction stands for (it was the count of alimony
// receivers, whatever the month held).
int DependantsDeducted(const Doc& d, const Months& t, int mm) {
  const Decimal each = d.in.dependant_monthly_deduction;
  // A zero or negative monthly amount returns 0 instead of dividing.
  if (!(each > Decimal())) return 0;
  // The count is the deduction divided by the per-dependant amount, truncated: 379.18 / 189.59
  // gives 2.
  return IntOf(DependantsDeduction(t, mm).Div(each, 0, core::Rounding::kTruncate));
}

// The attributes 2..11 of the totals (titular and dependants share them).
void WriteTotals(Doc& d, const Months& t, bool titular) {
  d.Amt("totalAlugueis", t.p[13][2]);
  d.Amt("totalDarfPago", t.m[13][8]);
  // Dependants and alimony appear only in the titular's totals; dependants get zero.
  d.Amt("totalDependentes", titular ? t.m[13][5] : Decimal());
  d.Amt("totalExterior", t.m[13][3]);
  d.Lit("totalImpostoPagoExteriorCompensar", "0,00");
  d.Amt("totalLivroCaixa", t.m[13][4]);
  if (titular) {
    // The most dependants deducted in any month; empty when none was.
    int most = 0;
    // Each month's count is recomputed, and the largest is kept.
    for (int mm = 1; mm <= 12; ++mm) most = std::max(most, DependantsDeducted(d, t, mm));
    d.Lit("totalNumDependentes", most > 0 ? std::to_string(most) : "");
  }
  d.Amt("totalOutros", t.p[13][3]);
  d.Amt("totalPensao", titular ? t.m[13][7] : Decimal());
  d.Amt("totalPessoaFisica", t.p[13][1]);
  d.Amt("totalPrevidencia", t.m[13][6]);
}

void WriteMonths(Doc& d, const Months& t, bool titular) {
  for (int mm = 1; mm <= 12; ++mm) {
    d.Raw("<");
    d.Raw(MonthName(mm));
    d.Amt("alugueis", t.p[mm][2]);
    d.Amt("carneLeao", t.m[mm][9]);
    d.Amt("darfPago", t.m[mm][8]);
    d.Amt("dependentes", titular ? DependantsDeduction(t, mm) : Decimal());
    d.Amt("exterior", t.m[mm][3]);
    d.Lit("impostoPagoCompensarExterior", "0,00");
    d.Amt("livroCaixa", t.m[mm][4]);
    // The month index is zero-based here, so January is 0.
    d.NumF("mes", Decimal::FromInt(mm - 1), NumberFormat::kWhole);
    if (titular) {
      d.NumF("numDependentes", Decimal::FromInt(DependantsDeducted(d, t, mm)),
             NumberFormat::kWhole);
    }
    d.Amt("outros", t.p[mm][3]);
    d.Amt("pensao", titular ? t.m[mm][7] : Decimal());
    d.Amt("pessoaFisica", t.p[mm][1]);
    d.Amt("previdencia", t.m[mm][6]);
    d.Raw("/>");
  }
}

}  // namespace

void WritePersonIncome(Doc& d) {
  Months tit;
  // The found flag is ignored because the titular's element is always written. Alimony is added
  // after collecting, so it does not affect that flag.
  CollectPersonIncome(d, "S", "", tit);
  AddAlimonyPaid(d, tit);
  d.Raw("<rendPFTitular");
  d.Txt("NITPISPASEP", d.Var("NIT_TIT"));
  WriteTotals(d, tit, true);
  d.Raw(">");
  WriteMonths(d, tit, true);
  // The twelve months of the payments list stand even when nothing was
  // received from persons.
  WriteAccounts(d, "S", "", d.in.cpf, tit);
  d.Raw("</rendPFTitular>");

  Months all;
  // With no dependants, or nothing found for all of them together, only an empty element with zero
  // totals is written.
  if (d.matdep.empty() || !CollectPersonIncome(d, "N", kAllDependants, all)) {
    d.Raw("<rendPFDependente tipoItens=\"serpro.ppgd.irpf.rendpf.ItemRendPFDependente\"");
    for (const char* name : {"totalAlugueis", "totalDarfPago", "totalDependentes", "totalExterior",
                             "totalImpostoPagoExteriorCompensar", "totalLivroCaixa", "totalOutros",
                             "totalPensao", "totalPessoaFisica", "totalPrevidencia"}) {
      d.Lit(name, "0,00");
    }
    d.Raw("/>");
    return;
  }
  d.Raw("<rendPFDependente tipoItens=\"serpro.ppgd.irpf.rendpf.ItemRendPFDependente\"");
  WriteTotals(d, all, false);
  d.Raw(">");
  for (const Row* dep : d.matdep) {
    std::string cpf = RowText(*dep, "CPFDEPEN");
    Months one;
    // A dependant with nothing found gets no item.
    if (!CollectPersonIncome(d, "N", cpf, one)) continue;
    d.Raw("<item");
    d.Lit("cpf", FormatCpf(cpf));
    d.Lit("fooValoresPreenchidos", "0,00");
    d.Raw("><rendimentos");
    d.Txt("NITPISPASEP", RowText(*dep, "NITDEPEN"));
    WriteTotals(d, one, false);
    d.Raw(">");
    WriteMonths(d, one, false);
    // The dependant's own CPF serves as both the selection key and the contributor CPF of the
    // items.
    WriteAccounts(d, "N", cpf, cpf, one);
    d.Raw("</rendimentos></item>");
  }
  d.Raw("</rendPFDependente>");
}

void WriteCumulativeIncome(Doc& d) {
  d.Raw("<rendAcm totalRendRecebAcumuladamente=\"0,00\">");
  // Pass 0 takes rows whose I1_11 is anything but "N" (the titular); pass 1 takes the "N" rows
  // (dependants). Only kind "A" rows count.
  for (int holder = 0; holder < 2; ++holder) {
    const bool tit = holder == 0;
    std::vector<const Row*> lines;
    for (const Row& r : d.in.Of(Schedule::kIncome)) {
      if (Trim(RowText(r, "I1_1")) != "A") continue;
      bool dependant_line = Trim(RowText(r, "I1_11")) == "N";
      if (dependant_line != !tit) continue;
      lines.push_back(&r);
    }
    // [0] both options, [1] adjustment, [2] exclusive.
    Decimal social[3], due_rra, withheld[3], alimony[3], received[3], exempt;
    for (const Row* r : lines) {
      // TIPOCR "S" is the adjustment option (index 1), and anything else is exclusive (index 2).
      // Each row adds to index 0 and to its option.
      int opt = Trim(RowText(*r, "TIPOCR")) == "S" ? 1 : 2;
      for (int k : {0, opt}) {
        social[k] += RowNum(*r, "I1_6");
        withheld[k] += RowNum(*r, "I1_5");
        alimony[k] += RowNum(*r, "I1_12");
        received[k] += RowNum(*r, "I1_25");
      }
      // The RRA tax due sums only exclusive rows, while the exempt part sums all rows.
      if (opt == 2) due_rra += RowNum(*r, "I1_20");
      exempt += RowNum(*r, "I1_17");
    }
    const char* element = tit ? "colecaoRendAcmTitular" : "colecaoRendAcmDependente";
    d.Raw("<");
    d.Raw(element);
    d.Lit("tipoItens", "serpro.ppgd.irpf.rendacm.RendAcmTitular");
    d.Amt("totaisContribuicaoPrevOficial", social[0]);
    d.Amt("totaisContribuicaoPrevOficialAjuste", social[1]);
    d.Amt("totaisContribuicaoPrevOficialExclusiva", social[2]);
    d.Amt("totaisImpostoDevidoRRA", due_rra);
    d.Amt("totaisImpostoRetidoFonte", withheld[0]);
    d.Amt("totaisImpostoRetidoFonteAjuste", withheld[1]);
    d.Amt("totaisImpostoRetidoFonteExclusiva", withheld[2]);
    d.Amt("totaisPensaoAlimenticia", alimony[0]);
    d.Amt("totaisPensaoAlimenticiaAjuste", alimony[1]);
    d.Amt("totaisPensaoAlimenticiaExclusiva", alimony[2]);
    d.Amt("totaisRendRecebidos", received[0]);
    d.Amt("totaisRendRecebidosAjuste", received[1]);
    d.Amt("totaisRendRecebidosExclusiva", received[2]);
    d.Raw(">");
    // Items are written only when received plus exempt is positive; otherwise the element has
    // totals and no items.
    if (received[0] + exempt > Decimal()) {
      for (const Row* r : lines) {
        d.Raw("<item");
        d.Amt("contribuicaoPrevOficial", RowNum(*r, "I1_6"));
        if (!tit) d.Lit("cpfDependente", FormatCpf(RowText(*r, "I1_8")));
        d.Amt("impostoDevidoRRA", RowNum(*r, "I1_20"));
        d.Amt("impostoRetidoFonte", RowNum(*r, "I1_5"));
        d.Attr("mesRecebimento",
               PoeAspas(RowText(*r, "I1_36"), Closing::kNone, TextMode::kTwoDigits));
        d.Txt("niFontePagadora", RowText(*r, "I1_3"));
        d.Conv("nomeFontePagadora", RowText(*r, "I1_2"));
        d.NumF("numMeses", RowNum(*r, "I1_21"), NumberFormat::kTenth);
        d.Lit("opcaoTributacao", Trim(RowText(*r, "TIPOCR")) == "S" ? "A" : "E");
        d.Amt("parcIsenta65Anos", RowNum(*r, "I1_17"));
        d.Amt("pensaoAlimenticia", RowNum(*r, "I1_12"));
        // The amount received includes the exempt part: I1_4 + I1_17.
        d.Amt("rendRecebidos", RowNum(*r, "I1_4") + RowNum(*r, "I1_17"));
        d.Amt("rendRecebidosInformado", RowNum(*r, "I1_4"));
        d.Raw(">");
        d.Raw("<pensaoAlimenticiaQuadroAuxiliar");
        d.Lit("tipoItens", "serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia");
        d.Amt("totais", RowNum(*r, "I1_12"));
        d.Raw(">");
        // The receiver is found by matching the row's I1_22 to a dependant's CPF, and stays blank
        // when none matches. The item is written only for positive alimony.
        if (RowNum(*r, "I1_12") > Decimal()) {
          std::string receiver;
          const std::string wanted = RowTrimmed(*r, "I1_22");
          for (const Row& dep : d.in.Of(Schedule::kDependants)) {
            if (Trim(RowText(dep, "CPFDEPEN")) == wanted) {
              receiver = RowText(dep, "NOMEDEPEN");
              break;
            }
          }
          d.Raw("<item");
          d.Conv("alimentando", receiver);
          d.Amt("valor", RowNum(*r, "I1_12"));
          d.Raw("/>");
        }
        d.Raw("</pensaoAlimenticiaQuadroAuxiliar></item>");
      }
    }
    d.Raw("</");
    d.Raw(element);
    d.Raw(">");
  }
  d.Raw("</rendAcm>");
}

}  // namespace dodu::handover::internal
